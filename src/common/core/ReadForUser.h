#pragma once

#include "DurableFile.h"
#include "FolderHandle.h"
#include "HeldEntry.h"

#include <QString>
#include <QVector>

class QFile;

// How the program reads a file on the user's behalf that the user did not
// pick in a dialog (a file a listing found, an archive's part, a script a
// scan follows, a file a save copies in), from a place someone else may
// change: found through held folders, each name looked at once without
// opening it, and only a regular file then opened, never blocking, as the
// very file looked at. Links on the way are followed where the system follows
// them for this user; a link of another user (neither this user's nor
// root's) only where every such user could resolve the rest of the path
// (search permission on every folder it passes, `..` included) and may read
// the file it leads to, as the system judges it for them (owner, group
// class, access list and mask, and every folder from "/"), so that nobody
// gets the user to read for them, or to tell them of, what they may not
// read themselves.
namespace ReadForUser {

// Reasons a file is not read, as the system's own reasons are given: after
// a tool's own text, in brackets.
constexpr const char OthersLinkReason[] =
    "reached through another user's link, to a file that user may not read";
constexpr const char NotListedReason[] = "no longer the file that was listed";
// A file of another kind is refused as HeldEntry::notRegularReason() says.

// Where openFollowingLinks() went, also where it did not read.
struct Reached
{
    FolderHandle folder;
    QString name;
    // Whose links led there besides this user's and root's.
    QVector<quint32> lenders;
    // What the name held when it was looked at; invalid where the walk did
    // not get that far.
    DurableFile::FileState state;
    // Refused for one of the lenders (OthersLinkReason).
    bool refusedForLender = false;
};

// Opens the file `path` names for reading as `file`, links followed as
// described above. False, with `file` closed and `reason` set, where it is
// not read; a link the system would not follow for this user gives
// LinkRule::NotFollowedReason.
bool openFollowingLinks(QFile &file, const QString &path, QString *reason = nullptr,
                        Reached *reached = nullptr);
// The same for `path` taken from the folder `from` where it is relative.
bool openFollowingLinks(QFile &file, const FolderHandle &from, const QString &path,
                        QString *reason = nullptr, Reached *reached = nullptr);

// Opens the entry `name` of `folder` as a listing found it: never through a
// link, never blocking, a regular file only, and only while it is the file
// `id` (any file, where `id` is invalid). False with `reason` set.
bool openListedFile(QFile &file, const FolderHandle &folder, const QString &name,
                    const DurableFile::FileId &id, QString *reason = nullptr);

// Opens the entry `entry` of a listing of `folder`: a link followed as
// openFollowingLinks() follows it, anything else as openListedFile().
bool openListedEntry(QFile &file, const FolderHandle &folder, const FolderHandle::Entry &entry,
                     QString *reason = nullptr);

} // namespace ReadForUser
