/*
 * Reads a material script's lines in one pass, splitting them into words, quoted strings and
 * braces, and records three things per line: the depth at its end, whether it holds a brace, and
 * which kept block its last key or closing brace belongs to. The constructor runs scanLine over
 * every line in order. scanLine opens blocks through openBlock and closes them itself, with
 * current() naming the kept block the scan stands directly in. After the scan the constructor
 * picks the material and its key blocks. keyValue, findKey and insertionLine only read these
 * tables, so they must be given the same lines the structure was built from.
 */
#include "vmtblocks.h"

#include "functions.h"

namespace {

const QChar Quote = QLatin1Char('"');
const QChar OpenBrace = QLatin1Char('{');
const QChar CloseBrace = QLatin1Char('}');

// '/' does not end a word, so "//" starts a comment only where a token would begin.
bool endsWord(QChar c)
{
    return isAsciiSpace(c) || c == Quote || c == OpenBrace || c == CloseBrace;
}

bool isNamed(const QStringView &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

VmtStructure::VmtStructure(const QStringList &lines, const QString &proxy)
    : m_proxy(proxy)
{
    const int count = lines.size();
    m_endDepth.resize(count);
    m_itemOf.fill(-1, count);
    m_braces.fill(false, count);
    for (int i = 0; i < count; ++i)
        scanLine(lines.at(i), i);

    // m_material stays -1 and keyBlocks empty when nothing opened, when the first top-level
    // block's "}" never came, or when that block is named Proxies.
    if (m_blocks.isEmpty() || m_blocks.first().closeLine < 0 ||
        isNamed(QStringView(m_blocks.first().name), "Proxies"))
        return;
    m_material = 0;
    if (!m_patch) {
        m_keyBlocks << 0;
        m_newKeys = 0;
        return;
    }
    // The engine applies "insert" (writing its keys) before "replace"
    // (changing those the included material has); the patch block's own keys
    // are not the material's.
    for (const int block : {m_insert, m_replace}) {
        if (block >= 0)
            m_keyBlocks << block;
    }
    m_newKeys = m_insert;
}

bool VmtStructure::holdsKeys(int index) const
{
    return m_patch ? index == m_insert || index == m_replace : index == 0;
}

int VmtStructure::current() const
{
    // An unkept block still raises m_depth, so inside one the innermost kept block sits at a
    // smaller depth and this gives -1: text in skipped blocks belongs to no kept block.
    return !m_open.isEmpty() && m_blocks.at(m_open.last()).depth == m_depth ? m_open.last() : -1;
}

void VmtStructure::openBlock(int line, int column, int openLine, const QStringView &name)
{
    const int parent = current();
    int *first = nullptr; // where a block kept as the first of its kind is noted
    bool keep = false;
    const int grandparent = parent >= 0 ? m_blocks.at(parent).parent : -1;
    if (m_depth == 0) {
        keep = m_blocks.isEmpty();
        if (keep)
            m_patch = isNamed(name, "patch");
    } else if (grandparent >= 0 && m_blocks.at(grandparent).proxies == parent) {
        keep = !m_proxy.isEmpty() && name.compare(m_proxy, Qt::CaseInsensitive) == 0;
        if (!keep && !name.isEmpty())
            ++m_blocks[parent].otherProxies;
    } else if (parent == 0 && m_patch && isNamed(name, "insert")) {
        first = &m_insert;
    } else if (parent == 0 && m_patch && isNamed(name, "replace")) {
        first = &m_replace;
    } else if (parent >= 0 && holdsKeys(parent) && isNamed(name, "Proxies")) {
        first = &m_blocks[parent].proxies;
    }
    // Only the first insert, replace or Proxies block is kept; *first gets m_blocks.size(), the
    // index the block takes when appended below.
    if (first && *first < 0) {
        *first = m_blocks.size();
        keep = true;
    }
    ++m_depth;
    if (!keep)
        return;
    VmtBlock block;
    block.name = name.toString();
    block.headerLine = line;
    block.headerColumn = column;
    block.openLine = openLine;
    block.parent = parent;
    // The depth counts the block itself, so a line whose end depth equals it ends directly inside
    // the block.
    block.depth = m_depth;
    m_open << m_blocks.size();
    m_blocks << block;
}

void VmtStructure::scanLine(const QString &line, int index)
{
    // A key alone, or a closing brace, is an item of the block it stands in.
    const auto item = [this](int at) { m_itemOf[at] = current(); };
    const int n = line.size();
    int i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (isAsciiSpace(c)) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && line.at(i + 1) == QLatin1Char('/')) {
            break;
        } else if (c == OpenBrace) {
            m_braces[index] = true;
            // A pending word names the block even from an earlier line, so the header points at
            // the name while openLine is the brace's line.
            if (m_pending)
                openBlock(m_pendingLine, m_pendingColumn, index, m_pendingName);
            else
                openBlock(index, i, index, QStringView());
            m_pending = false;
            ++i;
        } else if (c == CloseBrace) {
            m_braces[index] = true;
            // A word still waiting before "}" had no value on its line, so it is a key alone of
            // that line.
            if (m_pending)
                item(m_pendingLine);
            m_pending = false;
            if (m_depth > 0) {
                const int closing = current();
                if (closing >= 0) {
                    m_blocks[closing].closeLine = index;
                    m_blocks[closing].closeEnd = i + 1;
                    m_open.removeLast();
                }
                --m_depth;
                // The depth has dropped, so current() is the enclosing kept block: the "}" is an
                // item of the block around the one it closes.
                item(index);
            }
            ++i;
        } else {
            const int start = i;
            QStringView word;
            if (c == Quote) {
                // A quoted word runs to the next quote on the same line, or to the line's end;
                // backslashes get no special handling.
                int end = line.indexOf(Quote, i + 1);
                if (end < 0)
                    end = n;
                word = QStringView(line).mid(i + 1, end - i - 1);
                i = qMin(end + 1, n);
            } else {
                while (i < n && !endsWord(line.at(i)))
                    ++i;
                word = QStringView(line).mid(start, i - start);
                // An unquoted word opening with "[" is dropped without touching the pending word;
                // a quoted one is not.
                if (word.startsWith(QLatin1Char('[')))
                    continue;
            }
            if (m_pending && m_pendingLine == index) {
                item(index);
                m_pending = false;
                continue;
            }
            // A word pending from an earlier line got no value there, so it is a key alone; the
            // new word then waits for a value or "{".
            if (m_pending)
                item(m_pendingLine);
            m_pending = true;
            m_pendingLine = index;
            m_pendingColumn = start;
            m_pendingName = word;
        }
    }
    // insertionLine compares this end-of-line depth with a block's depth.
    m_endDepth[index] = m_depth;
}

int VmtStructure::keyValue(const QStringList &lines, int line, QString &key, QString &value) const
{
    // The scan notes the block each pair stands directly in.
    const int block = m_itemOf.at(line);
    // A line holding a brace is refused even if it also carries a pair, so no line that opens or
    // closes a block is read as one.
    if (block < 0 || m_braces.at(line) || !m_keyBlocks.contains(block) ||
        !splitKeyValueLine(lines.at(line), key, value))
        return -1;
    return block;
}

int VmtStructure::findKey(const QStringList &lines, int block, const QString &key,
                          Qt::CaseSensitivity cs, QString *value) const
{
    const VmtBlock &keys = m_blocks.at(block);
    // Only lines strictly between the "{" and "}" lines are searched, so a block with closeLine -1
    // gets none. Lines of nested blocks fail keyValue's block check.
    for (int i = keys.openLine + 1; i < keys.closeLine; ++i) {
        QString lineKey, lineValue;
        if (keyValue(lines, i, lineKey, lineValue) == block && lineKey.compare(key, cs) == 0) {
            if (value)
                *value = lineValue;
            return i;
        }
    }
    return -1;
}

int VmtStructure::insertionLine(int index, int limit, bool afterItem) const
{
    const VmtBlock &block = m_blocks.at(index);
    for (int i = limit - 1; i >= block.openLine; --i) {
        if (m_endDepth.at(i) == block.depth &&
            (!afterItem || i == block.openLine || m_itemOf.at(i) == index))
            return i + 1;
    }
    return -1;
}
