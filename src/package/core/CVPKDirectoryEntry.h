#pragma once

#include <QByteArray>
#include <QString>

class CBinaryReader;

// One file record of a VPK directory tree.
class CVPKDirectoryEntry
{
public:
    // Archive index of data stored in the directory file itself, after the tree.
    static constexpr quint16 DirectoryArchive = 0x7FFF;
    // Bytes of the fixed part of a record, after its name.
    static constexpr int RecordSize = 18;

    CVPKDirectoryEntry() = default;
    ~CVPKDirectoryEntry();
    CVPKDirectoryEntry(const CVPKDirectoryEntry &) = delete;
    CVPKDirectoryEntry &operator=(const CVPKDirectoryEntry &) = delete;

    // Reads the fixed part of a record and its preload bytes. False (the
    // reader failed) when the record or its preload bytes run past the end.
    bool read(CBinaryReader &reader);
    // Takes the fixed part from RecordSize bytes; returns the number of
    // preload bytes that follow.
    int readFixed(const char *record);
    // Copies preloadCount bytes (after readFixed()); null keeps none.
    void setPreload(const char *bytes);

    bool isInDirectoryFile() const { return archiveIndex == DirectoryArchive; }
    // Preload bytes plus archive bytes.
    qint64 totalSize() const { return qint64(preloadCount) + qint64(length); }
    // The preload bytes (preloadCount of them), or null when none are kept.
    const char *preloadData() const;
    QByteArray preload() const;

    quint32 crc = 0;
    quint16 preloadCount = 0;
    quint16 archiveIndex = 0;
    quint32 offset = 0;
    quint32 length = 0;
    // Kept as read; nothing relies on its value.
    quint16 terminator = 0;

private:
    // Where the preload bytes are kept (in what would otherwise be padding).
    enum class Kept : quint8
    {
        None,
        InPlace,
        InBlock
    };
    Kept m_kept = Kept::None;

public:
    // The folder inside the package, as a number in the reader's table of
    // folders (CDelegateVPK::entryPath()): the records of one group share it.
    quint32 folder = 0;
    // Name, and "." plus the extension when there is one.
    QString fileName;

private:
    void dropPreload();

    // Few records have preload bytes, and most of those a handful: as many
    // as a pointer's size sit in its place instead of in a block of their
    // own (a heap block per record would cost several times the bytes).
    union {
        char *m_block = nullptr;
        char m_inPlace[sizeof(char *)];
    };
};
