#pragma once

#include "CVPKArchiveParts.h"
#include "IPackageDelegate.h"

#include <QHash>
#include <QVector>

#include <memory>
#include <vector>

class CVPKDirectoryEntry;
class CVPKTreeReader;

// Package delegate for VPK packages: a directory file listing every file by
// extension, folder and name (with optional preload bytes) and numbered archive
// files "<base>_000.vpk", "<base>_001.vpk", ... beside it holding the data.
// Entry index i is entry i of entries(). Read-only: flush() fails.
class CDelegateVPK : public IPackageDelegate
{
    Q_OBJECT

public:
    static constexpr quint32 Signature = 0x55AA1234;
    static constexpr qint64 HeaderSizeV1 = 12;
    static constexpr qint64 HeaderSizeV2 = 28;

    explicit CDelegateVPK(QObject *parent = nullptr);
    ~CDelegateVPK() override;

    using IPackageDelegate::sizeOnDisk;
    using IPackageDelegate::storedSize;
    using IPackageDelegate::writeStored;

    // Always read-only, whatever readOnly says. A directory cut short keeps the
    // entries read before the cut: open() succeeds, lastError() holds the read
    // error and isComplete() is false. A file without the signature is refused
    // unless its tree gives a whole record. The directory file and its folder
    // are held from here on: every later read of the directory's own data
    // uses the file opened here, and parts are found in that folder.
    bool open(const QString &path, bool readOnly) override;
    void close() override;
    // The directory file as it was opened.
    QString fileName() const override;
    int type() const override { return 4; }
    bool flush(FlushSyncronizer *syncronizer) override;
    bool hasFile(int index) const override;
    int storedSize(int index) const override;
    int sizeOnDisk(int index) const override;
    bool writeStored(QIODevice *device, int index) override;
    bool buildHierarchy() override;

    const QVector<CVPKDirectoryEntry *> &entries() const { return m_entries; }
    // The folder of an entry inside the package ("" at the top).
    const QString &entryPath(const CVPKDirectoryEntry &entry) const;
    bool hasSignature() const { return m_hasSignature; }
    bool isMultiArchive() const { return m_isMultiArchive; }
    quint32 signature() const { return m_signature; }
    quint32 version() const { return m_version; }
    quint32 treeSize() const { return m_treeSize; }
    // The four further values of a version-2 header (index 0 to 3).
    quint32 headerExtra(int index) const;
    // False when the last open() stopped at a tree or record cut short.
    bool isComplete() const { return m_complete; }
    // Entries left out of the tree, with a warning, because their path
    // cannot be a file name ("", "." or ".." components), is deeper than
    // MaxTreeDepth, is longer than MaxPathLength or clashes with a folder;
    // their node table slots are empty.
    int setAsideCount() const { return m_setAside; }

signals:
    // Information for the user, shown by a viewer in a box titled `title`
    // (the "Footer Length" of a version-2 directory). Emitted during open();
    // nothing waits for an answer.
    void notice(const QString &title, const QString &text);

private:
    void readTree(CVPKTreeReader &tree);
    CVPKDirectoryEntry *newEntry();
    void clearEntries();
    // The open file that holds an entry's data: the directory file itself or
    // one of its parts; null with the error set where there is none.
    QFile *dataFile(const CVPKDirectoryEntry &entry);
    bool copyData(QFile &source, QIODevice *device, qint64 start, qint64 length);

    QString m_openedPath;
    bool m_hasSignature = false;
    bool m_isMultiArchive = false;
    quint32 m_signature = 0;
    quint32 m_version = 0;
    quint32 m_treeSize = 0;
    quint32 m_headerExtra[4] = {0, 0, 0, 0};
    // Points into m_entryBlocks, which own the entries.
    QVector<CVPKDirectoryEntry *> m_entries;
    std::vector<std::unique_ptr<CVPKDirectoryEntry[]>> m_entryBlocks;
    int m_blockUsed = 0;
    // The folder of each group of records, by the number its records hold.
    std::vector<QString> m_folders;
    // Where data stored in the directory file starts.
    qint64 m_dataStart = 0;
    bool m_complete = true;
    int m_setAside = 0;
    // Heads of the first few paths too long to keep, by entry index, for the
    // warning that names them.
    QHash<int, QString> m_longPaths;
    // The numbered archives, in the folder the directory file was opened from.
    CVPKArchiveParts m_parts;
};
