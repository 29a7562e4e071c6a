/*
 * Sends each tool's file question to the registered main window, whose shared dialogs remember the
 * folder, or else straight to CPrompt with an empty directory. The empty directory makes CPrompt's
 * own remembered directory apply, and a test handler still answers.
 */
#include "MainWindowDialogs.h"

#include "CPrompt.h"
#include "IMainWindow.h"

namespace MainWindowDialogs {

QString openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    // IMainWindow takes the filter before the directory and CPrompt takes the directory first, so
    // the two branches order their arguments differently.
    if (IMainWindow *main = IMainWindow::instance())
        return main->getOpenFileName(parent, caption, filter);
    return CPrompt::getOpenFileName(parent, caption, QString(), filter);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    if (IMainWindow *main = IMainWindow::instance())
        return main->getOpenFileNames(parent, caption, filter);
    return CPrompt::getOpenFileNames(parent, caption, QString(), filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                     QFileDialog::Options options)
{
    if (IMainWindow *main = IMainWindow::instance())
        return main->getSaveFileName(parent, caption, filter, QString(), options);
    return CPrompt::getSaveFileName(parent, caption, QString(), filter, options);
}

QString existingDirectory(QWidget *parent, const QString &caption)
{
    if (IMainWindow *main = IMainWindow::instance())
        return main->getExistingDirectory(parent, caption);
    return CPrompt::getExistingDirectory(parent, caption);
}

} // namespace MainWindowDialogs
