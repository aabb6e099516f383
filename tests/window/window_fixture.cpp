// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_fixture.h"

#include "tests/store/data_file_fixture.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QApplication>
#include <QFile>

// Wraps the store's test helper bytes in a QByteArray.
QByteArray dataFile(const std::vector<std::string>& plain)
{
    return QByteArray::fromStdString(quillbox::store::testing::dataFileBytes(plain));
}

// Covers FirstTextPage through LastTextPage, both included.
QStringList textPageCaptions(const TForm1& window)
{
    QStringList result;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        result.append(window.TabbedNotebook1->pageCaption(page));
    return result;
}

// Types the password into Edit1 and presses Return there, as a user does.
void WindowTest::logOn(const QString& password)
{
    form->Edit1->setText(password);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
}

void WindowTest::clickTab(int page)
{
    QTest::mouseClick(form->TabbedNotebook1, Qt::LeftButton, {}, form->TabbedNotebook1->tabRect(page).center());
}

// Compares the number of help topics recorded before and after. Returns 0 when F1 opened none.
// When nothing has the focus, the key goes to the form.
int WindowTest::pressF1()
{
    const auto before = dialogs.helpTopics.size();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : form.get(), Qt::Key_F1);
    return dialogs.helpTopics.size() > before ? dialogs.helpTopics.back() : 0;
}

QByteArray WindowTest::fileBytes(const QString& name) const
{
    QFile file(path(name));
    // A missing or unreadable file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here ends only this helper and marks the test failed, and the caller carries on.
void WindowTest::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
