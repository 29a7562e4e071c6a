#pragma once

#include "FolderHandle.h"

#include <QString>
#include <QStringList>

// The folder an extraction writes into, opened once when the extraction
// starts, and the way to the folders and files below it. Every step below it
// goes from an open folder by one name, so a folder renamed or a link put on
// the way meanwhile turns no later step elsewhere.
//
// Below the chosen folder the extraction makes only the user's own files: it
// follows a link only where it is the user's own in a folder only the user may
// write (no one else can have put or changed it), and it writes into no folder
// of another user and over no file of another user. The chosen folder itself
// is the user's choice, wherever a link to it leads, and so is the folder a
// link of the user's own leads to.
class CExtractionFolder
{
public:
    // Why a name below the chosen folder is left alone (%1: its path below
    // that folder).
    static constexpr const char OthersLink[] =
        "\"%1\" is a link that another user made or may change";
    static constexpr const char OthersFolder[] = "\"%1\" is a folder of another user";
    static constexpr const char OthersFile[] = "\"%1\" is a file of another user";

    explicit CExtractionFolder(const QString &path);

    // The chosen folder as it was given.
    const QString &path() const { return m_folder.path(); }
    // False when the chosen folder did not open; errorString() says why.
    bool isOpen() const { return m_folder.isOpen(); }
    const QString &errorString() const { return m_folder.openError(); }

    // Makes every folder of `relative` ("a/b": "/" and "\" separate) that is
    // missing below the chosen folder. False with `reason` set where one is
    // not a folder the extraction may write into, or cannot be made.
    bool makePath(const QString &relative, QString *reason = nullptr) const;
    // Finds where the file `relative` goes (its folder must exist): the
    // folder it is made in, its name there and the user's own file that has
    // the name now, if any. False with `reason` set where the extraction may
    // not write there.
    bool locate(const QString &relative, FolderHandle::Target &place, QString *reason) const;

private:
    // Opens as `folder` the folder `parts` name below the chosen one, their
    // missing parts made where `make`; false with `reason` set.
    bool openFolder(const QStringList &parts, bool make, FolderHandle &folder,
                    QString *reason) const;

    FolderHandle m_folder;
};
