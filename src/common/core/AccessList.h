#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The access list a file may carry beside its mode (a POSIX ACL, kept by the
// system as the extended attribute "system.posix_acl_access"): users and
// groups that may read or write it besides its owner, its group and others.
// A file that replaces another takes the other's list, as editors that
// replace files do, so that a save neither opens the file to anyone nor
// shuts out anyone the list named; where the saver cannot keep the owner or
// the group, the list names them (handedOn()). A new file takes what its
// folder's default list gives any new file there (inherited()). Read and
// written through the system's extended-attribute calls, in the kernel's
// stored form; no other library.
namespace AccessList {

// Who owns a file: its user and group.
struct Owners
{
    quint32 user = 0;
    quint32 group = 0;
    bool operator==(const Owners &other) const
    {
        return user == other.user && group == other.group;
    }
};

// The list of the open file (any kind of handle, one that only finds the
// file included: a folder's is read through the folder opened again, a
// file's through /proc); empty where it has none or the system keeps none,
// and nothing where the system would not say: an unreadable list is not
// none.
std::optional<QByteArray> read(int handle);
// Gives the open file `list`, or takes away any list it got from its folder
// where `list` is empty. Where the file system takes no list, the file's
// mode becomes `mode` narrowed (narrowedMode()) instead. False, with errno
// set, where neither could be given.
bool give(int handle, const QByteArray &list, quint32 mode);
// For tests, as a full disk or a quota: give() fails with `code` (ENOTSUP:
// as a file system that takes no list); 0 lifts it.
void setGivingFailureForTesting(int code);
// For tests, as an I/O error or no /proc: every list read fails with `code`
// (ENODATA: as a file that has none); 0 lifts it.
void setReadingFailureForTesting(int code);
// `mode` with its group bits no wider than what `list` gives the owning
// group: a file with a list shows its mask there, which may be wider. `mode`
// itself where `list` is empty or not a list.
quint32 narrowedMode(quint32 mode, const QByteArray &list);

// The list to give a file owned by `now` that replaces one owned by `old`
// with `mode` and `list` (empty for none): `list` itself where `now` is
// `old`. Else nobody gains any access, and everyone keeps what they had as
// far as that allows: an owner or group not kept becomes a named entry with
// the rights it had (the list made from `mode` where there was none), every
// entry holds its rights under the old mask, and the mask is their union.
// A user named twice keeps the first entry, the one the system looks at. A
// group with two entries (the owning group also named) gets what both grant:
// the system grants a request only where one entry grants all of it, which
// one entry cannot say for two, so a member may lose what only one gave.
// The new group gets its named entry where it had one; else what "other"
// had, less any right the owning group or a named group lacked (a user in
// that group and the new one would gain it: a member of the new group alone
// may lose what "other" gave). `list` itself where it is not a list.
QByteArray handedOn(const QByteArray &list, quint32 mode, const Owners &old, const Owners &now);
// The default list of the folder open as `folder` (any kind of handle), which
// files made in it inherit; empty where it has none or its file system keeps
// none, and nothing, with errno set, where it cannot be read: a new file
// would take the umask where the system gives it the list. Where no way
// reads it (a folder this user may not list, without /proc), the list a
// file made there gets stands for it: inherited() gives that back as it is.
std::optional<QByteArray> defaultsOf(int folder);
// The list the system gives a file made with `mode` in a folder whose
// default list is `defaults`: the owner, the mask (the group where there is
// none) and others narrowed to `mode`, named entries as they are; the umask
// does not count there. Empty where `defaults` is empty or not a list.
QByteArray inherited(const QByteArray &defaults, quint32 mode);

} // namespace AccessList
