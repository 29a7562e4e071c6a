/*
 * Parses the fixed 18-byte part of a VPK directory record, either through CBinaryReader or from
 * raw little-endian bytes, and keeps the record's preload bytes. Preload runs no longer than a
 * pointer are copied into the union's inline array, and longer ones get a heap block of their own.
 * m_kept records which union member is live, so dropPreload() frees a block only when one was
 * allocated.
 */
#include "CVPKDirectoryEntry.h"

#include "CBinaryReader.h"

#include <QtEndian>

#include <cstring>

CVPKDirectoryEntry::~CVPKDirectoryEntry()
{
    dropPreload();
}

bool CVPKDirectoryEntry::read(CBinaryReader &reader)
{
    crc = reader.u32();
    preloadCount = reader.u16();
    archiveIndex = reader.u16();
    offset = reader.u32();
    length = reader.u32();
    terminator = reader.u16();
    const QByteArray bytes = preloadCount != 0 ? reader.bytes(preloadCount) : QByteArray();
    // Preload bytes are kept only when the reader is still good and returned all preloadCount
    // bytes; after a short read, none are kept.
    setPreload(reader.ok() && bytes.size() == preloadCount ? bytes.constData() : nullptr);
    return reader.ok();
}

void CVPKDirectoryEntry::dropPreload()
{
    // m_block shares storage with m_inPlace, so deleting it while inline bytes are live would free
    // a pointer made of preload bytes.
    if (m_kept == Kept::InBlock)
        delete[] m_block;
    m_block = nullptr;
    m_kept = Kept::None;
}

void CVPKDirectoryEntry::setPreload(const char *bytes)
{
    dropPreload();
    if (preloadCount == 0 || !bytes)
        return;
    // Example: with 8-byte pointers, 5 preload bytes stay inline and 20 get their own block.
    if (preloadCount <= sizeof(m_inPlace)) {
        std::memcpy(m_inPlace, bytes, preloadCount);
        m_kept = Kept::InPlace;
    } else {
        m_block = new char[preloadCount];
        std::memcpy(m_block, bytes, preloadCount);
        m_kept = Kept::InBlock;
    }
}

const char *CVPKDirectoryEntry::preloadData() const
{
    switch (m_kept) {
    case Kept::InPlace:
        return m_inPlace;
    case Kept::InBlock:
        return m_block;
    case Kept::None:
        break;
    }
    return nullptr;
}

QByteArray CVPKDirectoryEntry::preload() const
{
    const char *bytes = preloadData();
    return bytes ? QByteArray(bytes, preloadCount) : QByteArray();
}

int CVPKDirectoryEntry::readFixed(const char *record)
{
    // Offsets follow the record layout: crc at 0, preload count at 4, archive index at 6, offset
    // at 8, length at 12 and terminator at 16, for RecordSize (18) bytes in all.
    crc = qFromLittleEndian<quint32>(record);
    preloadCount = qFromLittleEndian<quint16>(record + 4);
    archiveIndex = qFromLittleEndian<quint16>(record + 6);
    offset = qFromLittleEndian<quint32>(record + 8);
    length = qFromLittleEndian<quint32>(record + 12);
    terminator = qFromLittleEndian<quint16>(record + 16);
    // The caller learns from this count how many following bytes to hand to setPreload().
    return preloadCount;
}
