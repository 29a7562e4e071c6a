#pragma once

#include "RegExpMatcher.h"
#include "WildcardMatcher.h"

#include <QRegularExpression>
#include <QString>

// The name matching of the package viewer's search. Expressions are not
// anchored: a pattern only has to match some part of the name, so "*.vtf"
// also finds "brick.vtf.bak".
class CPackageSearch
{
public:
    // Rows of the search dialog's mode list.
    enum Mode
    {
        Substring = 0,
        WholeString = 1,
        Wildcard = 2,
        RegularExpression = 3
    };

    // A mode outside the list counts as Substring.
    CPackageSearch(const QString &query, int mode, bool caseSensitive);

    // Said when the expression engine gives up on an expression (see
    // SearchSyntax.h), with the expression.
    static constexpr char TooComplex[] =
        "Request Error: The expression \"%1\" is too complex to search";

    // An empty query or an invalid expression matches nothing. After
    // failed() turns true, nothing matches any more.
    bool matches(const QString &name) const;

    // Whether the search could not decide a name (or cannot search at all),
    // so that its rows would be wrong; error() then says why.
    bool failed() const { return m_failed; }
    QString error() const;

    Mode mode() const { return m_mode; }

private:
    // The plain ASCII text every match holds and that alone decides it (a
    // substring query, a wildcard of plain characters between stars, an
    // expression of plain characters), in lower case when case does not
    // count; empty where there is none.
    static QString plainText(const QString &query, Mode mode, Qt::CaseSensitivity cs);

    QString m_query;
    Mode m_mode = Substring;
    Qt::CaseSensitivity m_case = Qt::CaseInsensitive;
    QRegularExpression m_expression; // only where m_regExp cannot match
    RegExpMatcher m_regExp;
    WildcardMatcher m_wildcard;
    bool m_valid = false;
    mutable bool m_failed = false;
    QString m_plain;
};
