// The package search's regular expressions, held to the expression engine:
// the expression's translation (SearchSyntax::regExpToPcre) matched by
// QRegularExpression, as the search matched before it had a matcher of its
// own. Where the engine gives up (its match limit) or refuses the
// translation (its own bounds), nothing is compared; the search itself may
// then only say that it could not decide, never answer.
//
// Input: as SearchInput reads it, the pattern an expression.
#include "CPackageSearch.h"
#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "SearchInput.h"
#include "SearchSyntax.h"

#include <QRegularExpression>

int fuzzOne(const QByteArray &input)
{
    if (input.isEmpty())
        return 0;
    const SearchInput in = SearchInput::read(input);
    const bool caseSensitive = in.caseSensitive;
    const QString &expression = in.pattern, &name = in.name;
    const CPackageSearch search(expression, CPackageSearch::RegularExpression, caseSensitive);
    const bool found = search.matches(name);

    const QString pcre = SearchSyntax::regExpToPcre(
        expression, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    bool expected = false;
    if (!expression.isEmpty() && !pcre.isNull()) {
        QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
        if (!caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression engine(pcre, options);
        if (!engine.isValid())
            return 0;
        const QRegularExpressionMatch match = engine.match(name);
        if (!match.isValid())
            return 0;
        expected = match.hasMatch();
    }
    FuzzCheck::require(!search.failed(), "the search decides what the engine decides");
    if (found != expected)
        FuzzCheck::failure("the search and the engine differ", in.describe(found));
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    const auto input = SearchInput::make;
    return {
        input(false, ".*.*.*.*.*a.", "materials/brick/wall01.vtf"),
        input(true, "(.*)*(.*)*[0-9]$", "models/props/crate01.mdl"),
        input(false, "((a|e|i|o|u)+.)*_[^a-z]{2,3}", "sound/AMBIENT/wind_01.wav"),
        input(true, "^(?:ab|a)*b{,2}\\b", "aabab b"),
        input(false, "[k\\d-]+\\B\\w\\s\\S\\W$", QString::fromUtf8("x\u212A9-ab c!")),
        input(false, QString::fromUtf8("\u03c3.*[^\u00b5]"), QString::fromUtf8("\u03c2\u03bcx")),
        input(true, "(\\x41|\\0102)+\\1", "ABAB"),
        input(false, "^brick(?!\\.vtf)|\\.v[mt][tf]$", "brick.vmt"),
        input(true, QString::fromUtf8("^.\U0001F600[\U0001F600-\U0001F64F]?$"),
              QString::fromUtf8("x\U0001F600\U0001F601")),
        // Sets with class items under a star, for the engine.
        input(false, "[\\Sa-z]*(?=x)", "materials/brick/wall01x.vtf"),
        input(true, "[\\W\\d]*(\\w)\\1", "models/-9--zz.mdl"),
        input(false, "[A-Z](?=.*)[^I]", QString::fromUtf8("\u0131\u0131x"))};
}
