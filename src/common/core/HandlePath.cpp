#include "HandlePath.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// A root with no /proc below it: the system itself then answers as one
// without it, so that every caller's own fallback is what runs.
bool missing = false;
} // namespace

namespace HandlePath {

QByteArray of(int handle)
{
    return (missing ? "/nonexistent/proc/self/fd/" : "/proc/self/fd/") + QByteArray::number(handle);
}

bool available()
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, missing ? "/nonexistent/proc/self/fd" : "/proc/self/fd", F_OK,
                       0) == 0;
#else
    return false;
#endif
}

void setMissingForTesting(bool isMissing)
{
    missing = isMissing;
}

} // namespace HandlePath
