// The package search's wildcards, held to a plain reference matcher. The
// reference reads the pattern as the former expression class translated it
// (SearchSyntax::wildcardToRegExp): a row of stars and one-character
// expressions, matched against the name by dynamic programming, each
// expression judging one character through the toolkit's engine.
//
// Input: as SearchInput reads it.
#include "CPackageSearch.h"
#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "SearchInput.h"
#include "SearchSyntax.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace {

// One step of the translated pattern: a star, or an expression that takes
// exactly one character.
struct Step
{
    bool star = false;
    QRegularExpression one;
};

// The translation's steps: ".*" a star, "\\" and the character after it,
// a set to its "]", or a character (a surrogate pair whole). False where a
// set is left open.
bool steps(const QString &rx, bool caseSensitive, std::vector<Step> &out)
{
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const qsizetype n = rx.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype end = i + 1;
        const char16_t c = rx[i].unicode();
        if (c == '.' && end < n && rx[end] == QLatin1Char('*')) {
            Step star;
            star.star = true;
            out.push_back(star);
            i += 2;
            continue;
        }
        if (c == '\\') {
            end = i + 2;
        } else if (c == '[') {
            if (end < n && rx[end] == QLatin1Char('^'))
                ++end;
            if (end < n && rx[end] == QLatin1Char(']'))
                ++end;
            while (end < n && rx[end] != QLatin1Char(']'))
                end += rx[end] == QLatin1Char('\\') ? 2 : 1;
            if (end >= n)
                return false;
            ++end;
        } else if (QChar::isHighSurrogate(c) && end < n && rx[end].isLowSurrogate()) {
            ++end;
        }
        const QString pcre = SearchSyntax::regExpToPcre(
            rx.mid(i, end - i), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        Step step;
        step.one =
            QRegularExpression(QLatin1String("\\A(?:") + pcre + QLatin1String(")\\z"), options);
        FuzzCheck::require(!pcre.isNull() && step.one.isValid(), "one step translates");
        out.push_back(step);
        i = end;
    }
    return true;
}

// Whether some part of `name` matches, by the reference.
bool reference(const QString &pattern, const QString &name, bool caseSensitive)
{
    const QString rx = SearchSyntax::wildcardToRegExp(pattern);
    std::vector<Step> row;
    if (SearchSyntax::regExpToPcre(rx).isNull() || !steps(rx, caseSensitive, row))
        return false;
    const size_t m = row.size();
    // Each step's answer for each character, asked once.
    QHash<quint64, bool> answers;
    const auto takes = [&](size_t j, char32_t code) {
        const quint64 key = (quint64(j) << 32) | code;
        const auto known = answers.constFind(key);
        if (known != answers.constEnd())
            return *known;
        // Not QString::fromUcs4, which drops a byte order mark.
        const bool yes = row[j].one.match(QStringView(QChar::fromUcs4(code)).toString()).hasMatch();
        answers.insert(key, yes);
        return yes;
    };
    // reach[j]: the first j steps can end here. Not anchored: any place may
    // start a match, and any may end one.
    std::vector<char> reach(m + 1, 0), next(m + 1, 0);
    const auto closeStars = [&](std::vector<char> &r) {
        for (size_t j = 0; j < m; ++j) {
            if (r[j] && row[j].star)
                r[j + 1] = 1;
        }
    };
    reach[0] = 1;
    closeStars(reach);
    bool found = reach[m];
    for (const char32_t code : name.toUcs4()) {
        std::fill(next.begin(), next.end(), 0);
        next[0] = 1;
        for (size_t j = 0; j < m; ++j) {
            if (!reach[j])
                continue;
            if (row[j].star)
                next[j] = 1;
            else if (takes(j, code))
                next[j + 1] = 1;
        }
        closeStars(next);
        reach.swap(next);
        found = found || reach[m];
    }
    return found;
}

} // namespace

int fuzzOne(const QByteArray &input)
{
    if (input.isEmpty())
        return 0;
    const SearchInput in = SearchInput::read(input);
    const bool caseSensitive = in.caseSensitive;
    const QString &pattern = in.pattern, &name = in.name;
    const bool found =
        CPackageSearch(pattern, CPackageSearch::Wildcard, caseSensitive).matches(name);
    // An empty query finds nothing.
    const bool expected = !pattern.isEmpty() && reference(pattern, name, caseSensitive);
    if (found != expected)
        FuzzCheck::failure("the search and the reference differ", in.describe(found));
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    const auto input = SearchInput::make;
    return {input(false, "*****a?", "materials/brick/wall01.vtf"),
            input(false, "**********[0-9]", "models/props/crate01.mdl"),
            input(true, QString("*?").repeated(25), "sound/ambient/wind_gust_loop_far.wav"),
            input(false, "map_[^a-c]?.b*", "MAP_d1.bsp"),
            input(true, "[]x]\\*a\\b[\\]", "]\\*\\\\b\\"),
            input(false, "[!B][z-a]*[K]", QString::fromUtf8("!m\u212A")),
            input(false, QString::fromUtf8("*s*\u03c3"), QString::fromUtf8("\u017F\u03c2")),
            input(true, QString::fromUtf8("?\U0001F600[\U0001F600-\U0001F64F]"),
                  QString::fromUtf8("x\U0001F600\U0001F601"))};
}
