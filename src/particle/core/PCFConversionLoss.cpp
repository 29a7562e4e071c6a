#include "PCFConversionLoss.h"

#include "PCFToolTexts.h"

#include <algorithm>

namespace {

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

int total(const QHash<PCFConversionLoss::Key, int> &counts)
{
    int sum = 0;
    for (int count : counts)
        sum += count;
    return sum;
}

// The keys in order, for a text that reads the same in every run.
QList<PCFConversionLoss::Key> sortedKeys(const QHash<PCFConversionLoss::Key, int> &counts)
{
    QList<PCFConversionLoss::Key> keys = counts.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString counted(const QString &item, int count)
{
    return count > 1 ? latin1(PCFText::LostCount).arg(item).arg(count) : item;
}

} // namespace

PCFConversionLoss::PCFConversionLoss(const QString &systemName)
    : m_system(systemName)
{}

void PCFConversionLoss::dropFunction(const QString &list, const QString &name)
{
    ++m_functions[Key(list, name)];
}

void PCFConversionLoss::dropParameter(const QString &owner, const QString &name)
{
    ++m_parameters[Key(owner, name)];
}

int PCFConversionLoss::functionCount() const
{
    return total(m_functions);
}

int PCFConversionLoss::parameterCount() const
{
    return total(m_parameters);
}

QString PCFConversionLoss::text(const QString &subject) const
{
    QStringList sections;
    if (!m_functions.isEmpty()) {
        QStringList items;
        for (const Key &key : sortedKeys(m_functions))
            items << counted(latin1(PCFText::LostFunction).arg(key.first, key.second),
                             m_functions.value(key));
        sections << latin1(PCFText::LostFunctions).arg(functionCount()).arg(items.join(", "));
    }
    if (!m_parameters.isEmpty()) {
        QStringList items;
        for (const Key &key : sortedKeys(m_parameters)) {
            const QString item = key.first.isEmpty()
                                     ? latin1(PCFText::LostSystemParameter).arg(key.second)
                                     : latin1(PCFText::LostParameter).arg(key.second, key.first);
            items << counted(item, m_parameters.value(key));
        }
        sections << latin1(PCFText::LostParameters).arg(parameterCount()).arg(items.join(", "));
    }
    return latin1(PCFText::ConversionLoss).arg(subject, m_system, sections.join("; "));
}

QStringList conversionReportLines(const PCFConversionReport &report, const QString &subject)
{
    QStringList lines;
    for (const PCFConversionLoss &loss : report) {
        if (!loss.isEmpty())
            lines << loss.text(subject);
    }
    return lines;
}
