#pragma once

#include <QChar>
#include <QStringView>

// Names and patterns as the search's matchers read them: a surrogate pair is
// one character, a single surrogate stays a character of its own.
namespace CodePoints {

// The character at `i`; `i` moves past it.
inline char32_t take(QStringView text, qsizetype &i)
{
    const char16_t c = text[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(c, text[i++].unicode());
    return c;
}

inline bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace CodePoints
