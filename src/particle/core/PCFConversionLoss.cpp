/*
 * Builds the one-line text of what a conversion dropped from one system: dropped functions and
 * parameters are counted by key as they come, then text() sorts each group by key, adds a count to
 * repeated items and joins the groups into sections inside the ConversionLoss text with the
 * document and system names. conversionReportLines makes one such line per system that lost
 * anything.
 */
#include "PCFConversionLoss.h"

#include "PCFToolTexts.h"

#include <algorithm>

namespace {

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

// The pairs in order, for a text that reads the same in every run.
QVector<PCFLossCounts::Item> sorted(const PCFLossCounts &counts)
{
    QVector<PCFLossCounts::Item> items(counts.begin(), counts.end());
    std::sort(items.begin(), items.end(),
              [](const PCFLossCounts::Item &a, const PCFLossCounts::Item &b) {
                  // Sorting by key alone gives the same order whatever order the drops arrived in.
                  return a.first < b.first;
              });
    return items;
}

QString counted(const QString &item, int count)
{
    // A single loss shows just the item; a count of 3 is added through LostCount.
    return count > 1 ? latin1(PCFText::LostCount).arg(item).arg(count) : item;
}

} // namespace

PCFConversionLoss::PCFConversionLoss(const QString &systemName)
    : m_system(systemName)
{}

void PCFConversionLoss::dropFunction(const QString &list, const QString &name)
{
    m_functions.add(list, name);
}

void PCFConversionLoss::dropParameter(const QString &owner, const QString &name)
{
    m_parameters.add(owner, name);
}

QString PCFConversionLoss::text(const QString &subject) const
{
    QStringList sections;
    if (!m_functions.isEmpty()) {
        QStringList items;
        for (const PCFLossCounts::Item &item : sorted(m_functions))
            items << counted(latin1(PCFText::LostFunction).arg(item.first.first, item.first.second),
                             item.second);
        sections << latin1(PCFText::LostFunctions).arg(functionCount()).arg(items.join(", "));
    }
    if (!m_parameters.isEmpty()) {
        QStringList items;
        for (const PCFLossCounts::Item &item : sorted(m_parameters)) {
            const Key &key = item.first;
            // An empty owner is the system itself, worded through LostSystemParameter.
            const QString text = key.first.isEmpty()
                                     ? latin1(PCFText::LostSystemParameter).arg(key.second)
                                     : latin1(PCFText::LostParameter).arg(key.second, key.first);
            items << counted(text, item.second);
        }
        sections << latin1(PCFText::LostParameters).arg(parameterCount()).arg(items.join(", "));
    }
    return latin1(PCFText::ConversionLoss).arg(subject, m_system, sections.join("; "));
}

QStringList conversionReportLines(const PCFConversionReport &report, const QString &subject)
{
    QStringList lines;
    for (const PCFConversionLoss &loss : report) {
        // Systems that lost nothing give no line.
        if (!loss.isEmpty())
            lines << loss.text(subject);
    }
    return lines;
}
