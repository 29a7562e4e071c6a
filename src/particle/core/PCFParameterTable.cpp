/*
 * Builds a table of particle functions and their parameters from tab-separated rows. Each
 * parameter carries its type and a default text that valueText normalizes and a probe DMXAttribute
 * must parse. Functions sit in m_functions in first-seen order and are found through m_index by
 * list and name. Base rows may create functions, each starting with a string functionName
 * parameter. Candidate rows may only add parameters to functions already present, so base data
 * must be added before candidate data.
 */
#include "PCFParameterTable.h"

#include "DMXAttribute.h"
#include "PCFDataFile.h"
#include "PCFErrors.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace {

// The five columns each row must carry, in order; a shorter row is refused.
const QStringList headerColumns{"function_name", "function_kind", "parameter_name", "dmx_type",
                                "default_text"};
const QString functionNameAttribute = QStringLiteral("functionName");
const QString operatorPrefix = QStringLiteral("operator ");

QString message(const char *text)
{
    return QString::fromLatin1(text);
}

QString key(const QString &list, const QString &name)
{
    // Example: "operators" and "Spin" give "operators\nSpin". The newline keeps list and name
    // apart as long as neither contains one.
    return list + QLatin1Char('\n') + name;
}

bool floatComponents(uint type)
{
    // Float-based types: float, time, and every type code from ATTRIBUTE_VECTOR2 through
    // ATTRIBUTE_MATRIX inclusive; valueText strips float suffixes only for these.
    return type == ATTRIBUTE_FLOAT || type == ATTRIBUTE_TIME ||
           (type >= ATTRIBUTE_VECTOR2 && type <= ATTRIBUTE_MATRIX);
}

// True when the text parses as a value of the type.
bool parses(uint type, const QString &text)
{
    // The probe is first given a fresh value of the type, so the text is parsed as that type; a
    // null string from setValueFromString means it parsed.
    std::unique_ptr<DMXAttribute> probe(new DMXAttribute);
    return probe->setValue(type, newDmxAttributeValue(type)) &&
           probe->setValueFromString(text).isNull();
}

} // namespace

QString PCFParameterTable::listOfKind(const QString &kind)
{
    // An unknown kind gives a null QString, which callers test with isNull.
    static const QHash<QString, QString> lists{
        {"renderer", "renderers"}, {"operator", "operators"}, {"initializer", "initializers"},
        {"emitter", "emitters"},   {"force", "forces"},       {"constraint", "constraints"},
    };
    return lists.value(kind);
}

uint PCFParameterTable::typeOf(const QString &declared)
{
    static const QHash<QString, uint> types{
        {"int", ATTRIBUTE_INTEGER},    {"float", ATTRIBUTE_FLOAT},
        {"bool", ATTRIBUTE_BOOLEAN},   {"string", ATTRIBUTE_STRING},
        {"Color", ATTRIBUTE_COLOR},    {"Vector2D", ATTRIBUTE_VECTOR2},
        {"Vector", ATTRIBUTE_VECTOR3}, {"Vector4D", ATTRIBUTE_VECTOR4},
        {"QAngle", ATTRIBUTE_QANGLE},  {"Quaternion", ATTRIBUTE_QUATERNION},
        {"VMatrix", ATTRIBUTE_MATRIX}, {"DmeTime_t", ATTRIBUTE_TIME},
    };
    // Names match case-sensitively: "vector" gives ATTRIBUTE_UNKNOWN, and so does any name not
    // listed.
    return types.value(declared, ATTRIBUTE_UNKNOWN);
}

QString PCFParameterTable::valueText(uint type, const QString &declared)
{
    if (type == ATTRIBUTE_INTEGER) {
        // The engine reads an int declared as "1.0" as 1; any other fraction
        // stays and is refused.
        const int dot = declared.indexOf(QLatin1Char('.'));
        // Examples: "1.00" has dot 1 and zeros 2, which equals 4 - 1 - 1, so it gives "1"; "10.0"
        // gives "10"; "1.05" stays as is. "5" has no dot and ".0" has its dot at 0, so both fail
        // dot > 0 and stay unchanged.
        const int zeros = QStringView(declared).mid(dot + 1).count(QLatin1Char('0'));
        return dot > 0 && zeros == declared.size() - dot - 1 ? declared.left(dot) : declared;
    }
    if (!floatComponents(type))
        return declared;
    // Example: "1.0f  2 3.5F" gives "1.0 2 3.5". Skipping empty parts folds repeated spaces into
    // one, and a lone "f" is kept because its size is 1.
    QStringList parts = declared.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (part.size() > 1 && (part.endsWith(QLatin1Char('f')) || part.endsWith(QLatin1Char('F'))))
            part.chop(1);
    }
    return parts.join(QLatin1Char(' '));
}

const PCFParameterTable::Function *PCFParameterTable::function(const QString &list,
                                                               const QString &name) const
{
    const int position = m_index.value(key(list, name), -1);
    // The pointer is valid only until the next row appends a function, since the vector may
    // reallocate.
    return position < 0 ? nullptr : &m_functions[position];
}

int PCFParameterTable::rowCount() const
{
    int rows = 0;
    // Every parameter counts, the functionName row of each function included.
    for (const Function &function : m_functions)
        rows += function.parameters.size();
    return rows;
}

bool PCFParameterTable::load(const QString &path, bool candidates, QString *error)
{
    QByteArray text;
    return PCFDataFile::readAll(path, &text, error) &&
           add(text, QFileInfo(path).fileName(), candidates, error);
}

bool PCFParameterTable::add(const QByteArray &text, const QString &source, bool candidates,
                            QString *error)
{
    return PCFDataFile::forEachRow(
        text, source, headerColumns,
        [&](const QStringList &columns, const QString &where) {
            return addRow(columns, where, candidates, error);
        },
        error);
}

bool PCFParameterTable::addRow(const QStringList &columns, const QString &where, bool candidate,
                               QString *error)
{
    if (columns.size() < headerColumns.size()) {
        *error = message(PCFError::TemplateDataColumns).arg(where);
        return false;
    }
    const QString &functionName = columns[0];
    const QString list = listOfKind(columns[1]);
    if (list.isNull()) {
        *error = message(PCFError::TemplateDataKind).arg(columns[1], where);
        return false;
    }
    Parameter parameter;
    parameter.name = columns[2];
    parameter.type = typeOf(columns[3]);
    if (parameter.type == ATTRIBUTE_UNKNOWN) {
        *error = message(PCFError::TemplateDataType).arg(columns[3], where);
        return false;
    }
    // The parse check is made on the normalized text, though the error quotes the column as
    // written.
    parameter.value = valueText(parameter.type, columns[4]);
    if (!parses(parameter.type, parameter.value)) {
        *error = message(PCFError::TemplateDataValue).arg(columns[4], where);
        return false;
    }

    const QString functionKey = key(list, functionName);
    int position = m_index.value(functionKey, -1);
    if (position < 0) {
        // A candidate row cannot introduce a function, whether or not its first parameter would
        // qualify.
        if (candidate) {
            *error = message(PCFError::TemplateDataFunction).arg(functionName, where);
            return false;
        }
        // Every function element starts with its name; the template is built
        // from the rows as they stand.
        if (parameter.name != functionNameAttribute || parameter.type != ATTRIBUTE_STRING) {
            *error = message(PCFError::TemplateDataFirst).arg(functionName, where);
            return false;
        }
        position = m_functions.size();
        // The new function's position is its index in m_functions, so the index entry stays valid
        // as more functions are appended.
        m_functions.append(Function{list, functionName, {}});
        m_index.insert(functionKey, position);
    }
    QVector<Parameter> &parameters = m_functions[position].parameters;
    // A second row with the same parameter name is refused even if its type differs.
    for (const Parameter &existing : std::as_const(parameters)) {
        if (existing.name == parameter.name) {
            *error = message(PCFError::TemplateDataTwice).arg(parameter.name, where);
            return false;
        }
    }
    int at = parameters.size();
    if (candidate) {
        // Example: with [functionName, a, operator x, operator y], at starts at 4 and stops at 2,
        // so the new parameter goes before the operator ones. at > 1 keeps slot 0 for
        // functionName; base rows always append at the end.
        while (at > 1 && parameters[at - 1].name.startsWith(operatorPrefix))
            --at;
    }
    parameters.insert(at, parameter);
    return true;
}
