/*
 * Builds and keeps the editor's tree rows for a particle document. fill() walks the root's
 * attributes, and each row adds rows below it: for its element's attributes, or for its array's
 * items through wrapper attributes that the item rows own. A shared set of listed elements and a
 * running row count limit how often an element met again is expanded. The lookups walk every row
 * in tree order to find those tied to an attribute, a value or a set of elements, and
 * destroyRows() removes rows and renumbers the array items that remain.
 */
#include "VParticleTreeRows.h"

#include "CFilePCF.h"
#include "PCFEditing.h"
#include "VParticleTreeWidgetItem.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

VParticleTreeRows::VParticleTreeRows(QTreeWidget *tree)
    : m_tree(tree)
{}

// Starts from an empty tree, listed set and row count on each call; a null document or root leaves
// the tree empty. The root is listed first, so a reference back to it is expanded only within the
// repeat budget.
void VParticleTreeRows::fill(const CFilePCF *document)
{
    m_tree->clear();
    m_listed.clear();
    m_rowCount = 0;
    const DMXElement *root = document ? document->root() : nullptr;
    if (!root)
        return;
    m_listed.insert(root);
    for (DMXAttribute *attribute : root->attributes) {
        if (attribute)
            addAttributeRow(nullptr, attribute, false);
    }
    // Only the top-level rows open; deeper rows stay collapsed.
    m_tree->expandToDepth(0);
}

// owns is true only for item wrappers made by addItemRow. The count rises before the children are
// built, so each budget check sees every row made so far.
VParticleTreeWidgetItem *VParticleTreeRows::addAttributeRow(QTreeWidgetItem *parent,
                                                            DMXAttribute *attribute, bool owns)
{
    // A top-level row is built with everything below it before it joins the
    // tree, which spares the view one update per row.
    auto *row = new VParticleTreeWidgetItem(parent, attribute);
    ++m_rowCount;
    row->showAll();
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->ownsAttribute = owns;
    addChildRows(row);
    if (!parent)
        m_tree->addTopLevelItem(row);
    return row;
}

void VParticleTreeRows::addChildRows(VParticleTreeWidgetItem *row)
{
    DMXAttribute *attribute = row->attribute;
    if (!attribute)
        return;
    if (DMXElement *element = attribute->element()) {
        if (!expandable(row))
            return;
        // Recorded as listed before its children are built, so deeper references to the same
        // element count as repeats.
        row->expanded = true;
        m_listed.insert(element);
        for (DMXAttribute *child : std::as_const(element->attributes)) {
            if (child)
                addAttributeRow(row, child, false);
        }
    } else if (DMX::isArray(attribute->type())) {
        addArrayItemRows(row, attribute);
    }
}

// Refuses an element already on the row's own path, which stops cycles, and a row with MaxDepth
// element rows above it. Otherwise a first occurrence is always expanded, and an element listed
// before only while fewer than RepeatBudget rows exist. Example: a row for element A under another
// row for A returns false on the loop's first match.
bool VParticleTreeRows::expandable(const VParticleTreeWidgetItem *row) const
{
    const DMXElement *element = row->element();
    int depth = 0;
    for (const VParticleTreeWidgetItem *above = row->parentRow(); above;
         above = above->parentRow()) {
        if (above->element() == element)
            return false;
        if (above->element() && ++depth >= MaxDepth)
            return false;
    }
    return !m_listed.contains(element) || m_rowCount < RepeatBudget;
}

void VParticleTreeRows::addArrayItemRows(VParticleTreeWidgetItem *row, DMXAttribute *array)
{
    const int count = array ? array->itemCount() : 0;
    for (int i = 0; i < count; ++i)
        addItemRow(row, i);
}

VParticleTreeWidgetItem *VParticleTreeRows::addItemRow(VParticleTreeWidgetItem *row, int index)
{
    // A wrapper attribute for the item at index; without one, no row is added.
    DMXAttribute *wrapper = PCFEditing::newItemWrapper(row->attribute, index);
    return wrapper ? addAttributeRow(row, wrapper, true) : nullptr;
}

QList<VParticleTreeWidgetItem *> VParticleTreeRows::rows() const
{
    QList<VParticleTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        out.append(static_cast<VParticleTreeWidgetItem *>(*it));
    return out;
}

QList<VParticleTreeWidgetItem *>
VParticleTreeRows::rowsOfAttribute(const DMXAttribute *attribute) const
{
    QList<VParticleTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        auto *row = static_cast<VParticleTreeWidgetItem *>(*it);
        if (row->attribute == attribute)
            out.append(row);
    }
    return out;
}

// A null value matches nothing, so rows without a value are never returned.
QList<VParticleTreeWidgetItem *> VParticleTreeRows::rowsOfValue(const void *value) const
{
    QList<VParticleTreeWidgetItem *> out;
    if (!value)
        return out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        auto *row = static_cast<VParticleTreeWidgetItem *>(*it);
        if (row->attribute && row->attribute->value() == value)
            out.append(row);
    }
    return out;
}

QList<VParticleTreeWidgetItem *>
VParticleTreeRows::rowsOfElements(const QSet<DMXElement *> &elements) const
{
    QList<VParticleTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        auto *row = static_cast<VParticleTreeWidgetItem *>(*it);
        if (row->element() && elements.contains(row->element()))
            out.append(row);
    }
    return out;
}

// Deletes only the topmost doomed rows, since deleting a tree item deletes its children too, and a
// row listed twice is skipped through topSet. Each parent left behind that holds an array then
// shows its value again and renumbers its remaining item rows.
void VParticleTreeRows::destroyRows(const QList<VParticleTreeWidgetItem *> &doomed)
{
    // Decided before anything is deleted: rows inside a doomed row go with it
    // and must not be looked at afterwards.
    const QSet<VParticleTreeWidgetItem *> marked(doomed.cbegin(), doomed.cend());
    QList<VParticleTreeWidgetItem *> tops;
    QSet<VParticleTreeWidgetItem *> topSet;
    QList<VParticleTreeWidgetItem *> parents;
    QSet<VParticleTreeWidgetItem *> parentSet;
    for (VParticleTreeWidgetItem *row : doomed) {
        bool inside = topSet.contains(row);
        for (VParticleTreeWidgetItem *above = row->parentRow(); above && !inside;
             above = above->parentRow())
            inside = marked.contains(above);
        if (inside)
            continue;
        topSet.insert(row);
        tops.append(row);
        VParticleTreeWidgetItem *parent = row->parentRow();
        if (parent && !parentSet.contains(parent)) {
            parentSet.insert(parent);
            parents.append(parent);
        }
    }
    qDeleteAll(tops);
    // The parents of top rows lie outside every doomed row, so they survive.
    for (VParticleTreeWidgetItem *parent : std::as_const(parents)) {
        if (DMX::isArray(parent->attributeType())) {
            parent->showValue();
            relabelItems(parent);
        }
    }
}

// Gives each child of an array row the item name for its current position, so after a deletion the
// labels run on without gaps. Element arrays are left alone, and the wrapped attribute is renamed
// only when the row owns it.
void VParticleTreeRows::relabelItems(VParticleTreeWidgetItem *row)
{
    const DMXAttribute *array = row->attribute;
    if (!array || !DMX::isArray(array->type()) || array->type() == ATTRIBUTE_ELEMENT_ARRAY)
        return;
    for (int i = 0; i < row->childCount(); ++i) {
        auto *item = static_cast<VParticleTreeWidgetItem *>(row->child(i));
        const QString label = PCFEditing::itemName(array, i);
        if (item->ownsAttribute && item->attribute)
            item->attribute->setName(label);
        item->setText(0, label);
    }
}
