#pragma once

#include <QFile>
#include <QString>

// A file opened from a descriptor (as FolderHandle and ReadForUser open
// them, which leaves QFile without a name) that still answers fileName()
// with the name it was found by, for readers whose messages name the file.
class NamedFile : public QFile
{
public:
    explicit NamedFile(const QString &name)
        : m_name(name)
    {}
    QString fileName() const override { return m_name; }

private:
    const QString m_name;
};
