// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways a window locks, Return and the idle lock, for the tests of what a locked window
// hands out: each test runs once for each.
#pragma once

#include "app/idle_lock.h"
#include "app/page_table.h"
#include "ui/button.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFrame>

#include <ostream>
#include <string>

struct LockWay
{
    const char* name;
    void (*lock)(TForm1& window);
};

inline const LockWay LockWays[] = {
    {"Return",
     [](TForm1& w) {
         QTest::mouseClick(w.*quillbox::app::PageTable[w.TabbedNotebook1->pageIndex()].back.member, Qt::LeftButton);
     }},
    {"IdleLock",
     [](TForm1& w) {
         using quillbox::app::IdleLock;
         quillbox::app::ScopedIdleClock clock;
         IdleLock lock(w, IdleLock::DefaultPeriod);
         clock.advance(IdleLock::DefaultPeriod);
         // A dialog the lock closed posts the lock itself.
         QCoreApplication::processEvents();
     }},
};

inline void PrintTo(const LockWay& way, std::ostream* out)
{
    *out << way.name;
}

inline std::string lockWayName(const ::testing::TestParamInfo<LockWay>& info)
{
    return info.param.name;
}

class LockedWindowTest : public WindowTest, public ::testing::WithParamInterface<LockWay>
{
protected:
    // Locks the window, then the user comes back to it. The offscreen platform, unlike a window
    // manager, leaves a dialog the lock closed the active window.
    void lock()
    {
        GetParam().lock(*form);
        ASSERT_TRUE(form->Panel1->isVisible());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    }
};
