// Edits through the tables: choosing cells, editing them in place, the add
// rows, the type menus and the tables' context menus. Every table follows the
// same rules; what differs is which document sequence and fields a row and
// column stand for.
#include "VFGD.h"

#include "CFileFGD.h"
#include "FGDEditorRules.h"
#include "FGDText.h"
#include "VFGDCellDelegate.h"
#include "VFGDTableWidget.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace FGDEditor;

// Finds the table a cell belongs to by comparing the cell's widget with each registered table
// widget. A null cell, or a cell of any other widget, gives TableCount, which callers treat as "no
// table".
VFGD::Table VFGD::tableOf(const QTableWidgetItem *cell) const
{
    const QTableWidget *widget = cell ? cell->tableWidget() : nullptr;
    for (int table = 0; table < TableCount; ++table) {
        if (widget && m_tables[table] == widget)
            return Table(table);
    }
    return TableCount;
}

// Counts the document elements a table's rows stand for, so rows from this count on are the add
// row. Without a document it is zero. The choice table counts the selected keyvalue's choices. The
// flag table always has FlagCount rows once a class is shown. The other tables give zero when no
// class is shown.
int VFGD::elementCount(Table table) const
{
    if (!m_document)
        return 0;
    const FGDEntityClass *entityClass = shownClass();
    if (table == EntityTable)
        return m_document->classes.size();
    if (table == ChoiceTable) {
        const FGDKeyvalue *keyvalue = selectedKeyvalue();
        return keyvalue ? keyvalue->choices.size() : 0;
    }
    if (!entityClass)
        return 0;
    switch (table) {
    case KeyvalueTable:
        return entityClass->keyvalues.size();
    case InputTable:
        return entityClass->inputs.size();
    case OutputTable:
        return entityClass->outputs.size();
    case FlagTable:
        return FGDEntityClass::FlagCount;
    case LineTable:
        return entityClass->lines.size();
    case CylinderTable:
        return entityClass->cylinders.size();
    default:
        return 0;
    }
}

// Expects a row inside elementCount(table): it checks neither for a shown class nor for a selected
// keyvalue, because that count is zero when either is missing. Flags are a fixed set, so nothing
// is removed for them.
void VFGD::removeElement(Table table, int row)
{
    FGDEntityClass *entityClass = shownClass();
    switch (table) {
    case EntityTable:
        m_document->classes.remove(row);
        break;
    case KeyvalueTable:
        entityClass->keyvalues.remove(row);
        break;
    case InputTable:
        entityClass->inputs.remove(row);
        break;
    case OutputTable:
        entityClass->outputs.remove(row);
        break;
    case ChoiceTable:
        selectedKeyvalue()->choices.remove(row);
        break;
    case LineTable:
        entityClass->lines.remove(row);
        break;
    case CylinderTable:
        entityClass->cylinders.remove(row);
        break;
    case FlagTable:
    case TableCount:
        break;
    }
}

// Gives the byte field that a column of an element row edits. It gives null for columns that are
// not plain text, such as the type column or the colour column. The row must be inside
// elementCount. For example, keyvalue column 3 maps to defaultValue, input and output column 2 map
// to description, and a column past the listed fields gives null.
QByteArray *VFGD::textField(Table table, int row, int column) const
{
    FGDEntityClass *entityClass = shownClass();
    auto pick = [column](std::initializer_list<QByteArray *> fields) -> QByteArray * {
        return rowInside(column, int(fields.size())) ? fields.begin()[column] : nullptr;
    };
    switch (table) {
    case EntityTable:
        return pick({&m_document->classes[row].classname});
    case KeyvalueTable: {
        FGDKeyvalue &k = entityClass->keyvalues[row];
        return pick({&k.name, nullptr, &k.displayName, &k.defaultValue, &k.description});
    }
    case InputTable:
    case OutputTable: {
        FGDInputOutput &io =
            (table == InputTable ? entityClass->inputs : entityClass->outputs)[row];
        return pick({&io.name, nullptr, &io.description});
    }
    case ChoiceTable: {
        FGDChoice &choice = selectedKeyvalue()->choices[row];
        // Column 0 is the value; every other column of a choice row writes the text.
        return column == 0 ? &choice.value : &choice.text;
    }
    case FlagTable:
        return pick({nullptr, &entityClass->flagTexts[row]});
    case LineTable: {
        FGDLine &line = entityClass->lines[row];
        return pick({nullptr, &line.source, &line.target});
    }
    case CylinderTable: {
        FGDCylinder &y = entityClass->cylinders[row];
        return pick({nullptr, &y.source, &y.target, &y.value3, &y.value4, &y.value5, &y.value6});
    }
    case TableCount:
        break;
    }
    return nullptr;
}

// Only lines and cylinders carry a colour. cellChanged asks for it for column 0 only.
QColor *VFGD::colorField(Table table, int row) const
{
    FGDEntityClass *entityClass = shownClass();
    if (table == LineTable)
        return &entityClass->lines[row].color;
    if (table == CylinderTable)
        return &entityClass->cylinders[row].color;
    return nullptr;
}

// For tables with a type column, a click on the add row or in the type column never becomes the
// current cell. The type click opens the type menu instead. The other tables remember any clicked
// cell.
void VFGD::cellClicked(Table table, QTableWidgetItem *cell)
{
    if (!cell)
        return;
    if (hasTypeColumn(table)) {
        // The add row holds no cells; rows past the elements are not chosen.
        if (!rowInside(cell->row(), elementCount(table)))
            return;
        if (cell->column() == TypeColumn) {
            popupTypeMenu(table);
            return;
        }
    }
    // The current cell drives what the panel shows: a new class reloads the right panel, and a new
    // keyvalue reloads its choices.
    m_current[table] = cell;
    if (table == EntityTable)
        showEntity();
    else if (table == KeyvalueTable)
        showChoices();
}

// The entity table offers class types. The other tables offer parameter types, enabled per call
// because keyvalues and inputs/outputs allow different sets. The chosen action is applied later by
// fgdParameterTypeChanged, using the table's current row.
void VFGD::popupTypeMenu(Table table)
{
    if (table == EntityTable) {
        m_entityTypeMenu->popup(QCursor::pos());
        return;
    }
    for (int type = 0; type < m_parameterTypeActions.size(); ++type)
        m_parameterTypeActions.at(type)->setEnabled(
            parameterTypeOffered(type, table == KeyvalueTable));
    m_parameterTypeMenu->popup(QCursor::pos());
}

// Opens the in-place editor where the table allows editing. The entity table allows only the
// classname column of element rows, and the parameter tables allow element rows outside the type
// column. Choices need an element row. Flags, lines and cylinders allow any cell.
void VFGD::cellDoubleClicked(Table table, QTableWidgetItem *cell)
{
    if (!cell)
        return;
    const bool inside = rowInside(cell->row(), elementCount(table));
    bool acts = true;
    switch (table) {
    case EntityTable:
        acts = inside && cell->column() == 0;
        break;
    case KeyvalueTable:
    case InputTable:
    case OutputTable:
        // The type changes through its menu only.
        acts = inside && cell->column() != TypeColumn;
        break;
    case ChoiceTable:
        acts = inside;
        break;
    default:
        break;
    }
    if (!acts)
        return;
    // Becoming current first lets cellChanged accept what the editor writes back.
    m_current[table] = cell;
    m_tables[table]->editItem(cell);
}

bool VFGD::hasTypeColumn(Table table)
{
    return table == EntityTable || table == KeyvalueTable || table == InputTable ||
           table == OutputTable;
}

// Writes an accepted cell edit into the document. Rows past the elements and columns without a
// field are dropped.
void VFGD::cellChanged(Table table, QTableWidgetItem *cell)
{
    // Only the cell the user chose or an editor is writing back, however its
    // edit ended: cells built or refilled are no edits.
    if (!cell ||
        (cell != m_current[table] && !m_cellDelegates[table]->isCommitting(
                                         m_tables[table]->model(), cell->row(), cell->column())))
        return;
    const int row = cell->row();
    const int column = cell->column();
    if (!rowInside(row, elementCount(table)))
        return;
    if (column == 0) {
        // Column 0 of lines and cylinders is a colour: the text is parsed with the stored colour
        // passed along.
        if (QColor *color = colorField(table, row)) {
            *color = readColorText(cell->text(), *color);
            // Lines show the colour as stored; cylinders keep what was typed.
            if (table == LineTable) {
                // The blocker keeps the rewritten text from coming back through itemChanged as a
                // new edit.
                const QSignalBlocker blocker(m_lineTable);
                cell->setText(colorText(*color));
            }
            return;
        }
    }
    if (QByteArray *field = textField(table, row, column))
        *field = bytesOf(cell->text());
}

// Runs after the new element is appended, so the count already includes it. For example, with 3
// keyvalues before, the count is 4. setRowCount(3) drops the old add row 3, and setRowCount(5)
// makes rows 3 and 4. Row 3 is then filled with the new element, and row 4 becomes the add row.
void VFGD::rowAppended(Table table)
{
    // The old add row goes (Qt releases its button once the click is over),
    // the new element takes its place and a new add row follows.
    QTableWidget *widget = m_tables[table];
    const int count = elementCount(table);
    // setRowCount(count - 1) deletes the old add row's cells, so a current cell there must be
    // forgotten first.
    if (m_current[table] && m_current[table]->row() >= count - 1)
        m_current[table] = nullptr;
    // Filling rows sets cell texts; blocking signals keeps them from being read as edits.
    const QSignalBlocker blocker(widget);
    widget->setRowCount(count - 1);
    widget->setRowCount(count + 1);
    fillRow(table, count - 1);
    appendAddRow(table);
    widget->scrollToBottom();
}

// Remembers the cell under the point even when no menu shows, possibly null for empty space. The
// delete and flag actions then act on that cell rather than the current one.
void VFGD::tableContextMenu(Table table, const QPoint &point, QMenu *menu)
{
    QTableWidgetItem *cell = m_tables[table]->itemAt(point);
    m_contextCell = cell;
    bool shows = true;
    // The entity table shows the menu only on the classname column, and parameter tables not on
    // the type column; the other tables show it anywhere.
    if (table == EntityTable)
        shows = cell && cell->column() == 0;
    else if (table == KeyvalueTable || table == InputTable || table == OutputTable)
        shows = cell && cell->column() != TypeColumn;
    if (shows)
        menu->popup(QCursor::pos());
}

// Deletes the element under the last context menu and its row.
void VFGD::fgdContextDeleteTable()
{
    // The remembered cell is taken and cleared at once, so it is never reused after its row is
    // removed.
    QTableWidgetItem *cell = m_contextCell;
    m_contextCell = nullptr;
    const Table table = tableOf(cell);
    if (table == TableCount || table == FlagTable)
        return;
    const int row = cell->row();
    // The add row, or a row past the elements, deletes nothing.
    if (!rowInside(row, elementCount(table)))
        return;
    removeElement(table, row);
    // The current cell is forgotten before removeRow deletes it, so it never points at a freed
    // cell.
    if (m_current[table] && m_current[table]->row() == row)
        m_current[table] = nullptr;
    m_tables[table]->removeRow(row);
    // The entity and keyvalue tables decide what the panel shows, so a replacement current row is
    // picked and the panel is refreshed; for the others, the current cell simply stays empty.
    if (table == EntityTable || table == KeyvalueTable) {
        // The row below moves up into the current place, or the one above.
        const int next = rowAfterDelete(row, elementCount(table));
        m_current[table] = next >= 0 ? m_tables[table]->item(next, 0) : nullptr;
        if (table == EntityTable)
            showEntity();
        else
            showChoices();
    }
}

// Flips one boolean of the keyvalue under the last context menu; the member pointer lets readonly
// and sphereRadius share this path. It does nothing unless that cell is in the keyvalue table and
// its row is still one of the shown class's keyvalues. Column 0's icon is then redrawn to match.
void VFGD::toggleKeyvalueFlag(bool FGDKeyvalue::*flag)
{
    FGDEntityClass *entityClass = shownClass();
    if (tableOf(m_contextCell) != KeyvalueTable || !entityClass ||
        !rowInside(m_contextCell->row(), entityClass->keyvalues.size()))
        return;
    const int row = m_contextCell->row();
    FGDKeyvalue &keyvalue = entityClass->keyvalues[row];
    keyvalue.*flag = !(keyvalue.*flag);
    showKeyvalueIcon(m_keyvalueTable->item(row, 0));
}

void VFGD::fgdContextReadonly()
{
    toggleKeyvalueFlag(&FGDKeyvalue::readonly);
}

void VFGD::fgdContextSphere()
{
    toggleKeyvalueFlag(&FGDKeyvalue::sphereRadius);
}

// Applies a chosen parameter type to the current row of whichever detail tab is visible, not of
// the table that opened the menu. The type text is updated with signals blocked, so it is not
// taken for an edit.
void VFGD::fgdParameterTypeChanged()
{
    QWidget *page = m_detailTabs->currentWidget();
    const Table table = page == m_keyvalueTable ? KeyvalueTable
                        : page == m_inputTable  ? InputTable
                        : page == m_outputTable ? OutputTable
                                                : TableCount;
    if (table == TableCount)
        return;
    const int row = m_tables[table]->currentRow();
    // The sending action's position in the list is the type number, as the list is indexed by
    // type.
    const int type = m_parameterTypeActions.indexOf(qobject_cast<QAction *>(sender()));
    // The menu's restrictions hold however the action was triggered.
    if (!rowInside(row, elementCount(table)) || !parameterTypeOffered(type, table == KeyvalueTable))
        return;
    FGDEntityClass *entityClass = shownClass();
    if (table == KeyvalueTable)
        entityClass->keyvalues[row].type = type;
    else
        (table == InputTable ? entityClass->inputs : entityClass->outputs)[row].type = type;
    if (QTableWidgetItem *typeCell = m_tables[table]->item(row, TypeColumn)) {
        const QSignalBlocker blocker(m_tables[table]);
        typeCell->setText(FGD::parameterTypeName(type));
    }
    // A keyvalue keeps its choices whatever its type; they show for "choices".
    if (table == KeyvalueTable && m_current[KeyvalueTable] &&
        m_current[KeyvalueTable]->row() == row)
        showChoices();
}

// Each table's slots, in the shared rules above.
void VFGD::fgdKeyvalueItemChanged(QTableWidgetItem *cell)
{
    cellChanged(KeyvalueTable, cell);
}
void VFGD::fgdKeyvalueItemClicked(QTableWidgetItem *cell)
{
    cellClicked(KeyvalueTable, cell);
}
void VFGD::fgdKeyvalueItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(KeyvalueTable, cell);
}
void VFGD::fgdKeyvalueContextMenuRequested(const QPoint &point)
{
    // Keyvalues get their own menu, which also offers readonly and sphere; the other tables share
    // the general table menu.
    tableContextMenu(KeyvalueTable, point, m_keyvalueContextMenu);
}
void VFGD::fgdInputItemChanged(QTableWidgetItem *cell)
{
    cellChanged(InputTable, cell);
}
void VFGD::fgdInputItemClicked(QTableWidgetItem *cell)
{
    cellClicked(InputTable, cell);
}
void VFGD::fgdInputItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(InputTable, cell);
}
void VFGD::fgdInputContextMenuRequested(const QPoint &point)
{
    tableContextMenu(InputTable, point, m_tableContextMenu);
}
void VFGD::fgdOutputItemChanged(QTableWidgetItem *cell)
{
    cellChanged(OutputTable, cell);
}
void VFGD::fgdOutputItemClicked(QTableWidgetItem *cell)
{
    cellClicked(OutputTable, cell);
}
void VFGD::fgdOutputItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(OutputTable, cell);
}
void VFGD::fgdOutputContextMenuRequested(const QPoint &point)
{
    tableContextMenu(OutputTable, point, m_tableContextMenu);
}
void VFGD::fgdChoicesItemChanged(QTableWidgetItem *cell)
{
    cellChanged(ChoiceTable, cell);
}
void VFGD::fgdChoicesItemClicked(QTableWidgetItem *cell)
{
    cellClicked(ChoiceTable, cell);
}
void VFGD::fgdChoicesItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(ChoiceTable, cell);
}
void VFGD::fgdChoicesContextMenuRequested(const QPoint &point)
{
    tableContextMenu(ChoiceTable, point, m_tableContextMenu);
}
void VFGD::fgdFlagItemChanged(QTableWidgetItem *cell)
{
    cellChanged(FlagTable, cell);
}
void VFGD::fgdFlagItemClicked(QTableWidgetItem *cell)
{
    cellClicked(FlagTable, cell);
}
void VFGD::fgdFlagItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(FlagTable, cell);
}
void VFGD::fgdLineItemChanged(QTableWidgetItem *cell)
{
    cellChanged(LineTable, cell);
}
void VFGD::fgdLineItemClicked(QTableWidgetItem *cell)
{
    cellClicked(LineTable, cell);
}
void VFGD::fgdLineItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(LineTable, cell);
}
void VFGD::fgdLineContextMenuRequested(const QPoint &point)
{
    tableContextMenu(LineTable, point, m_tableContextMenu);
}
void VFGD::fgdCylinderItemChanged(QTableWidgetItem *cell)
{
    cellChanged(CylinderTable, cell);
}
void VFGD::fgdCylinderItemClicked(QTableWidgetItem *cell)
{
    cellClicked(CylinderTable, cell);
}
void VFGD::fgdCylinderItemDoubleClicked(QTableWidgetItem *cell)
{
    cellDoubleClicked(CylinderTable, cell);
}
void VFGD::fgdCylinderContextMenuRequested(const QPoint &point)
{
    tableContextMenu(CylinderTable, point, m_tableContextMenu);
}

// Each add slot appends a default element to the sequence shown, then rebuilds the table's tail.
// Nothing happens when no class is shown.
void VFGD::fgdAddKeyvalue()
{
    if (FGDEntityClass *entityClass = shownClass()) {
        entityClass->keyvalues.append(FGDKeyvalue());
        rowAppended(KeyvalueTable);
    }
}

void VFGD::fgdAddInput()
{
    if (FGDEntityClass *entityClass = shownClass()) {
        entityClass->inputs.append(FGDInputOutput());
        rowAppended(InputTable);
    }
}

void VFGD::fgdAddOutput()
{
    if (FGDEntityClass *entityClass = shownClass()) {
        entityClass->outputs.append(FGDInputOutput());
        rowAppended(OutputTable);
    }
}

void VFGD::fgdAddChoices()
{
    // Choices belong to the selected keyvalue, so a selected keyvalue, not a shown class, is
    // required.
    if (FGDKeyvalue *keyvalue = selectedKeyvalue()) {
        keyvalue->choices.append(FGDChoice());
        rowAppended(ChoiceTable);
    }
}

void VFGD::fgdAddLine()
{
    if (FGDEntityClass *entityClass = shownClass()) {
        entityClass->lines.append(FGDLine());
        rowAppended(LineTable);
    }
}

void VFGD::fgdAddCylinder()
{
    if (FGDEntityClass *entityClass = shownClass()) {
        entityClass->cylinders.append(FGDCylinder());
        rowAppended(CylinderTable);
    }
}
