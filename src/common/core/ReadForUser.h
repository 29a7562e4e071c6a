#pragma once

#include "DurableFile.h"
#include "FolderHandle.h"

#include <QString>
#include <QVector>

class QFile;

// How the program reads a file on the user's behalf that the user did not
// pick in a dialog (a file a listing found, an archive's part, a script a
// scan follows, a file a save copies in), from a place someone else may
// change: found through held folders, the last name opened without following
// a link there and without blocking, a regular file only. Links on the way
// are followed where the system follows them for this user; a link of
// another user (neither this user's nor root's) only where every such user
// may read the file it leads to, as the system judges it for them (owner,
// group class, access list and mask, and search permission on every folder
// from "/"), so that nobody gets the user to read for them what they may
// not read themselves.
namespace ReadForUser {

// Reasons a file is not read, as the system's own reasons are given: after
// a tool's own text, in brackets.
constexpr const char OthersLinkReason[] =
    "reached through another user's link, to a file that user may not read";
constexpr const char NotListedReason[] = "no longer the file that was listed";
// "<kind>, not a regular file" ("a named pipe", "a symbolic link", ...).
QString notRegularReason(const DurableFile::FileState &state);

// What open() found: where the file is, and whose links led there besides
// this user's and root's.
struct Reached
{
    FolderHandle folder;
    QString name;
    QVector<quint32> lenders;
    // The file opened, also where it was not read for another user's link.
    DurableFile::FileState state;
};

enum class Verdict
{
    Read,
    // Nothing regular to read there, or no right to it; `reason` says why.
    Failed,
    // Reached through another user's link, to a file that user may not read.
    OthersLink,
};

// Opens the file `path` names for reading as `file`, as described above.
// `file` is closed unless the answer is Read; `reason` says why not.
Verdict open(QFile &file, const QString &path, Reached &reached, QString *reason = nullptr);
// The same, `path` taken from the folder `from` where it is relative.
Verdict open(QFile &file, const FolderHandle &from, const QString &path, Reached &reached,
             QString *reason = nullptr);
// open() where only the answer counts.
bool open(QFile &file, const QString &path, QString *reason = nullptr);
bool open(QFile &file, const FolderHandle &from, const QString &path, QString *reason = nullptr);

// Opens the entry `name` of `folder` as a listing found it: never through a
// link, never blocking, a regular file only, and only while it is the file
// `id` (any file, where `id` is invalid). False with `reason` set.
bool openListed(QFile &file, const FolderHandle &folder, const QString &name,
                const DurableFile::FileId &id, QString *reason = nullptr);

// Opens the entry `entry` of a listing of `folder`: a link followed as open()
// follows it, anything else only as the file listed (openListed()).
bool openEntry(QFile &file, const FolderHandle &folder, const FolderHandle::Entry &entry,
               QString *reason = nullptr);

// True where every one of `users` may read the file open as `file` in the
// folder open as `folder`, as the system judges it for them. False where
// that cannot be told (a folder on the way or a list that cannot be read).
bool othersMayRead(const QVector<quint32> &users, int folder, int file);

} // namespace ReadForUser
