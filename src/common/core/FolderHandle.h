#pragma once

#include "DurableFile.h"
#include "HeldEntry.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVector>

class QFile;

// A folder held open: a save decides once, when it starts, which folder it
// writes in, and every later step works in that very folder through its
// handle, whatever happens to its path meanwhile (the folder renamed or
// moved, another folder or a link put at its name). Names are those of
// entries of the folder; a link among them is never followed.
class FolderHandle
{
public:
    // "File Error: The folder \"<folder>\" was moved during the save"
    static constexpr const char MovedText[] =
        "File Error: The folder \"%1\" was moved during the save";
    // A save whose temporary file another name took meanwhile: only the file
    // the save wrote is ever given the target's name.
    static constexpr const char TemporaryReplacedText[] =
        "File Error: The temporary file was taken away or replaced";
    // As the system: a path that runs through more links names no file.
    static constexpr int MaxLinks = 40;

    FolderHandle() = default;
    // Opens the folder `path` names, through the links on its way.
    explicit FolderHandle(const QString &path);
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Where a save of `path` writes: the folder that holds the file `path`
    // names, that file's name there (which nothing may have yet) and its
    // state. Every link on the way and at the end is followed, one step at a
    // time, where the system follows it for this user (LinkRule); where it
    // does not, the target's `refusedLink` is that link's path and no folder
    // is open.
    struct Target;
    static Target locate(const QString &path);
    // What a walk of locate() asks of the one who walks: whether a link on
    // the way is followed, and whether the walk may go on in a folder.
    struct Guide
    {
        virtual ~Guide() = default;
        // True where the link whose state `link` was taken from the link
        // itself, in the folder open as `folder`, is followed; where it is
        // not, the walk ends there (refusedLink).
        virtual bool follows(int folder, const DurableFile::FileState &link) = 0;
        // The walk is about to look up names in the folder open as `folder`:
        // "/" at its start, each folder it enters (`..` included), and the
        // folder a followed link's path starts from. False ends the walk
        // there (refusedOnTheWay), whatever the names hold.
        virtual bool passes(int folder)
        {
            Q_UNUSED(folder)
            return true;
        }
    };
    // locate() with links followed where `guide` says.
    static Target locate(const QString &path, Guide &guide);
    // The same for `path` taken from the folder `from` where it is relative.
    static Target locate(const FolderHandle &from, const QString &path, Guide &guide);
    static Target locate(const FolderHandle &from, const QString &path);

    bool isOpen() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    // The path the folder was opened by; locate() gives it with its links
    // resolved.
    const QString &path() const { return m_path; }
    // Why the folder could not be opened: the system's reason and its code.
    const QString &openError() const { return m_error; }
    int openErrorCode() const { return m_errorCode; }
    QString filePath(const QString &name) const;
    DurableFile::FileId id() const;
    // True while path() names this folder. Else `reason`, when given, is the
    // system's reason where nothing, or no folder, has that name, and empty
    // where another folder (or a link to one) has it.
    bool atItsPath(QString *reason = nullptr) const;
    // MovedText, followed by the system's reason where atItsPath() gives one.
    QString movedMessage() const;

    // The state of the entry `name`, a link itself and not what it names.
    DurableFile::FileState stateAt(const QString &name) const;
    // The folder `path` names from this one ("." for this one again), its
    // path filePath(`path`) unless absolute: never through a link at its end
    // unless `followLinks`. Not open, with openError() set, where it does not
    // open.
    FolderHandle folderAt(const QByteArray &path, bool followLinks) const;
    // How entryOf() went.
    enum class EntryRead
    {
        Read,
        // The name holds another file or none now.
        Replaced,
        // The system would not say what the name holds: `error` says why.
        Failed,
        // The file's access list cannot be read: `error` says why.
        ListUnread,
    };
    // The state and access list of the entry `name` (never what a link
    // there names) read from the file itself, while it is the file `id`;
    // `state` and `list` are left as they were unless the answer is Read.
    EntryRead entryOf(const QString &name, const DurableFile::FileId &id,
                      DurableFile::FileState &state, QByteArray &list,
                      QString *error = nullptr) const;
    // An entry of the folder as list() found it: its name and its state, a
    // link itself and not what it names.
    struct Entry
    {
        QString name;
        DurableFile::FileState state;
    };
    // The folder's entries but "." and "..", in the order the system gives
    // them. False with `error` set (the system's reason) where the folder
    // cannot be listed.
    bool list(QVector<Entry> &entries, QString *error = nullptr) const;
    // The folder `entry` of list() names, opened without following a link
    // and only while it is that very folder: not open, with openError() set,
    // where it is not.
    FolderHandle listedFolder(const Entry &entry) const;
    // True when `name` is there and another user's.
    bool isOthersFile(const QString &name) const;
    // Opens `name` with `openMode` (writing) as `file`: a new file, made with
    // `mode` (never wider than the umask lets), never one already there nor
    // what a link there names. False with `error` set where the folder takes
    // no new file.
    bool create(QFile &file, const QString &name, quint32 mode, QIODevice::OpenMode openMode,
                QString *error = nullptr) const;
    // create() under a name beside `target` that no other file had
    // (SiblingName::temporary()); that name, or empty with `error` set.
    QString createBeside(QFile &file, const QString &target, quint32 mode,
                         QIODevice::OpenMode openMode, QString *error = nullptr) const;
    // Removes `name` while it is the file `id`: one that took the name since
    // is another's, and stays.
    bool remove(const QString &name, const DurableFile::FileId &id) const;
    // Gives `from` the name `to` in one step, replacing what has that name,
    // so that `to` names either the old file or the new one, never nothing.
    bool replace(const QString &from, const QString &to, QString *error = nullptr) const;
    // Gives `from` the name `to` in one step where nothing has that name, and
    // fails with the system's reason where something does.
    bool placeNew(const QString &from, const QString &to, QString *error = nullptr) const;
    // How a checked rename went.
    enum class Swap
    {
        Done,
        // The name `to` held another file than the one meant: nothing moved.
        TargetReplaced,
        // The name `from` held another file than the one meant: nothing moved.
        SourceReplaced,
        // The system refused; the error says why.
        Failed,
        // exchange() only: the file system exchanges no names.
        Unsupported,
    };
    // Exchanges the names `from` and `to` in one step, where `from` holds the
    // file `made` and `to` the file `old`: both are checked first, and what
    // went in is checked after, each name getting back what it had where
    // that is another file. Once Done, `to` holds `made`, and `from` holds
    // `old` unless someone took it away since: it is left there.
    Swap exchange(const QString &from, const DurableFile::FileId &made, const QString &to,
                  const DurableFile::FileId &old, QString *error = nullptr) const;
    // Gives the file `made`, named `from`, the name `to` while that name
    // holds the file `old` (nothing, where `old` is invalid), in one step,
    // and removes `old` from the folder: exchange() where the file system
    // has it (and `old`, where it is still there, is then removed by its
    // identity), else a rename
    // after the same checks. A file put at `from` that took a free name `to`
    // goes back.
    Swap replaceExactly(const QString &from, const DurableFile::FileId &made, const QString &to,
                        const DurableFile::FileId &old, QString *error = nullptr) const;
    // replaceExactly() of whatever file `to` holds when the step is taken
    // (not a folder, which is refused with the system's "Is a directory"):
    // only `from` counts by its identity.
    Swap replaceWhatever(const QString &from, const DurableFile::FileId &made, const QString &to,
                         QString *error = nullptr) const;
    // Gives the file `made`, named `from`, a name beside `target` that no
    // other file had (SiblingName::fresh() with `end`), checked as
    // replaceExactly() checks a free name; that name in `placed`.
    Swap placeBeside(const QString &from, const DurableFile::FileId &made, const QString &target,
                     const QString &end, QString *placed, QString *error = nullptr) const;
    // For tests: as a file system that exchanges no names (false), or as
    // this one (true).
    static void setExchangeForTesting(bool available);
    // Opens the entry `name`, a regular file that is there already, as `file`
    // with `openMode`: never what a link there names; a folder, pipe, socket
    // or device is refused before anything opens it (HeldEntry). False with
    // `error` set (the system's reason, or the file's kind).
    bool open(QFile &file, const QString &name, QIODevice::OpenMode openMode,
              QString *error = nullptr) const;
    // The same in this folder for the name `name`, a link there followed as
    // the system follows it.
    bool openFollowingLast(QFile &file, const QString &name, QIODevice::OpenMode openMode,
                           QString *error = nullptr) const;
    // The same for the file `path` names, through every link as the system
    // follows them.
    static bool openPath(QFile &file, const QString &path, QIODevice::OpenMode openMode,
                         QString *error = nullptr);
    // False where the system lets this user neither replace nor remove the
    // entry `entry`: a sticky folder (as /tmp) where neither the entry nor the
    // folder is this user's, and no privilege above that.
    bool mayReplace(const DurableFile::FileState &entry) const;
    // A second name beside `name`, one that no other file had, for the open
    // file `handle` itself, whatever `name` holds now: a hard link where the
    // file system has them, else a copy read from the handle, closed to
    // others while it is written, then given the file's owner, group, mode
    // and access list as any save gives them (DurableFile::takeOwnership()),
    // and synced. The new name, or empty with `error` set
    // (the system's reason); `made` the identity of what it names.
    QString linkOrCopyBeside(int handle, const QString &name, QString *error = nullptr,
                             DurableFile::FileId *made = nullptr) const;
    // Makes the folder's entries (a rename in it) durable. Best effort: where
    // a folder cannot be synced this does nothing and returns true.
    bool sync() const;

private:
    // locate()'s walk of `path` from `start`.
    static Target walk(FolderHandle start, const QByteArray &path, Guide &guide);
    // Opens the file `target` holds, as a walk found it.
    static bool openLocated(const Target &target, QFile &file, QIODevice::OpenMode openMode,
                            QString *error);
    void fail(int code);
    bool linkOrCopy(int handle, const QString &to, QString *error, DurableFile::FileId &made) const;
    bool copy(int handle, const QString &to, QString *error, DurableFile::FileId &made) const;

    int m_handle = -1;
    QString m_path;
    QString m_error;
    int m_errorCode = 0;
};

struct FolderHandle::Target
{
    FolderHandle folder;
    QString name;
    // What has the name when it is found, a link itself, held from the look
    // that found it: not open, its state's id invalid, where nothing has the
    // name.
    HeldEntry entry;
    QString refusedLink;
    // The guide would not go on in a folder on the way: no folder is open.
    bool refusedOnTheWay = false;
};
