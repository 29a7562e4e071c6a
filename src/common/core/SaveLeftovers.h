#pragma once

#include <QString>

class FolderHandle;
class SaveLock;

// What saves of a file that were cut off (a killed process, a power cut)
// left beside it: their new files and backups in the making, each under a
// name of SiblingName::temporary(), each as large as the file. No one else
// removes them.
namespace SaveLeftovers {

// Removes every regular file beside `target`, a name of `folder`, under a
// name that SiblingName::temporary() gives for it and that no live save
// holds (each save keeps its lock, SaveLock, on its new file from the moment
// it is made; a file that `lock` itself holds, the target under a further
// name, is a leftover too), and that a save of this user's made: a file of
// this user's, or, for root, of the target's owner `targetOwner`, which
// root's saves give their files. Another user's file stays whatever its
// name, and so do links, folders and all other names. Does nothing unless
// `lock` is held, when no other save of the target runs. The number of
// files removed.
int remove(const FolderHandle &folder, const QString &target, const SaveLock &lock,
           quint32 targetOwner);

} // namespace SaveLeftovers
