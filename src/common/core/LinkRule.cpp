#include "LinkRule.h"

#include "FolderHandle.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace LinkRule {

QString notFollowed(const QString &link)
{
    return QString::fromLatin1(NotFollowed).arg(link);
}

bool followsAt(int folder, const QByteArray &name)
{
#ifdef Q_OS_UNIX
    struct stat link, parent;
    if (::fstatat(folder, name.constData(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(folder, &parent) != 0)
        return false;
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    // Root is no exception: the system guards root above all.
    return !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid() ||
           (parent.st_mode & Shared) != Shared || link.st_uid == parent.st_uid;
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    return true;
#endif
}

bool follows(const QString &link)
{
    const QFileInfo info(link);
    const FolderHandle folder(info.absolutePath());
    return folder.isOpen() && followsAt(folder.handle(), QFile::encodeName(info.fileName()));
}

} // namespace LinkRule
