/*
 * Holds one folder entry by a descriptor that reads nothing, and decides everything about it from
 * the state taken from that very descriptor. The constructor looks at the entry once. linkTarget()
 * reads a held link through the descriptor. open() reopens a held regular file through
 * HandlePath's path; without /proc it reopens the kept folder and name instead. In both cases it
 * compares identities, so only the file looked at is kept. Moves swap every member, so the
 * moved-from entry ends up holding and closing the target's former descriptor.
 */
#include "HeldEntry.h"

#include "FolderHandleDetail.h"
#include "HandlePath.h"

#include <climits>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace FolderHandleDetail;

namespace {

#ifdef Q_OS_UNIX
#ifdef O_PATH
// Where O_PATH exists the descriptor only locates the entry; elsewhere a read-only open is used
// that neither waits (O_NONBLOCK) nor takes a terminal (O_NOCTTY).
constexpr int LookFlags = O_PATH | O_CLOEXEC;
#else
constexpr int LookFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// ReadWrite gives O_RDWR, WriteOnly alone gives O_WRONLY, and anything else (ReadOnly or no mode)
// gives O_RDONLY.
int accessOf(QIODevice::OpenMode openMode)
{
    return openMode.testFlag(QIODevice::WriteOnly)
               ? (openMode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY)
               : O_RDONLY;
}
#endif

} // namespace

HeldEntry::HeldEntry(int folder, const QByteArray &name, bool followLast)
    : m_folder(folder)
    , m_name(name)
    , m_followLast(followLast)
{
#ifdef Q_OS_UNIX
    // Without followLast, O_NOFOLLOW keeps a link at the name from being followed: with O_PATH the
    // link itself is held, otherwise the open fails with ELOOP.
    m_handle = ::openat(folder, name.constData(), LookFlags | (followLast ? 0 : O_NOFOLLOW));
    m_state = DurableFile::stateOf(m_handle);
    // A descriptor whose state has no valid id is given up, so isOpen() implies a usable state;
    // errno as it stood after the look is kept across close().
    if (m_handle >= 0 && !m_state.id.isValid()) {
        const int code = errno;
        ::close(m_handle);
        m_handle = -1;
        errno = code;
    }
#else
    // Looked at by its path: no handle holds it.
    m_state = DurableFile::stateAt(QFile::decodeName(name), followLast);
    // No handle is ever held here, so isOpen() stays false and errno tells callers why.
    errno = ENOTSUP;
#endif
}

HeldEntry::~HeldEntry()
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

// Members start at their defaults (handle -1), so the swapping assignment leaves `other` holding
// nothing to close.
HeldEntry::HeldEntry(HeldEntry &&other) noexcept
{
    *this = std::move(other);
}

// Swapping rather than copying hands the target's former descriptor to `other`, whose destructor
// closes it.
HeldEntry &HeldEntry::operator=(HeldEntry &&other) noexcept
{
    std::swap(m_handle, other.m_handle);
    std::swap(m_folder, other.m_folder);
    m_name.swap(other.m_name);
    std::swap(m_followLast, other.m_followLast);
    std::swap(m_state, other.m_state);
    return *this;
}

int HeldEntry::release()
{
    // The state is cleared along with the handle, so a released entry claims nothing about a file
    // it no longer holds; folder and name stay.
    m_state = DurableFile::FileState();
    return std::exchange(m_handle, -1);
}

QByteArray HeldEntry::linkTarget() const
{
#ifdef Q_OS_UNIX
    // An open entry that is no link gives EINVAL; a closed one returns empty with errno untouched.
    if (isOpen() && !m_state.isLink()) {
        errno = EINVAL;
        return QByteArray();
    }
    if (!isOpen())
        return QByteArray();
    QByteArray target(PATH_MAX, '\0');
    // The empty path makes readlinkat read the link the descriptor itself holds.
    const ssize_t length = ::readlinkat(m_handle, "", target.data(), size_t(target.size()));
    if (length > 0 && length < target.size()) {
        target.truncate(int(length));
        return target;
    }
    // A failure keeps readlinkat's errno, a zero length becomes ENOENT, and a full buffer counts
    // as cut short: with PATH_MAX 4096, 4096 bytes read gives ENAMETOOLONG.
    errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
#endif
    return QByteArray();
}

bool HeldEntry::open(QFile &file, QIODevice::OpenMode openMode, QString *error) const
{
#ifdef Q_OS_UNIX
    // Nothing had the name when it was looked at.
    if (!isOpen())
        return failedWith(error, ENOENT);
    // Kinds are judged on the state from the look, before anything is opened, so a pipe or device
    // is never opened here.
    if (m_state.isFolder())
        return failedWith(error, EISDIR);
    if (!m_state.isRegular())
        return failed(error, notRegularReason(m_state));
    const int flags = accessOf(openMode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Reopening through the handle's path reaches the file held, even where its name has since
    // been taken by another.
    int fd = ::open(HandlePath::of(m_handle).constData(), flags);
    // Without /proc only the name is left, and never what a link there
    // names: what opens is what was put at that very name since the look,
    // found out below by its identity.
    if (fd < 0 && errno == ENOENT && !HandlePath::available()) {
        fd = ::openat(m_folder, m_name.constData(), flags | O_NOFOLLOW);
        // An entry looked at without following held no link to follow, so a link now at the name
        // means it was replaced; with followLast, ELOOP falls through to the system's reason.
        if (fd < 0 && errno == ELOOP && !m_followLast)
            return failed(error, QString::fromLatin1(ReplacedReason));
    }
    if (fd < 0)
        return failedWith(error, errno);
    // Identity is compared whichever way fd was opened, so a file put at the name after the look
    // is closed and refused.
    const DurableFile::FileState opened = DurableFile::stateOf(fd);
    if (opened.id != m_state.id || !opened.isRegular()) {
        ::close(fd);
        return failed(error, QString::fromLatin1(ReplacedReason));
    }
    // ExistingOnly is dropped because the descriptor is already open; AutoCloseHandle gives fd to
    // `file`, so it is closed here only when QFile refused it.
    if (file.open(fd, openMode & ~QIODevice::ExistingOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return failed(error, file.errorString());
#else
    file.setFileName(QFile::decodeName(m_name));
    // ExistingOnly keeps a write mode from creating a file under the name.
    return file.open(openMode | QIODevice::ExistingOnly) || failed(error, file.errorString());
#endif
}

QString HeldEntry::notRegularReason(const DurableFile::FileState &state)
{
    return QStringLiteral("%1, not a regular file").arg(DurableFile::kindOf(state));
}
