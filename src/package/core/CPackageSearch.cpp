#include "CPackageSearch.h"

#include "SearchSyntax.h"

CPackageSearch::CPackageSearch(const QString &query, int mode, bool caseSensitive)
    : m_query(query)
    , m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
    if (mode == WholeString || mode == Wildcard || mode == RegularExpression)
        m_mode = Mode(mode);
    if (m_mode == Wildcard || m_mode == RegularExpression) {
        // Both modes keep the syntax the search always had (see SearchSyntax).
        const QString pattern = SearchSyntax::regExpToPcre(
            m_mode == Wildcard ? SearchSyntax::wildcardToRegExp(query) : query);
        QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
        if (m_case == Qt::CaseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_expression = QRegularExpression(pattern, options);
        m_valid = !pattern.isNull() && m_expression.isValid();
    }
}

bool CPackageSearch::matches(const QString &name) const
{
    if (m_query.isEmpty())
        return false;
    switch (m_mode) {
    case Substring:
        return name.indexOf(m_query, 0, m_case) != -1;
    case WholeString:
        return name.compare(m_query, m_case) == 0;
    case Wildcard:
    case RegularExpression:
        return m_valid && m_expression.match(name).hasMatch();
    }
    return false;
}
