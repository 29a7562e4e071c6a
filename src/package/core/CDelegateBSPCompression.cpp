// Compressed lumps and game lumps: told apart from plain ones, so that no
// reader takes their bytes for text or records, and the four-CC that a
// lump's new bytes call for.
#include "BspCompression.h"
#include "CBinaryReader.h"
#include "CDelegateBSP.h"

#include <cstring>

namespace C = BspCompression;
namespace F = BspFormat;

bool CDelegateBSP::lumpCompressed(int lump)
{
    if (lump < 0 || lump >= F::LumpCount)
        return false;
    if (lumpInfo(lump, 4) != 0)
        return true;
    const CBspLump &l = m_lumps[lump];
    if (l.length < C::MagicSize || !m_file.isOpen())
        return false;
    CBinaryReader file(&m_file);
    return C::startsCompressed(file.sub(l.offset, l.length).bytes(C::MagicSize));
}

bool CDelegateBSP::gameLumpCompressed(int index) const
{
    if (index < 0 || index >= m_gameLumps.size())
        return false;
    const CGameLump &g = m_gameLumps[index];
    return (g.flags & C::GameLumpFlagCompressed) != 0 || C::startsCompressed(g.data);
}

bool CDelegateBSP::setLumpFourCC(int lump, const QByteArray &code)
{
    if (lump < 0 || lump >= F::LumpCount || code.size() != C::FourCCSize)
        return false;
    std::memcpy(m_lumps[lump].fourCC, code.constData(), C::FourCCSize);
    return true;
}
