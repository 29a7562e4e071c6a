/*
 * Gives the registered main window as a widget, or null when none is registered.
 */
#include "MainWindowTools.h"

#include "IMainWindow.h"

namespace MainWindowTools {

QWidget *mainWindow()
{
    IMainWindow *main = IMainWindow::instance();
    return main ? main->mainWindowWidget() : nullptr;
}

} // namespace MainWindowTools
