/*
 * Decides, as the system's guard for shared folders would for this user, whether the program may
 * follow a link, and formats the refusal text.
 */
#include "LinkRule.h"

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

bool follows(int folder, const DurableFile::FileState &link)
{
#ifdef Q_OS_UNIX
    struct stat parent;
    if (::fstat(folder, &parent) != 0)
        return false;
    // Shared means sticky and writable by everyone at once; a folder with only one of the two bits
    // holds back no link.
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    // Root is no exception: the system guards root above all.
    return !link.isLink() || link.user == ::geteuid() || (parent.st_mode & Shared) != Shared ||
           link.user == parent.st_uid;
#else
    Q_UNUSED(folder)
    Q_UNUSED(link)
    return true;
#endif
}

} // namespace LinkRule
