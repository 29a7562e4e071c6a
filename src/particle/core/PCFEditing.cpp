/*
 * Editing operations on a particle document: adding systems, function elements, child entries and
 * array items as copies of template elements; renaming; turning values into one-item arrays and
 * back; removing elements; and producing the texts shown for attributes, array items and the
 * string dictionary. Each new element is appended both to an owning element list and, with
 * everything it owns, to the document's flat element list, so both lists stay in step. Removing an
 * element only detaches it. The detached elements are collected in a Removal, and nothing is
 * deleted until that Removal is passed to freeRemoval.
 */
#include "PCFEditing.h"

#include "CFilePCF.h"
#include "DMXAttribute.h"

#include <QHash>
#include <QVector>

namespace {

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

bool isSystem(const DMXElement *element)
{
    // A null element is not a system. The type must equal the system type name exactly.
    return element && element->type == name(PCFEditing::Names::SystemType);
}

// A copy of a template element and what it owns. Plain references inside the
// copied tree are pointed at the copies; plain references that lead out of it
// (into the template document) are dropped, so that nothing of the template
// and no copy owned by nobody ends up in the document.
DMXElement *copyFromTemplate(const DMXElement *source)
{
    // copyOwnedTree fills copies with a map from each template element to its copy. It fills
    // unresolved with the copied attributes that still refer to template elements.
    QHash<const DMXElement *, DMXElement *> copies;
    QList<DMXAttribute *> unresolved;
    DMXElement *top = DMXElement::copyOwnedTree(source, copies, unresolved);
    QSet<DMXAttribute *> dangling;
    // A single reference is moved to the copy of its target, or is marked dangling when the target
    // was not copied. In a list, items are replaced by their copies and items without a copy are
    // removed.
    for (DMXAttribute *attribute : std::as_const(unresolved)) {
        if (attribute->type() == ATTRIBUTE_ELEMENT) {
            DMXElement *copy = copies.value(attribute->element());
            if (copy)
                attribute->setPointer(copy);
            else
                dangling.insert(attribute);
        } else if (DMXElementList *list = attribute->elementList()) {
            // The list is walked backwards so that removeAt does not shift the items still to be
            // visited.
            for (int i = list->size() - 1; i >= 0; --i) {
                DMXElement *copy = copies.value(list->at(i));
                if (copy)
                    (*list)[i] = copy;
                else
                    list->removeAt(i);
            }
        }
    }
    if (!dangling.isEmpty()) {
        // The dangling set does not record which copy holds each attribute, so every copy's
        // attribute list is searched. Each matching attribute is taken out and deleted.
        for (DMXElement *copy : std::as_const(copies)) {
            for (int i = copy->attributes.size() - 1; i >= 0; --i) {
                if (dangling.contains(copy->attributes[i]))
                    delete copy->attributes.takeAt(i);
            }
        }
    }
    return top;
}

// Appends a new element to an owning element list and everything it owns to
// the document's flat list.
void adopt(CFilePCF *document, DMXAttribute *list, DMXElement *element)
{
    // Callers append only to lists that own their values; this is checked by ownsElementList or
    // ownsValue.
    list->elementList()->append(element);
    document->elements += element->ownedTree();
}

bool ownsElementList(const DMXAttribute *attribute)
{
    // The attribute must own its value and hold an element list. A plain list of references fails,
    // as does null.
    return attribute && attribute->ownsValue() && attribute->elementList();
}

bool systemNamed(const CFilePCF *document, const QString &systemName)
{
    // The name comparison is exact and case-sensitive. For example, "Fire" does not clash with an
    // existing system named "fire".
    for (const DMXElement *element : document->elements) {
        if (isSystem(element) && element->name == systemName)
            return true;
    }
    return false;
}

bool partOfDocument(const CFilePCF *document, DMXElement *element)
{
    // The flat list is checked first. Elements reachable from the root but missing from that list
    // are still found by the tree walk below.
    if (document->elements.contains(element))
        return true;
    const DMXElement *root = document->root();
    if (!root)
        return false;
    const DMXReferenceList pairs = root->flattenTree();
    for (const DMXReference &pair : pairs) {
        if (pair.element == element)
            return true;
    }
    return false;
}

// The "DmeParticleChild" entries of the document that link to a removed
// element and are not removed themselves.
QList<DMXElement *> orphanedEntries(const CFilePCF *document, const QSet<DMXElement *> &removed)
{
    // Entries already in the removed set are skipped, as are entries of any other type.
    QList<DMXElement *> out;
    for (DMXElement *entry : document->elements) {
        if (!entry || removed.contains(entry) ||
            entry->type != name(PCFEditing::Names::ChildEntryType))
            continue;
        for (const DMXAttribute *attribute : std::as_const(entry->attributes)) {
            if (attribute && attribute->name() == name(PCFEditing::Names::Child) &&
                removed.contains(attribute->element())) {
                out.append(entry);
                // An entry is listed once, even if it has several matching attributes.
                break;
            }
        }
    }
    return out;
}

} // namespace

bool PCFEditing::isFunctionList(const QString &listName)
{
    // The set is built once, on the first call. The match is exact and case-sensitive.
    static const QStringList lists{
        QStringLiteral("renderers"), QStringLiteral("operators"), QStringLiteral("initializers"),
        QStringLiteral("emitters"),  QStringLiteral("forces"),    QStringLiteral("constraints"),
    };
    return lists.contains(listName);
}

QString PCFEditing::rowName(const DMXAttribute *attribute)
{
    if (!attribute)
        return QString();
    // An attribute that refers to an element is shown by that element's name rather than by its
    // own name.
    if (const DMXElement *element = attribute->element())
        return element->name;
    return attribute->name();
}

QString PCFEditing::rowType(const DMXAttribute *attribute)
{
    return attribute ? DMX::typeName(attribute->type()) : QString();
}

QString PCFEditing::rowValue(const DMXAttribute *attribute)
{
    if (!attribute)
        return QString();
    // For example, an attribute "child" that refers to an element is shown as "child" followed by
    // a space and the element's GUID.
    if (const DMXElement *element = attribute->element())
        return attribute->name() + QLatin1Char(' ') + element->guid.toString();
    return attribute->valueString();
}

QString PCFEditing::itemName(const DMXAttribute *array, int index)
{
    if (const DMXElementList *list = array->elementList()) {
        const DMXElement *item = list->value(index);
        // value() returns null for an index out of range, so a null or missing item gives an empty
        // name.
        return item ? item->type : QString();
    }
    // For example, item 2 of "colors" is named "colors[2]".
    return QStringLiteral("%1[%2]").arg(array->name()).arg(index);
}

DMXAttribute *PCFEditing::newItemWrapper(const DMXAttribute *array, int index)
{
    // The caller receives a new attribute and must delete it, as itemTexts does.
    if (!array || index < 0 || index >= array->itemCount())
        return nullptr;
    void *item = array->elementList() ? static_cast<void *>(array->elementList()->at(index))
                                      : array->valueList()->at(index);
    // A null element item is the null reference, shown as an empty value.
    if (!item && !array->elementList())
        return nullptr;
    return newDmxAttribute(DMX::itemType(array->type()), item, itemName(array, index));
}

DMXElement *PCFEditing::templateElement(const CFilePCF *templateDocument,
                                        const QString &elementName)
{
    if (!templateDocument)
        return nullptr;
    // When several elements share the name, the first is used. When none does, value(0) returns
    // null.
    return templateDocument->elementsNamed(elementName).value(0);
}

QList<DMXElement *> PCFEditing::functionChoices(const CFilePCF *templateDocument,
                                                const QString &listName)
{
    QList<DMXElement *> out;
    // The offered functions are the non-null items of the named list of the template's default
    // system. They belong to the template document and are copied only when added.
    const DMXElement *system = templateElement(templateDocument, name(Names::DefaultSystem));
    const DMXAttribute *list = system ? system->attribute(listName) : nullptr;
    if (list && list->elementList()) {
        for (DMXElement *element : *list->elementList()) {
            if (element)
                out.append(element);
        }
    }
    return out;
}

bool PCFEditing::addAttribute(DMXElement *element, DMXAttribute *attribute)
{
    // A name that is already used on the element is refused. On failure the caller still holds the
    // attribute.
    if (!element || !attribute || element->attribute(attribute->name()))
        return false;
    element->attributes.append(attribute);
    return true;
}

DMXElement *PCFEditing::addParticleSystem(CFilePCF *document, DMXAttribute *systems,
                                          const CFilePCF *templateDocument,
                                          const QString &systemName)
{
    // For example, "  fire " becomes "fire". It is refused if any system in the document is
    // already named "fire".
    const QString trimmed = systemName.trimmed();
    if (!document || !ownsElementList(systems) || trimmed.isEmpty() || !templateDocument ||
        systemNamed(document, trimmed))
        return nullptr;
    const DMXElement *empty = templateElement(templateDocument, name(Names::EmptySystem));
    if (!empty)
        return nullptr;
    DMXElement *copy = copyFromTemplate(empty);
    // The copy gets a new GUID, so it does not repeat the template's.
    copy->renewGuid(true);
    copy->name = trimmed;
    adopt(document, systems, copy);
    return copy;
}

DMXElement *PCFEditing::addFunctionElement(CFilePCF *document, DMXAttribute *list,
                                           const DMXElement *templateFunction)
{
    if (!document || !ownsElementList(list) || !templateFunction)
        return nullptr;
    DMXElement *copy = copyFromTemplate(templateFunction);
    copy->renewGuid(true);
    adopt(document, list, copy);
    return copy;
}

QList<DMXElement *> PCFEditing::childChoices(const CFilePCF *document, const DMXElement *system)
{
    QList<DMXElement *> out;
    if (!document || !system)
        return out;
    for (DMXElement *candidate : document->elements) {
        // A candidate is skipped if it is the system itself, is already its child, or has the
        // system as its child. The out.contains check keeps an element that appears twice in the
        // flat list from being offered twice.
        if (!isSystem(candidate) || candidate == system || system->hasChildSystem(candidate) ||
            candidate->hasChildSystem(system) || out.contains(candidate))
            continue;
        out.append(candidate);
    }
    return out;
}

DMXElement *PCFEditing::addChild(CFilePCF *document, DMXAttribute *children,
                                 const DMXElement *system, DMXElement *child)
{
    // childChoices also rejects a null document, a null system and a null child, because a null
    // candidate is never a system.
    if (!ownsElementList(children) || !childChoices(document, system).contains(child))
        return nullptr;
    // The entry takes the child's name, a "delay" of 0.0 and a reference to the child, in that
    // order.
    auto *entry = new DMXElement;
    entry->type = name(Names::ChildEntryType);
    entry->name = child->name;
    auto *delay = new DMXAttribute;
    delay->setName(name(Names::Delay));
    delay->setValue(ATTRIBUTE_FLOAT, new float(0.0f));
    entry->attributes.append(delay);
    entry->attributes.append(newDmxAttribute(ATTRIBUTE_ELEMENT, child, name(Names::Child)));
    adopt(document, children, entry);
    return entry;
}

void *PCFEditing::addArrayItem(CFilePCF *document, DMXAttribute *array)
{
    if (!document || !array || !array->ownsValue() || !DMX::isArray(array->type()) ||
        !array->value())
        return nullptr;
    // An element array gets a new, empty element. A value array gets the default value for its
    // item type.
    if (array->elementList()) {
        auto *element = new DMXElement;
        adopt(document, array, element);
        return element;
    }
    void *item = newDmxAttributeValue(DMX::itemType(array->type()));
    if (item)
        array->valueList()->append(item);
    return item;
}

bool PCFEditing::renameElement(const CFilePCF *document, DMXElement *element,
                               const QString &newName)
{
    const QString trimmed = newName.trimmed();
    // A system keeps its name only through other means: renaming it to its current name fails,
    // because systemNamed finds the system itself.
    if (!document || !element || trimmed.isEmpty() || systemNamed(document, trimmed))
        return false;
    element->name = trimmed;
    return true;
}

bool PCFEditing::toArray(DMXAttribute *attribute)
{
    // Only scalar types with codes from ATTRIBUTE_INTEGER to ATTRIBUTE_MATRIX are accepted.
    if (!attribute || !attribute->ownsValue() || attribute->type() < ATTRIBUTE_INTEGER ||
        attribute->type() > ATTRIBUTE_MATRIX || !attribute->value())
        return false;
    auto *list = new DMXValueList;
    // The current value is cloned as the single item. For example, a float 0.5 becomes a float
    // array holding 0.5.
    list->append(DMXAttribute::cloneValue(attribute->value(), attribute->type()));
    return attribute->setValue(DMX::arrayType(attribute->type()), list);
}

bool PCFEditing::fromArray(DMXAttribute *attribute, int index)
{
    const DMXValueList *list = attribute ? attribute->valueList() : nullptr;
    if (!list || !attribute->ownsValue())
        return false;
    const uint itemType = DMX::itemType(attribute->type());
    void *value = nullptr;
    // An empty array becomes the item type's default value. Otherwise the item at index is cloned;
    // for example, [1, 2, 3] with index 1 becomes 2. On a non-empty array, an index out of range
    // fails.
    if (list->isEmpty())
        value = newDmxAttributeValue(itemType);
    else if (index >= 0 && index < list->size())
        value = DMXAttribute::cloneValue(list->at(index), itemType);
    if (!value)
        return false;
    return attribute->setValue(itemType, value);
}

QStringList PCFEditing::itemTexts(const DMXAttribute *array)
{
    QStringList out;
    // A null array gives a count of -1, so the loop does not run.
    const int count = array ? array->itemCount() : -1;
    for (int i = 0; i < count; ++i) {
        DMXAttribute *wrapper = newItemWrapper(array, i);
        // A wrapper is null for a null value item, and rowValue(nullptr) gives an empty string.
        out.append(rowValue(wrapper));
        delete wrapper;
    }
    return out;
}

QStringList PCFEditing::dictionaryLines(const CFilePCF *document)
{
    QStringList out;
    if (!document)
        return out;
    // Indexes are right-aligned to the width of the entry count. For example, with 120 strings,
    // entry 7 is shown as "  7 : " followed by the string.
    const int width = QString::number(document->strings.size()).size();
    for (int i = 0; i < document->strings.size(); ++i)
        out.append(QStringLiteral("%1 : %2").arg(i, width).arg(document->strings.at(i)));
    return out;
}

bool PCFEditing::takeElement(CFilePCF *document, DMXElement *element, Removal *removal)
{
    // The root and elements outside the document are refused.
    if (!document || !element || !removal || element == document->root() ||
        !partOfDocument(document, element))
        return false;
    QSet<DMXElement *> removed;
    // removed collects the element and everything removeElement takes with it. Nothing is deleted
    // here.
    if (!document->removeElement(element, false, &removed))
        return false;
    // Only the top of each removed tree is recorded, because freeRemoval deletes tops.
    removal->tops.append(element);
    // A child entry without its system is dropped with it, which may orphan
    // further entries inside what it owned; repeat until nothing links in.
    bool progress = true;
    while (progress) {
        progress = false;
        const QList<DMXElement *> entries = orphanedEntries(document, removed);
        for (DMXElement *entry : entries) {
            // The root cannot go, whatever its type; its link is dropped below.
            if (!removed.contains(entry) && document->removeElement(entry, false, &removed)) {
                removal->tops.append(entry);
                progress = true;
            }
        }
    }
    // References from elements that remain to any removed element are dropped once, after every
    // removal is done.
    document->dropReferencesTo(removed);
    removal->removed.unite(removed);
    return true;
}

void PCFEditing::freeRemoval(Removal *removal)
{
    if (!removal)
        return;
    // Only the tops are deleted. Clearing both lists keeps a second call from deleting them again.
    qDeleteAll(removal->tops);
    removal->tops.clear();
    removal->removed.clear();
}

bool PCFEditing::takeAttribute(DMXElement *element, DMXAttribute *attribute)
{
    if (!element || !attribute)
        return false;
    const int index = element->attributes.indexOf(attribute);
    if (index < 0)
        return false;
    // The attribute is only taken out of the list, not deleted; the caller holds it afterwards.
    element->attributes.removeAt(index);
    return true;
}

bool PCFEditing::removeArrayItem(DMXAttribute *array, void *item)
{
    DMXValueList *list = array ? array->valueList() : nullptr;
    // Items are matched by pointer, and only value lists are searched.
    const int index = list ? list->indexOf(item) : -1;
    if (index < 0)
        return false;
    list->removeAt(index);
    // The item's memory is freed only when the array owns its value.
    if (array->ownsValue())
        DMX::deleteValue(DMX::itemType(array->type()), item);
    return true;
}

bool PCFEditing::removeNullItem(DMXAttribute *list, int index)
{
    DMXElementList *items = list ? list->elementList() : nullptr;
    // Only a null entry can be removed this way. An entry that refers to an element is refused.
    if (!items || index < 0 || index >= items->size() || items->at(index))
        return false;
    items->removeAt(index);
    return true;
}
