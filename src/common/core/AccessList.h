#pragma once

#include <QByteArray>
#include <QString>

// The access list a file may carry beside its mode (a POSIX ACL, kept by the
// system as the extended attribute "system.posix_acl_access"): users and
// groups that may read or write it besides its owner, its group and others.
// A file that replaces another takes the other's list, as editors that
// replace files do, so that a save neither opens the file to anyone nor
// shuts out anyone the list named. Read and written through the system's
// extended-attribute calls; no other library.
namespace AccessList {

// The list of the open file (any kind of handle, one that only finds the
// file included); empty where it has none or the system keeps none.
QByteArray of(int handle);
// The list of the regular file `name` of the folder open as `folder`, never
// of what a link there names; empty where it has none.
QByteArray at(int folder, const QString &name);
// Gives the open file `list`, or takes away any list it got from its folder
// where `list` is empty. Where the file system takes no list, the file's
// mode becomes `mode` narrowed (narrowedMode()) instead. False where
// neither could be given.
bool give(int handle, const QByteArray &list, quint32 mode);
// `mode` with its group bits no wider than what `list` gives the owning
// group: a file with a list shows its mask there, which may be wider. `mode`
// itself where `list` is empty or not a list.
quint32 narrowedMode(quint32 mode, const QByteArray &list);

} // namespace AccessList
