#pragma once

#include <QMetaObject>
#include <QWidget>

#include <utility>

// Opening a further document in a tool: the main window has a show-slot per
// tool ("showVVTF", ...), reached by name because a tool library does not
// link the application's own. Each returns whether the window took the
// document; on false the caller keeps it (and usually shows a window of its
// own instead).
namespace MainWindowTools {

// The process-wide main window, if there is one.
QWidget *mainWindow();

// Asks `mainWindow` (null: none) to run its slot `slot` with the arguments
// (Q_ARG(...), whichever type the toolkit makes of them).
template <typename... Arguments>
bool openIn(QWidget *mainWindow, const char *slot, Arguments &&...arguments)
{
    return mainWindow && QMetaObject::invokeMethod(mainWindow, slot, Qt::DirectConnection,
                                                   std::forward<Arguments>(arguments)...);
}

// The same with the process-wide main window.
template <typename... Arguments>
bool open(const char *slot, Arguments &&...arguments)
{
    return openIn(mainWindow(), slot, std::forward<Arguments>(arguments)...);
}

} // namespace MainWindowTools
