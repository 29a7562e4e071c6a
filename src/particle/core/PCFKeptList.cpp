/*
 * Reads tab-separated kept-list rows into a two-level map: list name, then case-folded function
 * name, then Function. load reads a whole file and passes its text to add, which has PCFDataFile
 * call addRow once per row. Several rows naming one function share a single Function that collects
 * their parameters. foldedFunction then answers look-ups for names that are already folded.
 */
#include "PCFKeptList.h"

#include "DMXTypes.h"
#include "PCFDataFile.h"
#include "PCFErrors.h"
#include "PCFParameterTable.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The columns each row must carry, in this order; addRow refuses a row with fewer of them.
const QStringList headerColumns{"function_kind", "function_name", "parameter_name", "dmx_type"};

} // namespace

bool PCFKeptList::load(const QString &path, QString *error)
{
    QByteArray text;
    // The short-circuit runs add only once the whole file has been read, and messages name the
    // file by its name alone, not its full path.
    return PCFDataFile::readAll(path, &text, error) && add(text, QFileInfo(path).fileName(), error);
}

bool PCFKeptList::add(const QByteArray &text, const QString &source, QString *error)
{
    return PCFDataFile::forEachRow(
        text, source, headerColumns,
        [&](const QStringList &columns, const QString &where) {
            return addRow(columns, where, error);
        },
        error);
}

bool PCFKeptList::addRow(const QStringList &columns, const QString &where, QString *error)
{
    // Columns past the fourth are ignored.
    if (columns.size() < headerColumns.size()) {
        *error = QString::fromLatin1(PCFError::TemplateDataColumns).arg(where);
        return false;
    }
    const QString list = PCFParameterTable::listOfKind(columns[0]);
    if (list.isNull()) {
        *error = QString::fromLatin1(PCFError::TemplateDataKind).arg(columns[0], where);
        return false;
    }
    Functions &functions = m_functions[list];
    // emplace leaves an existing entry as it is and reports whether it inserted, so rows for
    // "Spin" and "spin" share one Function and count once in m_functionCount.
    const auto inserted = functions.emplace(columns[1].toCaseFolded(), Function());
    m_functionCount += inserted.second ? 1 : 0;
    Function &function = inserted.first->second;
    const QString &parameter = columns[2];
    // An empty parameter name marks the whole function as kept, and the type column of that row is
    // not checked.
    if (parameter.isEmpty()) {
        function.whole = true;
    } else {
        const uint type = PCFParameterTable::typeOf(columns[3]);
        if (type == ATTRIBUTE_UNKNOWN) {
            *error = QString::fromLatin1(PCFError::TemplateDataType).arg(columns[3], where);
            return false;
        }
        // Inserting into a set, a repeated name and type pair adds nothing, though the row still
        // counts in m_rows.
        function.parameters.insert(qMakePair(parameter, type));
    }
    ++m_rows;
    return true;
}

const PCFKeptList::Function *PCFKeptList::foldedFunction(const QString &list,
                                                         const QString &foldedName) const
{
    const auto functions = m_functions.find(list);
    if (functions == m_functions.end())
        return nullptr;
    // The name must already be case-folded here; a name in another case finds nothing.
    const auto found = functions->second.find(foldedName);
    return found == functions->second.end() ? nullptr : &found->second;
}
