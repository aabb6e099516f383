// SPDX-License-Identifier: GPL-3.0-or-later
// Quillbox as it starts for a user, with the first-paint probe watching its logon panel.
#include "app/application.h"
#include "first_paint_probe.h"

#include <QCoreApplication>

namespace {

void watchLogonPanel()
{
    quillbox::bench::watchFirstPaint("Panel1");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchLogonPanel)

int main(int argc, char* argv[])
{
    return quillbox::app::start(argc, argv);
}
