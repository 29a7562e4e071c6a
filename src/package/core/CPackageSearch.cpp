#include "CPackageSearch.h"

#include "SearchSyntax.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest plain text searched for by the scan below, whose work grows with
// its length; longer ones go to the toolkit's search.
constexpr int MaxPlainLength = 64;

// Characters with a meaning of their own in each syntax.
const char WildcardSpecials[] = "\\*?[]";
const char ExpressionSpecials[] = "\\^$.|?*+()[]{}";

bool isAscii(QStringView text)
{
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

bool hasAnyOf(QStringView text, const char *specials)
{
    return std::any_of(text.begin(), text.end(), [specials](QChar c) {
        return c.unicode() < 0x80 && std::strchr(specials, char(c.unicode()));
    });
}

enum class Found
{
    Yes,
    No,
    // The name is not plain ASCII: the mode's own matching must judge it
    // (U+212A, the Kelvin sign, is a "k" to it when case does not count).
    NotAscii
};

// Whether an ASCII name holds `plain` (ASCII, in lower case when `fold`),
// with A to Z read as a to z when `fold`. Names are short: a scan from each
// position costs less than any cleverer search would to set up.
Found findPlain(QStringView name, QStringView plain, bool fold)
{
    if (!isAscii(name))
        return Found::NotAscii;
    const char16_t *text = name.utf16();
    const char16_t *wanted = plain.utf16();
    const qsizetype m = plain.size();
    const auto unit = [fold](char16_t c) {
        return fold && char16_t(c - 'A') < 26 ? char16_t(c + 32) : c;
    };
    for (qsizetype at = 0; at + m <= name.size(); ++at) {
        qsizetype k = 0;
        while (k < m && unit(text[at + k]) == wanted[k])
            ++k;
        if (k == m)
            return Found::Yes;
    }
    return Found::No;
}

} // namespace

CPackageSearch::CPackageSearch(const QString &query, int mode, bool caseSensitive)
    : m_query(query)
    , m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
    if (mode == WholeString || mode == Wildcard || mode == RegularExpression)
        m_mode = Mode(mode);
    // Both modes keep the syntax the search always had (see SearchSyntax).
    if (m_mode == Wildcard) {
        // Never the expression engine: it backtracks on runs of stars.
        m_wildcard = WildcardMatcher(query, m_case);
        m_valid = m_wildcard.isValid();
    } else if (m_mode == RegularExpression) {
        const SearchSyntax::RegExp expression = SearchSyntax::parseRegExp(query);
        m_valid = expression.valid;
        m_regExp = RegExpMatcher(expression, m_case);
        if (m_valid && !m_regExp.isValid()) {
            // Back references and lookaheads: the engine, which may give up.
            QRegularExpression::PatternOptions options =
                QRegularExpression::DotMatchesEverythingOption;
            if (m_case == Qt::CaseInsensitive)
                options |= QRegularExpression::CaseInsensitiveOption;
            m_expression = QRegularExpression(SearchSyntax::toPcre(expression, m_case), options);
            // The old syntax takes it; the engine's own bounds do not.
            m_failed = !m_expression.isValid();
        }
    }
    m_plain = plainText(query, m_mode, m_case);
}

QString CPackageSearch::plainText(const QString &query, Mode mode, Qt::CaseSensitivity cs)
{
    QStringView text(query);
    switch (mode) {
    case Substring:
        break;
    case WholeString:
        return QString();
    case Wildcard:
        // Stars at either end match whatever is around the rest, which is
        // all an unanchored match asks of the name.
        while (text.startsWith(QLatin1Char('*')))
            text = text.mid(1);
        while (text.endsWith(QLatin1Char('*')))
            text.chop(1);
        if (hasAnyOf(text, WildcardSpecials))
            return QString();
        break;
    case RegularExpression:
        if (hasAnyOf(text, ExpressionSpecials))
            return QString();
        break;
    }
    if (text.isEmpty() || text.size() > MaxPlainLength || !isAscii(text))
        return QString();
    return cs == Qt::CaseInsensitive ? text.toString().toLower() : text.toString();
}

bool CPackageSearch::matches(const QString &name) const
{
    if (m_query.isEmpty())
        return false;
    if (!m_plain.isEmpty()) {
        const Found found = findPlain(name, m_plain, m_case == Qt::CaseInsensitive);
        if (found != Found::NotAscii)
            return found == Found::Yes;
    }
    switch (m_mode) {
    case Substring:
        return name.indexOf(m_query, 0, m_case) != -1;
    case WholeString:
        return name.compare(m_query, m_case) == 0;
    case Wildcard:
        return m_valid && m_wildcard.matchesPart(name);
    case RegularExpression: {
        if (!m_valid || m_failed)
            return false;
        if (m_regExp.isValid())
            return m_regExp.matchesPart(name);
        // A match or resource limit leaves the match invalid: not a "no".
        const QRegularExpressionMatch match = m_expression.match(name);
        m_failed = !match.isValid();
        return match.hasMatch();
    }
    }
    return false;
}

QString CPackageSearch::error() const
{
    return m_failed ? QString::fromLatin1(TooComplex).arg(m_query) : QString();
}
