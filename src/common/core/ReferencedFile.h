#pragma once

#include "DurableFile.h"

#include <QString>

class QFile;

// A local file whose bytes a save copies in later (a file added to a package
// from disk, a lump replaced from a file), where others may read them. What
// is read then is the file the user added or one the user could have meant
// (their own file, changed or saved anew by an editor; an update by the added
// file's owner or a teammate's save), never a file that another user put at
// its name, nor one that another user's link leads to and that user may not
// read.
class ReferencedFile
{
public:
    // How open() went.
    enum class Opened
    {
        Yes,
        // Nothing regular to read there, or no right to it.
        Failed,
        // Another file than the one added, and none the user could have meant.
        NotTheAdded,
        // The file added, reached through another user's link, and one that
        // user may not read.
        ThroughOthersLink,
    };

    ReferencedFile() = default;
    // Notes the file `path` names now, as the system opens it, and its
    // owner: the file the user added. Nothing is noted where none opens.
    explicit ReferencedFile(const QString &path);

    // Opens the file `path` names for reading as `file`, as the program
    // reads any file the user did not pick (ReadForUser): through another
    // user's link only where that user may read what it leads to. Read only
    // - through such links: whatever they lead to;
    // - else the file added (device and inode); or a file owned by this user
    //   or by the added file's owner that is no second name (link count
    //   above 1) in a folder anyone else may write (a hard link planted
    //   there); or a teammate's save: a file of a single name whose owner
    //   may write the folder, as the system judges it from its databases.
    // `file` is closed unless the answer is Yes; `reason`, where given, says
    // why a file is not read where the answer is Failed.
    Opened open(QFile &file, const QString &path, QString *reason = nullptr) const;

private:
    DurableFile::FileId m_id;
    quint32 m_owner = 0;
};
