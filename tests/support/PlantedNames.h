#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

// Names another user (or the user) puts in a folder before an extraction
// writes into it. "Another user's" names are given to nobody (65534), which
// only root may do: rows that need them skip elsewhere.
namespace PlantedNames {

constexpr uid_t Nobody = 65534;

// Makes `folder` world-writable and sticky, as /tmp is.
inline bool share(const QString &folder)
{
    return ::chmod(QFile::encodeName(folder).constData(), 01777) == 0;
}

// A link at `at` to `target`; another user's where `others`.
inline bool link(const QString &target, const QString &at, bool others = false)
{
    return QFile::link(target, at) &&
           (!others || ::lchown(QFile::encodeName(at).constData(), Nobody, Nobody) == 0);
}

// A folder at `at` that everyone may write into; another user's where `others`.
inline bool folder(const QString &at, bool others = false)
{
    const QByteArray name = QFile::encodeName(at);
    return QDir().mkdir(at) && ::chmod(name.constData(), 0777) == 0 &&
           (!others || ::chown(name.constData(), Nobody, Nobody) == 0);
}

// A file at `at` holding `bytes`; another user's where `others`.
inline bool file(const QString &at, const QByteArray &bytes, bool others = false)
{
    QFile out(at);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() &&
           (out.close(), true) &&
           (!others || ::chown(QFile::encodeName(at).constData(), Nobody, Nobody) == 0);
}

// The map `path` made nobody's in its folder, made open to all and sticky as
// /tmp, where another user (65533) holds both of the names a backup of
// nobody's would take: a save by nobody keeps the old map under a fresh name.
inline bool othersHoldTheBackupNames(const QString &path)
{
    for (const QString &name :
         {path + ".backup", path + "." + QString::number(Nobody) + ".backup"}) {
        if (!file(name, "theirs") ||
            ::chown(QFile::encodeName(name).constData(), 65533, 65533) != 0)
            return false;
    }
    return share(QFileInfo(path).path()) &&
           ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

// "<name>=<bytes>" of each file in `folder`, by name: what a private folder
// holds before and after.
inline QStringList contents(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile in(dir.filePath(name));
        found << name + QLatin1Char('=') +
                     QString::fromLatin1(in.open(QIODevice::ReadOnly) ? in.readAll() : "<folder>");
    }
    return found;
}

// The mode a new file of this user gets: "rw" for all, the creation mask
// taken off.
inline mode_t newFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace PlantedNames
