#pragma once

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

    // An empty query or an invalid expression matches nothing.
    bool matches(const QString &name) const;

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
    QRegularExpression m_expression;
    WildcardMatcher m_wildcard;
    bool m_valid = false;
    QString m_plain;
};
