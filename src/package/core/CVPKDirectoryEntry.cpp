#include "CVPKDirectoryEntry.h"

#include "CBinaryReader.h"

#include <QtEndian>

#include <cstring>

bool CVPKDirectoryEntry::read(CBinaryReader &reader)
{
    crc = reader.u32();
    preloadCount = reader.u16();
    archiveIndex = reader.u16();
    offset = reader.u32();
    length = reader.u32();
    terminator = reader.u16();
    const QByteArray bytes = preloadCount != 0 ? reader.bytes(preloadCount) : QByteArray();
    setPreload(bytes.constData());
    return reader.ok();
}

void CVPKDirectoryEntry::setPreload(const char *bytes)
{
    preloadData.reset(preloadCount != 0 && bytes ? new char[preloadCount] : nullptr);
    if (preloadData)
        std::memcpy(preloadData.get(), bytes, preloadCount);
}

QByteArray CVPKDirectoryEntry::preload() const
{
    return preloadData ? QByteArray(preloadData.get(), preloadCount) : QByteArray();
}

int CVPKDirectoryEntry::readFixed(const char *record)
{
    crc = qFromLittleEndian<quint32>(record);
    preloadCount = qFromLittleEndian<quint16>(record + 4);
    archiveIndex = qFromLittleEndian<quint16>(record + 6);
    offset = qFromLittleEndian<quint32>(record + 8);
    length = qFromLittleEndian<quint32>(record + 12);
    terminator = qFromLittleEndian<quint16>(record + 16);
    return preloadCount;
}
