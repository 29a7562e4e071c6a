/*
 * Frees, copies and walks trees of particle-document elements linked through ELEMENT and
 * ELEMENT_ARRAY attributes, where an attribute's ownership flag marks which links form the owned
 * tree. The destructor tears the owned tree down from a work list instead of by recursion.
 * copyOwnedTree copies owned subtrees and leaves non-owning links pointing at the originals, and
 * clone then relinks those links to copies. The child-system queries read a system's "children"
 * list of DmeParticleChild entries, while flattenTree, renewGuid and dropReferences walk
 * attributes in general. The walks use explicit stacks and visited sets, so shared or cyclic links
 * are expanded once.
 */
#include "DMXElement.h"

#include "DMXAttribute.h"
#include "DMXPointerSet.h"

#include <QSet>

namespace {

// Element types and attribute names are compared exactly against these strings.
const QString systemType = QStringLiteral("DmeParticleSystemDefinition");
const QString childEntryType = QStringLiteral("DmeParticleChild");
const QString childrenName = QStringLiteral("children");
const QString childName = QStringLiteral("child");

// The elements an ELEMENT or ELEMENT_ARRAY attribute points to.
QVector<DMXElement *> referencedElements(const DMXAttribute *attribute)
{
    QVector<DMXElement *> out;
    if (!attribute)
        return out;
    if (DMXElement *element = attribute->element()) {
        out.append(element);
    } else if (const DMXElementList *list = attribute->elementList()) {
        // Null items are skipped, so the result can be shorter than the list.
        for (DMXElement *item : *list) {
            if (item)
                out.append(item);
        }
    }
    return out;
}

// Moves the elements an element owns onto `doomed` and unlinks them, so that
// freeing a deep tree never recurses.
void detachOwned(DMXElement *element, QVector<DMXElement *> &doomed, DMXPointerSet &seen)
{
    for (DMXAttribute *attribute : element->attributes) {
        // Non-owning attributes are skipped, so elements that are only referenced are not freed
        // here.
        if (!attribute || !DMX::refersToElements(attribute->type()) || !attribute->ownsValue())
            continue;
        if (DMXElement *child = attribute->element()) {
            // Clearing the flag keeps the attribute's own deletion from freeing the child, which
            // is now queued on doomed instead.
            attribute->setOwnsValue(false);
            // seen stops an element reached twice, or the dying element reached again through a
            // cycle, from being queued twice.
            if (seen.insert(child))
                doomed.append(child);
        } else if (DMXElementList *list = attribute->elementList()) {
            for (DMXElement *item : std::as_const(*list)) {
                if (seen.insert(item))
                    doomed.append(item);
            }
            // Emptying the list leaves nothing for the attribute, or for the element's later
            // destructor, to reach, so that deletion does not recurse.
            list->clear();
        }
    }
}

// The ("child" attribute, system) pairs of a system's own "children" list:
// a link to anything but a system names none.
DMXReferenceList directChildren(const DMXElement *system)
{
    DMXReferenceList out;
    if (!system)
        return out;
    for (const DMXReference &link : system->childLinks()) {
        // childLinks yields only non-null elements, so the type can be read at once.
        if (link.element->type == systemType)
            out.append(link);
    }
    return out;
}

void dropAttribute(DMXAttribute *attribute, QList<DMXAttribute *> *detached)
{
    // Ownership is cleared first, so deleting the attribute never frees the element it held.
    attribute->setOwnsValue(false);
    if (detached)
        detached->append(attribute);
    else
        delete attribute;
}

// True when the element owns another element through an attribute.
bool ownsElements(const DMXElement *element)
{
    for (const DMXAttribute *attribute : element->attributes) {
        if (attribute && attribute->ownsValue() && DMX::refersToElements(attribute->type()))
            return true;
    }
    return false;
}

} // namespace

DMXElement::DMXElement()
    : guid(QUuid::createUuid())
{}

DMXElement::DMXElement(const QUuid &id)
    : guid(id)
{}

DMXElement::~DMXElement()
{
    QVector<DMXElement *> doomed;
    DMXPointerSet seen;
    // Most elements own no element: no bookkeeping for them.
    if (ownsElements(this)) {
        // Marked seen so that a cycle leading back here does not queue this element for a second
        // deletion.
        seen.insert(this);
        detachOwned(this, doomed, seen);
    }
    // The attributes no longer own any element by now, so freeing them frees no element; the
    // queued elements are freed below.
    attributes.deleteAll();
    // Each popped element is detached before its delete, so its destructor finds nothing owned to
    // recurse into, and its children join this same queue. A chain n deep therefore uses the
    // queue, not n stack frames.
    while (!doomed.isEmpty()) {
        DMXElement *element = doomed.takeLast();
        detachOwned(element, doomed, seen);
        delete element;
    }
}

DMXElement *DMXElement::copyOwnedTree(const DMXElement *source,
                                      QHash<const DMXElement *, DMXElement *> &copies,
                                      QList<DMXAttribute *> &unresolved)
{
    // A source copied earlier, through a shared or cyclic link, returns its existing copy, which
    // keeps the shape of the graph.
    if (DMXElement *existing = copies.value(source))
        return existing;
    QVector<const DMXElement *> pending;
    // Makes an attribute-less copy with the same GUID, type and name and registers it before its
    // attributes are copied, so later links to the original find it. pending holds originals whose
    // attributes are still to be copied.
    auto shell = [&](const DMXElement *original) {
        auto *copy = new DMXElement(original->guid);
        copy->type = original->type;
        copy->name = original->name;
        copies.insert(original, copy);
        pending.append(original);
        return copy;
    };
    DMXElement *top = shell(source);

    while (!pending.isEmpty()) {
        const DMXElement *original = pending.takeLast();
        DMXElement *copy = copies.value(original);
        // The copies sit side by side like the attributes of a read file.
        copy->attributes.reserveRun(original->attributes.size());
        for (const DMXAttribute *attribute : original->attributes) {
            if (!attribute)
                continue;
            DMXAttribute *out = copy->attributes.emplace();
            // Values other than element references are copied whole.
            if (!DMX::refersToElements(attribute->type())) {
                attribute->copyInto(out);
                continue;
            }
            out->setNameId(attribute->nameId());
            const QVector<DMXElement *> targets = referencedElements(attribute);
            // An owning reference to something already copied would give the
            // copy two owners; it is kept as a plain reference instead.
            bool owning = attribute->ownsValue();
            QSet<const DMXElement *> inList;
            // For a list [A, B, A], the second A is found in inList and the whole attribute turns
            // non-owning. The same happens to [A, B] when A was copied already: B then keeps its
            // original pointer as well.
            for (const DMXElement *target : targets) {
                if (copies.contains(target) || (targets.size() > 1 && inList.contains(target)))
                    owning = false;
                // A single target cannot repeat, so only lists track their items.
                if (targets.size() > 1)
                    inList.insert(target);
            }
            out->setOwnsValue(owning);
            if (attribute->type() == ATTRIBUTE_ELEMENT) {
                DMXElement *target = targets.value(0);
                // A null target stays null; an owning target gets a shell whose attributes the
                // pending loop fills later.
                out->setValue(ATTRIBUTE_ELEMENT, owning && target ? shell(target) : target);
            } else {
                // Null items (references to no element) keep their places.
                const DMXElementList &items = *attribute->elementList();
                auto *list = new DMXElementList;
                list->reserve(items.size());
                for (DMXElement *target : items)
                    list->append(owning && target ? shell(target) : target);
                out->setValue(ATTRIBUTE_ELEMENT_ARRAY, list);
            }
            // These attributes still hold original pointers until the caller relinks them.
            if (!owning)
                unresolved.append(out);
        }
    }
    return top;
}

DMXElement *DMXElement::clone() const
{
    QHash<const DMXElement *, DMXElement *> copies;
    QList<DMXAttribute *> unresolved;
    DMXElement *top = copyOwnedTree(this, copies, unresolved);
    // Plain references lead to copies made here; an element reached only
    // through them is copied as well and belongs to nobody.
    auto linked = [&](DMXElement *original) {
        DMXElement *copy = copies.value(original);
        return copy ? copy : copyOwnedTree(original, copies, unresolved);
    };
    // The size is read on each turn, so attributes that copyOwnedTree appends from within linked
    // are relinked too.
    for (int i = 0; i < unresolved.size(); ++i) {
        DMXAttribute *attribute = unresolved[i];
        if (DMXElement *target = attribute->element()) {
            attribute->setPointer(linked(target));
        } else if (DMXElementList *list = attribute->elementList()) {
            for (DMXElement *&item : *list)
                item = item ? linked(item) : nullptr;
        }
    }
    return top;
}

void DMXElement::renewGuid(bool renewSelf)
{
    QSet<const DMXElement *> seen;
    // This element is seen from the start, so a link back to it never renews its GUID; only
    // renewSelf does.
    seen.insert(this);
    QVector<DMXElement *> stack{this};
    while (!stack.isEmpty()) {
        DMXElement *element = stack.takeLast();
        for (const DMXAttribute *attribute : element->attributes) {
            // Owning and non-owning references are both followed.
            for (DMXElement *target : referencedElements(attribute)) {
                if (seen.contains(target))
                    continue;
                seen.insert(target);
                target->guid = QUuid::createUuid();
                stack.append(target);
            }
        }
    }
    if (renewSelf)
        guid = QUuid::createUuid();
}

QList<DMXElement *> DMXElement::ownedTree()
{
    QList<DMXElement *> out;
    QSet<const DMXElement *> seen{this};
    QVector<DMXElement *> stack{this};
    while (!stack.isEmpty()) {
        DMXElement *element = stack.takeLast();
        out.append(element);
        QVector<DMXElement *> targets;
        for (const DMXAttribute *attribute : element->attributes) {
            // Only owning references are followed, so an element that is merely referenced is left
            // out.
            if (attribute && attribute->ownsValue())
                targets += referencedElements(attribute);
        }
        // Reversed so that the first attribute's elements come out first.
        for (int i = targets.size() - 1; i >= 0; --i) {
            if (!seen.contains(targets[i])) {
                seen.insert(targets[i]);
                stack.append(targets[i]);
            }
        }
    }
    return out;
}

DMXAttribute *DMXElement::attribute(const QString &attributeName) const
{
    for (DMXAttribute *candidate : attributes) {
        // Null slots are skipped.
        if (candidate && candidate->name() == attributeName)
            return candidate;
    }
    return nullptr;
}

DMXReferenceList DMXElement::childLinks() const
{
    DMXReferenceList out;
    // Any other element type has no child links, even with a "children" attribute.
    if (type != systemType)
        return out;
    for (const DMXAttribute *children : attributes) {
        const DMXElementList *entries = children ? children->elementList() : nullptr;
        // Only an element list named "children" counts; a single ELEMENT of that name is passed
        // over.
        if (!entries || children->name() != childrenName)
            continue;
        for (const DMXElement *entry : *entries) {
            if (!entry || entry->type != childEntryType)
                continue;
            for (DMXAttribute *link : entry->attributes) {
                // Only an ELEMENT "child" is a link; anything else of that
                // name is not followed.
                if (link && link->name() == childName && link->element())
                    out.append({link, link->element()});
            }
        }
    }
    return out;
}

DMXReferenceList DMXElement::childSystems(uint maxDepth, uint depth) const
{
    struct Frame
    {
        DMXReferenceList pairs;
        int next;
        uint depth;
    };
    DMXReferenceList out;
    QSet<const DMXElement *> expanded;
    expanded.insert(this);
    // expanded starts with this system, so a cycle back to it lists the pair again but opens no
    // new frame.
    QVector<Frame> stack{{directChildren(this), 0, depth}};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= frame.pairs.size()) {
            stack.removeLast();
            continue;
        }
        // The pair and its depth are copied because stack.append below may reallocate and leave
        // frame dangling.
        const DMXReference pair = frame.pairs[frame.next++];
        const uint pairDepth = frame.depth;
        // A system reached twice is listed each time; only its expansion is limited to once.
        out.append(pair);
        // With maxDepth 1 and depth 0, the direct children are listed and each is expanded once;
        // their own children are listed at depth 1 and not expanded. The default maxDepth of 0
        // gives only the direct children.
        if (pairDepth < maxDepth && !expanded.contains(pair.element)) {
            expanded.insert(pair.element);
            stack.append({directChildren(pair.element), 0, pairDepth + 1});
        }
    }
    return out;
}

DMXReferenceList DMXElement::flattenTree(uint maxDepth, uint depth) const
{
    struct Frame
    {
        const DMXElement *element;
        int attribute;
        int item;
        uint maxDepth;
        uint depth;
    };
    DMXReferenceList out;
    QSet<const DMXElement *> expanded;
    expanded.insert(this);
    QVector<Frame> stack{{this, 0, 0, maxDepth, depth}};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.attribute >= frame.element->attributes.size()) {
            stack.removeLast();
            continue;
        }
        DMXAttribute *attribute = frame.element->attributes[frame.attribute];
        DMXElement *target = nullptr;
        Frame child{nullptr, 0, 0, 0, 0};
        if (DMXElement *single = attribute ? attribute->element() : nullptr) {
            target = single;
            // Below a single ELEMENT the limit is lifted: the child frame gets NoDepthLimit and
            // depth 0, so arrays under it are followed fully.
            child = {single, 0, 0, DMX::NoDepthLimit, 0};
            ++frame.attribute;
        } else if (const DMXElementList *list = attribute ? attribute->elementList() : nullptr) {
            // An array at or past maxDepth is skipped whole. For example, flattenTree(1) lists and
            // expands the items of this element's arrays, but their own arrays are skipped. The
            // item index is reset whenever the attribute advances.
            if (frame.depth >= frame.maxDepth || frame.item >= list->size()) {
                ++frame.attribute;
                frame.item = 0;
                continue;
            }
            // One item per turn; the attribute index stays put until the list is done.
            target = list->at(frame.item++);
            child = {target, 0, 0, frame.maxDepth, frame.depth + 1};
        } else {
            ++frame.attribute;
            continue;
        }
        // A null item has advanced only the item index, so the next turn reads the next item.
        if (!target)
            continue;
        out.append({attribute, target});
        // A target is listed for every reference to it but expanded only at the first.
        if (!expanded.contains(target)) {
            expanded.insert(target);
            stack.append(child);
        }
    }
    return out;
}

bool DMXElement::hasChildSystem(const DMXElement *target) const
{
    if (!target)
        return false;
    // The unlimited search finds deeply nested children too, and cycles end because each system is
    // expanded once.
    const DMXReferenceList pairs = childSystems(DMX::NoDepthLimit, 0);
    for (const DMXReference &pair : pairs) {
        if (pair.element == target)
            return true;
    }
    return false;
}

void DMXElement::dropReferences(const DMXElement *target, QList<DMXAttribute *> *detached)
{
    QSet<const DMXElement *> seen;
    seen.insert(this);
    // Only owning references are followed and dropped; a non-owning reference to the target is
    // left in place.
    QVector<DMXElement *> stack{this};
    while (!stack.isEmpty()) {
        DMXElement *element = stack.takeLast();
        // Attributes and items are walked from the end, so removeAt shifts only those already
        // visited.
        for (int i = element->attributes.size() - 1; i >= 0; --i) {
            DMXAttribute *attribute = element->attributes[i];
            if (!attribute || !attribute->ownsValue())
                continue;
            if (DMXElement *single = attribute->element()) {
                // The target is neither freed nor descended into.
                if (single == target) {
                    element->attributes.removeAt(i);
                    dropAttribute(attribute, detached);
                } else if (!seen.contains(single)) {
                    seen.insert(single);
                    stack.append(single);
                }
            } else if (DMXElementList *list = attribute->elementList()) {
                for (int j = list->size() - 1; j >= 0; --j) {
                    DMXElement *item = list->at(j);
                    if (item == target) {
                        // The item leaves the list without being freed, and the list attribute
                        // stays even when emptied.
                        list->removeAt(j);
                    } else if (item && !seen.contains(item)) {
                        seen.insert(item);
                        stack.append(item);
                    }
                }
            }
        }
    }
}
