/*
 * Converts FGD class and parameter type codes to their names and back, and reads colour triples
 * and quoted or bare values from raw bytes. Lookups by code check the range first. Lookups by name
 * lowercase the word, match by prefix, and fall back to the base class or the string type.
 */
#include "FGDText.h"

#include "FGDRecords.h"

#include <QList>

namespace {

// Indexed by class type code.
const char *const ClassTypeNames[FGDClassTypeCount] = {
    "@BaseClass",     "@PointClass", "@NPCClass",   "@SolidClass",
    "@KeyFrameClass", "@MoveClass",  "@FilterClass"};

// Indexed by code and searched in this order by prefix, so a name listed before a longer one that
// begins with it would take that longer name's matches.
const char *const ParameterTypeNames[FGDParameterTypeCount] = {"void",
                                                               "choices",
                                                               "string",
                                                               "integer",
                                                               "float",
                                                               "axis",
                                                               "angle",
                                                               "color255",
                                                               "color1",
                                                               "filterclass",
                                                               "material",
                                                               "node_dest",
                                                               "npcclass",
                                                               "origin",
                                                               "pointentityclass",
                                                               "scene",
                                                               "sidelist",
                                                               "sound",
                                                               "sprite",
                                                               "studio",
                                                               "target_destination",
                                                               "target_name_or_class",
                                                               "target_source",
                                                               "vecline",
                                                               "vector",
                                                               "flags"};

// Compared with the lowercased word in this order; "@baseclass" is the
// fallback and is not listed.
const char *const ClassTypeWords[] = {"@pointclass",    "@npcclass",  "@solidclass",
                                      "@keyframeclass", "@moveclass", "@filterclass"};

// Integer value of a word, or 0 when it is none.
qint64 integerOf(const QByteArray &word)
{
    // Text that is not a base-10 whole number fitting a qint64 gives 0.
    bool ok = false;
    const qint64 value = word.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

namespace FGD {

QString classTypeName(int code)
{
    if (code < 0 || code >= FGDClassTypeCount)
        return QString();
    return QString::fromLatin1(ClassTypeNames[code]);
}

QString parameterTypeName(int code)
{
    if (code < 0 || code >= FGDParameterTypeCount)
        return QString();
    return QString::fromLatin1(ParameterTypeNames[code]);
}

int classTypeFromName(const QByteArray &word)
{
    const QByteArray lower = word.toLower();
    // Prefix match: "@PointClass base(Targetname)" matches entry 0 and gives FGDPointClass, which
    // needs the six listed codes to follow FGDPointClass in this order.
    for (int i = 0; i < int(sizeof ClassTypeWords / sizeof *ClassTypeWords); ++i) {
        if (lower.startsWith(ClassTypeWords[i]))
            return i + FGDPointClass;
    }
    // Any other word, "@BaseClass" included.
    return FGDBaseClass;
}

int parameterTypeFromName(const QByteArray &text)
{
    // Only the longest name's worth of bytes can decide the match.
    const QByteArray lower = text.left(32).toLower();
    // The first prefix wins: "Color255 : ..." gives the code of "color255".
    for (int code = 0; code < FGDParameterTypeCount; ++code) {
        if (lower.startsWith(ParameterTypeNames[code]))
            return code;
    }
    return FGDString;
}

quint32 parseColorTriple(const QByteArray &text, quint32 fallback)
{
    // simplified() collapses white space, so "255  128   0" still gives three parts; parts after
    // the third are ignored.
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (parts.size() < 3)
        return fallback;
    // Alpha is full and each part is clamped to 0..255, with red in the high byte: "255 128 0"
    // gives 0xFFFF8000, and a non-numeric part gives 0.
    quint32 rgb = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        rgb |= quint32(qBound(qint64(0), qint64(integerOf(parts.at(i))), qint64(255)))
               << (16 - 8 * i);
    return rgb;
}

QByteArray unquote(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    // Quoted: the value runs up to the next quote, or to the end when none closes it ("\"abc"
    // gives "abc").
    if (trimmed.startsWith('"')) {
        const int close = trimmed.indexOf('"', 1);
        return close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    }
    int end = 0;
    // Bare: the value runs up to the first blank, quote or "//" comment ("abc// note" gives
    // "abc").
    while (end < trimmed.size()) {
        const char c = trimmed.at(end);
        if (isBlank(c) || c == '"' ||
            (c == '/' && end + 1 < trimmed.size() && trimmed.at(end + 1) == '/'))
            break;
        ++end;
    }
    return trimmed.left(end);
}

} // namespace FGD
