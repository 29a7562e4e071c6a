#pragma once

// What the three parts of FolderHandle (finding folders, placing files,
// opening and copying them) and the entries they hold (HeldEntry) share; not
// for use outside them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

class FolderHandle;

namespace FolderHandleDetail {

// The end of the names of temporary files and second names.
inline const QString TemporaryEnd = QStringLiteral(".tmp");

#ifdef Q_OS_UNIX
// A handle that works in the folder but reads nothing of it: a folder this
// user may pass through but not list is still one to save in.
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
#endif

inline QString reasonOf(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

inline bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

inline bool failedWith(QString *error, int code)
{
    return failed(error, reasonOf(code));
}

inline QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// Calls `make` with new names beside `target` ending in `end` until one is
// free: false from `make` with the name then taken means another file had it.
QString freshName(const FolderHandle &folder, const QString &target, const QString &end,
                  QString *error, const std::function<bool(const QString &, QString *)> &make);

} // namespace FolderHandleDetail
