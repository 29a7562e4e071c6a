#pragma once

#include <QByteArray>
#include <QtGlobal>

// Lumps and game lumps that newer builds store compressed: "LZMA", the size
// uncompressed (u32), the size compressed (u32), five property bytes, then
// the stream. A compressed lump's four-CC holds its size uncompressed (0 for
// a plain lump); a compressed game lump has bit 0 of its flags set. Nothing
// here decompresses: compressed bytes are told apart, never read as plain.
namespace BspCompression {

constexpr char Magic[] = "LZMA";
constexpr int MagicSize = 4;
constexpr int HeaderSize = MagicSize + 4 + 4 + 5;
constexpr quint16 GameLumpFlagCompressed = 0x0001;
constexpr int FourCCSize = 4;

inline bool startsCompressed(const QByteArray &bytes)
{
    return bytes.startsWith(Magic);
}

// The four-CC bytes these lump bytes call for, as stored: their own
// uncompressed size (the header's little-endian field, as it stands) when
// they begin with a whole header, otherwise four zero bytes.
inline QByteArray fourCCFor(const QByteArray &bytes)
{
    if (startsCompressed(bytes) && bytes.size() >= HeaderSize)
        return bytes.mid(MagicSize, FourCCSize);
    return QByteArray(FourCCSize, '\0');
}

} // namespace BspCompression
