#pragma once

#include "BoundedRead.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// While it lives, the file at `path` changes as another process would change
// it while it is read: each time a read of it ends, before the reader looks
// at it again, it is cut to `cutTo` bytes (-1: not cut) and `appended` is
// added at its end; `times` times (-1: every time). Reads of other files are
// left alone.
class FileChangesWhileRead
{
public:
    FileChangesWhileRead(const QString &path, qint64 cutTo, const QByteArray &appended, int times)
        : m_path(QFile::encodeName(path))
        , m_cutTo(cutTo)
        , m_appended(appended)
        , m_times(times)
    {
        BoundedRead::setReadHookForTesting([this](QFileDevice &file) { change(file); });
    }
    ~FileChangesWhileRead() { BoundedRead::setReadHookForTesting({}); }
    FileChangesWhileRead(const FileChangesWhileRead &) = delete;
    FileChangesWhileRead &operator=(const FileChangesWhileRead &) = delete;

private:
    void change(QFileDevice &file)
    {
        struct stat read, named;
        if (m_times == 0 || ::fstat(file.handle(), &read) != 0 ||
            ::stat(m_path.constData(), &named) != 0 || read.st_dev != named.st_dev ||
            read.st_ino != named.st_ino)
            return;
        if (m_times > 0)
            --m_times;
        QFile end(QFile::decodeName(m_path));
        if ((m_cutTo >= 0 && ::truncate(m_path.constData(), m_cutTo) != 0) ||
            (!m_appended.isEmpty() &&
             (!end.open(QIODevice::Append) || end.write(m_appended) != m_appended.size())))
            qWarning("Unable to change %s", m_path.constData());
    }

    QByteArray m_path;
    qint64 m_cutTo;
    QByteArray m_appended;
    int m_times;
};
