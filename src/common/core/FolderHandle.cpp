/*
 * Opens folders as descriptors and resolves paths one name at a time against them, so that later
 * steps work in the folder actually reached. The locate() overloads make the path absolute, or
 * start from a duplicate of a given handle, and pass it to walk(), which enters folders with
 * openat, follows links only where a Guide allows, and holds the entry at the last name. Each
 * handle carries its descriptor, the path it was reached by and, after fail(), an errno code and
 * its text; fail() also closes the descriptor, so isOpen() turns false. The remaining methods
 * list, stat, read access lists and sync through the held descriptor on Unix, and use path-based
 * Qt calls elsewhere.
 */
#include "FolderHandle.h"

#include "AccessList.h"
#include "FolderHandleDetail.h"
#include "LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace FolderHandleDetail;

namespace {

#ifdef Q_OS_UNIX

// Nothing but "." or empty parts left: the part before them is the last.
bool onlyTrailing(const QList<QByteArray> &parts)
{
    // An empty list also counts as trailing, so a walk with no names left is treated as ending on
    // a folder.
    for (const QByteArray &part : parts) {
        if (!part.isEmpty() && part != ".")
            return false;
    }
    return true;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    // ".." drops the last part but never the leading slash: "/a/b" gives "/a", and "/a" or "/"
    // gives "/", since lastIndexOf is 0 there and qMax raises it to 1.
    if (name == "..")
        return folder.left(qMax(folder.lastIndexOf('/'), 1));
    // Avoids a doubled slash when the folder is "/": "/" with "x" gives "/x".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

#endif

} // namespace

FolderHandle::FolderHandle(const QString &path)
    : m_path(path)
{
#ifdef Q_OS_UNIX
    m_handle = ::open(encoded(path).constData(), FolderFlags);
    // open() returned -1, so fail() only records errno here and closes nothing.
    if (m_handle < 0)
        fail(errno);
#endif
}

FolderHandle::~FolderHandle()
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

// Members start at their defaults (-1 and empty), so the swap leaves `other` holding -1, and its
// destructor then closes nothing.
FolderHandle::FolderHandle(FolderHandle &&other) noexcept
{
    *this = std::move(other);
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        // Swapping instead of closing hands this object's old descriptor to `other`, which closes
        // it when it is destroyed.
        std::swap(m_handle, other.m_handle);
        m_path.swap(other.m_path);
        m_error.swap(other.m_error);
        std::swap(m_errorCode, other.m_errorCode);
    }
    return *this;
}

void FolderHandle::fail(int code)
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
    // Reset after closing so the destructor and isOpen() never see the closed descriptor; m_path
    // is kept for messages.
    m_handle = -1;
    m_errorCode = code;
    m_error = reasonOf(code);
}

namespace {

// Links followed as the system follows them for a save.
struct SystemRule : FolderHandle::Guide
{
    bool follows(int folder, const DurableFile::FileState &link) override
    {
        return LinkRule::follows(folder, link);
    }
};

} // namespace

FolderHandle::Target FolderHandle::locate(const QString &path)
{
    SystemRule rule;
    return locate(path, rule);
}

FolderHandle::Target FolderHandle::locate(const QString &path, Guide &guide)
{
    QByteArray absolute = encoded(path);
    // A relative path is prefixed with the current folder, for example "a/b" run from "/work"
    // becomes "/work/a/b", and the walk always starts from a freshly opened "/".
    if (!absolute.startsWith('/'))
        absolute = encoded(QDir::currentPath()) + '/' + absolute;
    return walk(FolderHandle(QStringLiteral("/")), absolute, guide);
}

FolderHandle::Target FolderHandle::locate(const FolderHandle &from, const QString &path)
{
    SystemRule rule;
    return locate(from, path, rule);
}

FolderHandle::Target FolderHandle::locate(const FolderHandle &from, const QString &path,
                                          Guide &guide)
{
    // An absolute path ignores `from` entirely.
    if (QDir::isAbsolutePath(path))
        return locate(path, guide);
    FolderHandle start;
    start.m_path = from.m_path;
#ifdef Q_OS_UNIX
    // A duplicate, so that the walk can close and replace its own descriptor without touching
    // `from`. A closed `from` is recorded as EBADF.
    start.m_handle = from.isOpen() ? ::fcntl(from.m_handle, F_DUPFD_CLOEXEC, 0) : -1;
    if (start.m_handle < 0)
        start.fail(from.isOpen() ? errno : EBADF);
#endif
    return walk(std::move(start), encoded(path), guide);
}

FolderHandle::Target FolderHandle::walk(FolderHandle start, const QByteArray &path, Guide &guide)
{
    Target target;
#ifdef Q_OS_UNIX
    // Walked a part at a time, each name looked at once and what the look
    // found used: a folder entered through its own descriptor, a link read
    // from the link looked at, the last entry held as found.
    QList<QByteArray> pending = path.split('/');
    // The path "/a/b" splits into "", "a" and "b"; the leading empty part is skipped below.
    FolderHandle &folder = target.folder;
    folder = std::move(start);
    QByteArray at = encoded(folder.m_path);
    // The guide's say before any name is looked up in the folder.
    const auto goOn = [&] {
        if (folder.isOpen() && !guide.passes(folder.m_handle)) {
            target.refusedOnTheWay = true;
            folder.fail(EACCES);
        }
    };
    // Closes the current folder's descriptor before adopting the new one, so exactly one folder
    // stays open throughout the walk.
    const auto enter = [&](int handle, const QByteArray &name) {
        ::close(folder.m_handle);
        folder.m_handle = handle;
        at = joined(at, name);
        goOn();
    };
    // Even the starting folder must pass the guide before any name in it is looked up.
    goOn();
    // Counted over the whole walk, not per link, so a chain of links adds up toward MaxLinks.
    int links = 0;
    bool atLastName = false;
    while (folder.isOpen() && !atLastName) {
        // No name is left to take, as for "/" (two empty parts) or ".", so the path names a folder
        // rather than a file in one.
        if (onlyTrailing(pending)) {
            folder.fail(EISDIR);
            break;
        }
        const QByteArray name = pending.takeFirst();
        // ".." is not skipped here: it is opened as a folder, and joined() trims `at` to match.
        if (name.isEmpty() || name == ".")
            continue;
        const bool last = onlyTrailing(pending);
        // A folder on the way is entered at once: only a name that opens as
        // none (a link, a file, nothing) is looked at more closely.
        const int folderThere =
            last ? -1 : ::openat(folder.m_handle, name.constData(), FolderFlags | O_NOFOLLOW);
        if (folderThere >= 0) {
            enter(folderThere, name);
            continue;
        }
        HeldEntry entry(folder.m_handle, name, false);
        if (!entry.isOpen()) {
            // Nothing at the last name: a new file's place.
            atLastName = errno == ENOENT && last;
            if (atLastName)
                target.name = QFile::decodeName(name);
            else
                folder.fail(errno);
            // The loop ends either way, because atLastName is set or fail() has closed the folder.
            continue;
        }
        const DurableFile::FileState state = entry.state();
        if (state.isLink()) {
            // The refused link's own path is recorded, not its target.
            if (!guide.follows(folder.m_handle, state)) {
                target.refusedLink = QFile::decodeName(joined(at, name));
                folder.fail(EACCES);
                break;
            }
            // Past MaxLinks the link is not read. For example, the 41st link gives links 41, `to`
            // stays empty and ELOOP is reported. An unreadable link reports its errno instead.
            const QByteArray to = ++links <= MaxLinks ? entry.linkTarget() : "";
            if (to.isEmpty()) {
                folder.fail(links <= MaxLinks ? errno : ELOOP);
                continue;
            }
            // An absolute target restarts from a new "/" handle, and the move assignment passes
            // the old descriptor to the temporary, which closes it. A relative target resolves
            // from the folder that holds the link.
            if (to.startsWith('/')) {
                folder = FolderHandle(QStringLiteral("/"));
                at = "/";
            }
            // The link's parts go before what remains: a link "b" to "../c" with "d" still pending
            // leaves "..", "c", "d".
            pending = to.split('/') + pending;
            // The folder the link's path starts from is checked again, whether it is "/" or the
            // same folder.
            goOn();
            continue;
        }
        // At the last name, whatever is found, even a folder, is held as the entry and not
        // entered.
        if (last) {
            atLastName = true;
            target.name = QFile::decodeName(name);
            target.entry = std::move(entry);
        } else if (state.isFolder()) {
            // A folder put at the name since the first try, as looked at.
            enter(entry.release(), name);
        } else {
            folder.fail(ENOTDIR);
        }
    }
    // Set even after a failure, to the folder the walk had reached.
    folder.m_path = QFile::decodeName(at);
#else
    Q_UNUSED(guide)
    const QFileInfo info(QDir(start.path()).filePath(QFile::decodeName(path)));
    target.folder = FolderHandle(info.absolutePath());
    target.name = info.fileName();
    if (target.folder.isOpen())
        target.entry = HeldEntry(-1, QFile::encodeName(info.filePath()), false);
#endif
    return target;
}

QString FolderHandle::filePath(const QString &name) const
{
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

DurableFile::FileId FolderHandle::id() const
{
    return DurableFile::idOf(m_handle);
}

bool FolderHandle::atItsPath(QString *reason) const
{
    int code = 0;
    bool here = false;
#ifdef Q_OS_UNIX
    struct stat named;
    // stat() follows links, so a link at the path to this very folder still counts as here. A
    // different folder leaves `code` at 0 and the reason empty.
    if (::stat(encoded(m_path).constData(), &named) != 0)
        code = errno;
    else if (!S_ISDIR(named.st_mode))
        code = ENOTDIR;
    else
        here = DurableFile::FileId{quint64(named.st_dev), quint64(named.st_ino)} == id();
#else
    // Only checks that some folder has the path, not that it is this one.
    here = QFileInfo(m_path).isDir();
#endif
    if (reason)
        *reason = code ? reasonOf(code) : QString();
    return here;
}

QString FolderHandle::movedMessage() const
{
    QString reason;
    atItsPath(&reason);
    const QString text = QString::fromLatin1(MovedText).arg(QDir::toNativeSeparators(m_path));
    return reason.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(reason);
}

DurableFile::FileState FolderHandle::stateAt(const QString &name) const
{
#ifdef Q_OS_UNIX
    return DurableFile::stateAt(m_handle, name);
#else
    return DurableFile::stateAt(filePath(name));
#endif
}

FolderHandle FolderHandle::folderAt(const QByteArray &path, bool followLinks) const
{
    FolderHandle folder;
    const QString named = QFile::decodeName(path);
    folder.m_path = path == "." ? m_path : QDir::isAbsolutePath(named) ? named : filePath(named);
#ifdef Q_OS_UNIX
    // O_NOFOLLOW only concerns the last part of `path`. An absolute `path` makes openat ignore
    // m_handle.
    folder.m_handle =
        ::openat(m_handle, path.constData(), FolderFlags | (followLinks ? 0 : O_NOFOLLOW));
    if (folder.m_handle < 0)
        folder.fail(errno);
#else
    Q_UNUSED(followLinks)
    folder = FolderHandle(folder.m_path);
#endif
    return folder;
}

FolderHandle::EntryRead FolderHandle::entryOf(const QString &name, const DurableFile::FileId &id,
                                              DurableFile::FileState &state, QByteArray &list,
                                              QString *error) const
{
#ifdef Q_OS_LINUX
    // Looked at without opening it, and read only once it is the file meant.
    const HeldEntry entry(m_handle, encoded(name), false);
    // A missing name is reported as Replaced, not Failed.
    if (!entry.isOpen() && errno != ENOENT) {
        failedWith(error, errno);
        return EntryRead::Failed;
    }
    // On Replaced, `state` and `list` are left untouched.
    if (!entry.isOpen() || entry.state().id != id)
        return EntryRead::Replaced;
    std::optional<QByteArray> read = AccessList::read(entry.handle());
    // Captured at once, before later calls can change errno.
    QString reason = reasonOf(errno);
    // Without /proc a held file's list is read from the file opened: for
    // writing where this user may only write it (a save, which replaces it).
    QFile opened;
    // Tried only for regular files, read-only first, then write-only.
    if (!read && entry.state().isRegular() &&
        (entry.open(opened, QIODevice::ReadOnly, &reason) ||
         entry.open(opened, QIODevice::WriteOnly))) {
        read = AccessList::read(opened.handle());
        reason = reasonOf(errno);
    }
    if (!read) {
        failed(error, reason);
        return EntryRead::ListUnread;
    }
    state = entry.state();
    list = *read;
    return EntryRead::Read;
#else
    // Here no access list is read: `list` comes back empty.
    const DurableFile::FileState found = stateAt(name);
    if (found.id != id)
        return EntryRead::Replaced;
    state = found;
    list.clear();
    return EntryRead::Read;
#endif
}

bool FolderHandle::list(QVector<Entry> &entries, QString *error) const
{
    entries.clear();
#ifdef Q_OS_UNIX
    // A handle of its own that may read the folder: the held one only finds.
    const int fd = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir owns `fd`, and closedir() closes it. On failure it is closed by hand.
    DIR *listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        return failedWith(error, code);
    }
    // Reset before each readdir() so that a null result with errno still 0 means the end of the
    // listing, not an error.
    errno = 0;
    while (const struct dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        struct stat info;
        // Looked at by the bytes listed, not by the name decoded again.
        if (name != "." && name != "..")
            entries.append(Entry{QFile::decodeName(name), ::fstatat(::dirfd(listing), entry->d_name,
                                                                    &info, AT_SYMLINK_NOFOLLOW) == 0
                                                              ? DurableFile::stateFrom(info)
                                                              : DurableFile::FileState()});
        errno = 0;
    }
    const int code = errno;
    ::closedir(listing);
    // failedWith() returns false, so an error during listing makes the result false.
    return code == 0 || failedWith(error, code);
#else
    const QFileInfoList infos = QDir(m_path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        entries.append(Entry{info.fileName(), stateAt(info.fileName())});
    Q_UNUSED(error)
    return true;
#endif
}

FolderHandle FolderHandle::listedFolder(const Entry &entry) const
{
    FolderHandle folder = folderAt(encoded(entry.name), false);
    // A folder found under that name that is not the one listed, because it was replaced since, is
    // refused with ESTALE.
    if (folder.isOpen() && folder.id() != entry.state.id)
        folder.fail(ESTALE);
    return folder;
}

bool FolderHandle::isOthersFile(const QString &name) const
{
    const DurableFile::FileState state = stateAt(name);
#ifdef Q_OS_UNIX
    // A missing name has an invalid id and so is nobody's file.
    return state.id.isValid() && state.user != ::geteuid();
#else
    return false;
#endif
}

bool FolderHandle::mayReplace(const DurableFile::FileState &entry) const
{
#ifdef Q_OS_UNIX
    const uid_t me = ::geteuid();
    struct stat folder;
    // False only when every check fails. For example, user 1000 with an entry owned by 1001 in a
    // sticky folder of mode 1777 owned by 0 may not replace it. A folder that cannot be stat'ed is
    // let through.
    return me == 0 || !entry.id.isValid() || entry.user == me || ::fstat(m_handle, &folder) != 0 ||
           !(folder.st_mode & S_ISVTX) || folder.st_uid == me;
#else
    Q_UNUSED(entry)
    return true;
#endif
}
bool FolderHandle::sync() const
{
#ifdef Q_OS_UNIX
    // A handle that only finds names cannot sync them.
    const int fd = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened for reading is reported as synced.
    if (fd < 0)
        return true;
    // EINVAL, which fsync() gives for a descriptor that does not support synchronization, counts
    // as synced.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
#else
    return true;
#endif
}
