#pragma once

#include "FolderHandle.h"

#include <QHash>
#include <QString>
#include <QVector>

class QFile;

// The particle files of a folder as one listing of the held folder found
// them: what is read later is what was listed, never a file put at a listed
// name since, and never a pipe waited on.
class PCFListing
{
public:
    enum class Links
    {
        // Only the folder's own entries.
        Left,
        // Links too, followed where ReadForUser follows them.
        Taken,
    };
    enum class Order
    {
        ByName,
        ByNameIgnoringCase,
    };

    // The "*.pcf" entries of `path` (the suffix in any case), neither hidden
    // nor folders, sorted as asked. A link is taken only where it leads to
    // something that is no folder, as a listing of files takes it.
    PCFListing(const QString &path, Links links, Order order);
    // The same for the folder held as `folder`.
    PCFListing(FolderHandle folder, Links links, Order order);

    const QVector<FolderHandle::Entry> &entries() const { return m_entries; }
    // True where the user may read the entry `name`, as the system judges it.
    bool mayRead(const QString &name) const;

    // Opens `name` for reading: a listed link as ReadForUser follows it, any
    // other name as the listing found it (ReadForUser::openListedFile; any regular
    // file there, without following a link, where the listing had none).
    // False with `reason` set.
    bool open(QFile &file, const QString &name, QString *reason = nullptr) const;

private:
    bool taken(const FolderHandle::Entry &entry, Links links) const;

    FolderHandle m_folder;
    // Why the folder could not be opened or listed: the system's reason.
    QString m_error;
    QVector<FolderHandle::Entry> m_entries;
    QHash<QString, int> m_index;
};
