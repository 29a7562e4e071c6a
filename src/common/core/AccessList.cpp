#include "AccessList.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

constexpr char Attribute[] = "system.posix_acl_access";
// The stored form: a version, then entries of a tag, permissions and an id.
constexpr quint32 Version = 2;
constexpr int HeaderSize = 4;
constexpr int EntrySize = 8;
constexpr quint16 GroupObject = 0x04;
// Far beyond what any file system keeps in one list.
constexpr ssize_t MaxSize = 1 << 16;

#ifdef Q_OS_LINUX
QByteArray procPath(int handle)
{
    return "/proc/self/fd/" + QByteArray::number(handle);
}

// fgetxattr(), and through /proc for a handle that only finds its file.
ssize_t readList(int handle, char *data, size_t size)
{
    const ssize_t length = ::fgetxattr(handle, Attribute, data, size);
    if (length >= 0 || errno != EBADF)
        return length;
    return ::getxattr(procPath(handle).constData(), Attribute, data, size);
}
#endif

} // namespace

namespace AccessList {

QByteArray of(int handle)
{
#ifdef Q_OS_LINUX
    // The size first; a list that grows meanwhile is asked for again.
    for (int tries = 0; handle >= 0 && tries < 4; ++tries) {
        const ssize_t size = readList(handle, nullptr, 0);
        if (size <= 0 || size > MaxSize)
            return QByteArray();
        QByteArray list(int(size), '\0');
        const ssize_t length = readList(handle, list.data(), size_t(size));
        if (length >= 0) {
            list.truncate(int(length));
            return list;
        }
        if (errno != ERANGE)
            return QByteArray();
    }
#else
    Q_UNUSED(handle)
#endif
    return QByteArray();
}

QByteArray at(int folder, const QString &name)
{
#ifdef Q_OS_LINUX
    // Opened to read where this user may (no /proc needed), else only found.
    const QByteArray encoded = QFile::encodeName(name);
    int handle =
        ::openat(folder, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        handle = ::openat(folder, encoded.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return QByteArray();
    const QByteArray list = of(handle);
    ::close(handle);
    return list;
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    return QByteArray();
#endif
}

bool give(int handle, const QByteArray &list, quint32 mode)
{
#ifdef Q_OS_LINUX
    if (list.isEmpty())
        return ::fremovexattr(handle, Attribute) == 0 || errno == ENODATA || errno == ENOTSUP;
    if (::fsetxattr(handle, Attribute, list.constData(), size_t(list.size()), 0) == 0)
        return true;
    if (errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    return ::fchmod(handle, mode_t(narrowedMode(mode, list))) == 0;
#else
    Q_UNUSED(handle)
    Q_UNUSED(list)
    Q_UNUSED(mode)
    return list.isEmpty();
#endif
}

quint32 narrowedMode(quint32 mode, const QByteArray &list)
{
    if (list.size() < HeaderSize || (list.size() - HeaderSize) % EntrySize != 0 ||
        qFromLittleEndian<quint32>(list.constData()) != Version)
        return mode;
    for (int at = HeaderSize; at < list.size(); at += EntrySize) {
        if (qFromLittleEndian<quint16>(list.constData() + at) == GroupObject) {
            const quint32 group = qFromLittleEndian<quint16>(list.constData() + at + 2) & 07;
            return mode & ~(~(group << 3) & 070);
        }
    }
    return mode;
}

} // namespace AccessList
