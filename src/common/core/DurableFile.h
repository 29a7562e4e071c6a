#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;
class QFileDevice;
struct stat;

// File operations for saves that must survive a crash or a power cut at any
// moment: data reaches the disk before a file takes another's name, and the
// new file is the user's as the old one was. The names themselves move in
// the folder the save works in (FolderHandle).
namespace DurableFile {

// Which file a name or an open file is: the same device and inode are the
// same file, whatever names it has had since.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool isValid() const { return inode != 0; }
    bool operator==(const FileId &other) const
    {
        return isValid() && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileId &other) const { return !(*this == other); }
};
// What the system keeps of a file beside its bytes: which file it is, who
// owns it and what its mode lets whom do (what a file that replaces it takes
// over).
struct FileState
{
    FileId id;
    quint32 user = 0;
    quint32 group = 0;
    // The permission bits, set-id and sticky bits included.
    quint32 mode = 0;
    // What kind of file it is: the system's file type bits.
    quint32 type = 0;
    bool isRegular() const;
    bool isFolder() const;
    bool isLink() const;
};
// The state the system gave in `info`.
FileState stateFrom(const struct stat &info);
// What kind of file `state` is, as messages name it: "a named pipe", "a
// socket", "a character device", "a block device", "a symbolic link", "a
// folder", "a regular file", else "a special file".
QString kindOf(const FileState &state);
// The open file's state; its id invalid where the system cannot say.
FileState stateOf(int handle);
// The state of what `path` names: the link itself unless `followLinks`; its
// id invalid where nothing has the name.
FileState stateAt(const QString &path, bool followLinks = false);
// The state of the entry `name` of the folder open as `folder`, a link
// itself; its id invalid where nothing has the name.
FileState stateAt(int folder, const QString &name);
// The identity of the open file, or of what `path` names, as above.
FileId idOf(const QFileDevice &file);
FileId idOf(int handle);
FileId idAt(const QString &path, bool followLinks = false);

// How the rights of an old file were handed on to a new one.
enum class Ownership
{
    // Owner, group and mode are the old file's.
    Kept,
    // The owner or the group could not be kept: the list stands for them.
    HandedOn,
    // The mode or the list could not be given; the file is not to replace
    // the old one.
    Failed,
};
// Gives the new file open as `handle` the owner and group of `old` where the
// system lets this user (the owner only for root, a group that this user
// belongs to for anyone), then its mode, which a change of owner may have cut
// short, and `accessList`, the old file's. Where it may not keep the owner or
// the group, the file stays this user's (or this user's group's) as made,
// and everyone who had access keeps what they may without anyone gaining,
// through its list: the old owner and group become named entries
// (AccessList::handedOn()). Where the file system takes no list, the group's
// bits are narrowed to that and the old owner keeps only what others have.
// No set-id bit goes on without its owner or group, as when another user
// writes a file in place. Failed, with `error` the system's reason, where
// the mode or the list could not be given. Called after the file's last
// byte is written: a write by another user than root clears set-id bits.
Ownership takeOwnership(int handle, const FileState &old, const QByteArray &accessList,
                        QString *error = nullptr);
// Gives the new file open as `handle`, made where no file stood, what the
// system gives any file made in its folder with mode 0666: the list derived
// from `folderDefaults`, the folder's default access list, where it has one
// (the umask does not count then), else newFileMode(). False, with `error`
// the system's reason, where it could not be given.
bool takeNewFileRights(int handle, const QByteArray &folderDefaults, QString *error = nullptr);
// The mode a new file gets where no file stands to take one from and its
// folder has no default list: read and write for all, less what the umask
// takes away.
quint32 newFileMode();

// This user's id as text, for the names of this user's own files; empty where
// the system has none.
QString userTag();

// Opens `file` with `mode` on a handle of its own to the file open as `of`
// (the same file, whatever its name holds now). False where the system gives
// no such handle.
bool openDuplicate(QFile &file, const QFileDevice &of, QIODevice::OpenMode mode);

// Why writing to the file failed, after a write that did: Qt's reason when it
// kept one; else (Qt keeps none after a short write, nor after a copy in the
// kernel) the system's reason for one more byte at the file's end, which the
// failed file can take as it is going to be dropped. Empty when writing works
// again.
QString writeFailureReason(QFileDevice &file);
// Writes Qt's buffer and asks the system to put the file's data on the disk.
// False when either fails; `error`, when given, says why.
bool sync(QFileDevice &file, QString *error = nullptr);
// Asks the system to start writing [from, to) of the file to the disk now,
// without waiting (Qt's buffer goes out first): a later sync then has less
// left to wait for. Does nothing where the system offers no such request.
void startWriteback(QFileDevice &file, qint64 from, qint64 to);

} // namespace DurableFile
