/*
 * Keeps a particle document's elements and decides which of them it frees. Reading and writing
 * pass the whole device's bytes to PCFDelegate, which fills or serializes this object. The root,
 * element 0, owns the systems and everything below them through owning attributes. m_unowned adds
 * the file's unclaimed elements, and m_detached keeps attribute records taken out of elements;
 * clear frees all three. removeElements and dropReferencesTo cut elements out of those ownership
 * trees, and copySystems builds free-standing copies of systems whose references are re-aimed at
 * the copies.
 */
#include "CFilePCF.h"

#include "DMXPointerSet.h"
#include "PCFDelegate.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace {

// systemType is the only type copySystems accepts. systemListName is the root attribute that
// systemList looks for and newDmxRoot creates.
const QString systemType = QStringLiteral("DmeParticleSystemDefinition");
const QString systemListName = QStringLiteral("particleSystemDefinitions");

} // namespace

CFilePCF::CFilePCF() = default;

CFilePCF::~CFilePCF()
{
    clear();
}

void CFilePCF::clear()
{
    // Only the root and those unowned elements still listed in elements are deleted; everything
    // else goes through their owning attributes. The root is kept out of extra so it is not freed
    // twice.
    DMXElement *first = elements.value(0);
    QList<DMXElement *> extra;
    if (!m_unowned.isEmpty()) {
        const QSet<DMXElement *> present(elements.cbegin(), elements.cend());
        for (DMXElement *element : std::as_const(m_unowned)) {
            if (element != first && present.contains(element))
                extra.append(element);
        }
    }
    delete first;
    qDeleteAll(extra);
    qDeleteAll(m_detached);
    m_unowned.clear();
    m_detached.clear();
    elements.clear();
    strings.clear();
    // Format 0 marks a fresh document, the same value newDmxRoot refuses.
    format = 0;
    stringCount = 0;
    elementCount = 0;
}

bool CFilePCF::read(QDataStream &stream)
{
    // Reads from the device, not through the stream: everything from the device's current position
    // to its end goes to the delegate.
    QIODevice *device = stream.device();
    if (!device || !device->isReadable()) {
        m_error = QString::fromLatin1(FileClassError::ReadOpen);
        return false;
    }
    PCFDelegate delegate;
    if (!delegate.readData(device->readAll(), this)) {
        // The delegate's message is kept in m_error for the caller.
        m_error = delegate.error();
        return false;
    }
    return true;
}

bool CFilePCF::write(QDataStream &stream)
{
    PCFDelegate delegate;
    QByteArray bytes;
    // The whole file is built in memory first, in the document's own format, then written as one
    // raw block; a short write counts as failure.
    if (!delegate.writeData(this, format, &bytes)) {
        m_error = delegate.error();
        return false;
    }
    if (stream.writeRawData(bytes.constData(), bytes.size()) != bytes.size()) {
        m_error = QString::fromLatin1(FileClassError::WriteFailed);
        return false;
    }
    return true;
}

DMXElementList *CFilePCF::systemList() const
{
    const DMXElement *top = root();
    if (!top)
        return nullptr;
    for (const DMXAttribute *attribute : top->attributes) {
        if (attribute && attribute->type() == ATTRIBUTE_ELEMENT_ARRAY &&
            attribute->name() == systemListName)
            return attribute->elementList();
    }
    return nullptr;
}

DMXElement *CFilePCF::findParticleSystem(const QString &systemName) const
{
    const DMXElementList *systems = systemList();
    if (!systems)
        return nullptr;
    // Null entries in the list are passed over.
    for (DMXElement *system : *systems) {
        if (system && system->name == systemName)
            return system;
    }
    return nullptr;
}

QList<DMXElement *> CFilePCF::elementsOfType(const QString &typeName) const
{
    QList<DMXElement *> out;
    // Walks elements in file order, so the result keeps that order; null slots are skipped.
    for (DMXElement *element : elements) {
        if (element && element->type == typeName)
            out.append(element);
    }
    return out;
}

QList<DMXElement *> CFilePCF::elementsNamed(const QString &elementName) const
{
    QList<DMXElement *> out;
    for (DMXElement *element : elements) {
        if (element && element->name == elementName)
            out.append(element);
    }
    return out;
}

bool CFilePCF::removeElement(DMXElement *element, bool deleteElement,
                             QSet<DMXElement *> *removedOut)
{
    // Null and the root are refused with false here, while removeElements skips them silently.
    if (!element || element == root())
        return false;
    removeElements({element}, deleteElement, removedOut);
    return true;
}

QList<DMXElement *> CFilePCF::removeElements(const QList<DMXElement *> &targets,
                                             bool deleteElements, QSet<DMXElement *> *removedOut)
{
    // Everything the targets own, each once. A target owned by another target
    // goes with that one, so only the topmost are handed back or freed.
    QSet<DMXElement *> removed;
    // carried holds every element reached through an owning attribute of a removed element; a
    // target found there is not a top.
    QSet<DMXElement *> carried;
    QList<DMXElement *> tops;
    QVector<DMXElement *> stack;
    // Example: targets [B, A] where A owns B. B first becomes a top, then A's walk carries B, so
    // only A is returned or freed. With [A, B], B is already in removed when reached and is
    // skipped.
    for (DMXElement *target : targets) {
        if (!target || target == root() || removed.contains(target))
            continue;
        removed.insert(target);
        tops.append(target);
        stack.append(target);
        while (!stack.isEmpty()) {
            DMXElement *owner = stack.takeLast();
            for (const DMXAttribute *attribute : owner->attributes) {
                // Plain references are not followed, so what a "child" link names is not taken out
                // with the element.
                if (!attribute || !attribute->ownsValue())
                    continue;
                DMXElementList below;
                if (DMXElement *single = attribute->element())
                    below.append(single);
                else if (const DMXElementList *list = attribute->elementList())
                    below = *list;
                for (DMXElement *child : std::as_const(below)) {
                    // The root is never taken, even when an owning attribute names it.
                    if (!child || child == root())
                        continue;
                    carried.insert(child);
                    if (!removed.contains(child)) {
                        removed.insert(child);
                        stack.append(child);
                    }
                }
            }
        }
    }
    tops.erase(std::remove_if(tops.begin(), tops.end(),
                              [&](DMXElement *top) { return carried.contains(top); }),
               tops.end());
    // No valid target means nothing to unlink and an empty result.
    if (removed.isEmpty())
        return tops;

    // Owning references into the removed trees can only come from the trees
    // the document frees: the root's and those of unowned elements. One walk
    // over them takes out every such reference.
    DMXPointerSet seen;
    // seen limits each surviving element to one visit, and removed elements are never entered, so
    // the walk stays outside the removed trees. The stack is empty after the first phase and is
    // reused.
    auto visit = [&](DMXElement *candidate) {
        if (candidate && !removed.contains(candidate) && seen.insert(candidate))
            stack.append(candidate);
    };
    visit(root());
    for (DMXElement *unowned : std::as_const(m_unowned))
        visit(unowned);
    while (!stack.isEmpty()) {
        DMXElement *owner = stack.takeLast();
        QList<DMXAttribute *> dropped;
        for (DMXAttribute *attribute : owner->attributes) {
            if (!attribute || !attribute->ownsValue())
                continue;
            // A single owning reference to a removed element becomes a non-owning record, is
            // parked in m_detached and is taken out of its owner, so the owner no longer frees
            // that element.
            if (DMXElement *single = attribute->element()) {
                if (removed.contains(single)) {
                    attribute->setOwnsValue(false);
                    m_detached.append(attribute);
                    dropped.append(attribute);
                } else {
                    visit(single);
                }
            } else if (DMXElementList *list = attribute->elementList()) {
                // Items are visited before filtering; visit passes over the removed ones anyway.
                for (DMXElement *item : std::as_const(*list))
                    visit(item);
                list->erase(
                    std::remove_if(list->begin(), list->end(),
                                   [&](DMXElement *item) { return removed.contains(item); }),
                    list->end());
            }
        }
        // Attributes are taken out after the scan rather than during it, because the scan iterates
        // owner->attributes.
        for (DMXAttribute *attribute : std::as_const(dropped))
            owner->attributes.removeAll(attribute);
    }

    auto isRemoved = [&](DMXElement *candidate) { return removed.contains(candidate); };
    // The removed elements leave elements and m_unowned, so clear does not free them again.
    elements.erase(std::remove_if(elements.begin(), elements.end(), isRemoved), elements.end());
    m_unowned.erase(std::remove_if(m_unowned.begin(), m_unowned.end(), isRemoved), m_unowned.end());
    // Handed over whole where the caller's set is empty: a conversion may
    // remove hundreds of thousands.
    if (removedOut && removedOut->isEmpty())
        removedOut->swap(removed);
    else if (removedOut)
        removedOut->unite(removed);
    // The tops are freed with everything they own, and carried elements go with their tops; the
    // returned list is then empty.
    if (deleteElements) {
        qDeleteAll(tops);
        tops.clear();
    }
    return tops;
}

void CFilePCF::dropReferencesTo(const QSet<DMXElement *> &targets)
{
    if (targets.isEmpty())
        return;
    // Each list and each attribute set is filtered in one pass: a list that
    // names many of the targets between elements it keeps would otherwise
    // shift its tail once per target.
    auto named = [&](DMXElement *item) { return targets.contains(item); };
    for (DMXElement *element : std::as_const(elements)) {
        if (!element)
            continue;
        // The attributes that stay, once the first one goes.
        QList<DMXAttribute *> kept;
        // Example: attributes [a, b, c, d] where b names a target. At b, kept becomes [a], then c
        // and d are appended, giving [a, c, d]. With no match the list is never rebuilt.
        bool dropped = false;
        const DMXAttributeList &attributes = element->attributes;
        for (int i = 0; i < attributes.size(); ++i) {
            DMXAttribute *attribute = attributes[i];
            DMXElement *single = attribute ? attribute->element() : nullptr;
            // Owning and plain single references are both taken out. Ownership is cleared so the
            // record, kept alive in m_detached, frees nothing.
            if (single && named(single)) {
                if (!dropped)
                    kept = attributes.toList().mid(0, i);
                dropped = true;
                attribute->setOwnsValue(false);
                m_detached.append(attribute);
                continue;
            }
            // A list attribute stays and loses only the named items.
            if (DMXElementList *list = attribute ? attribute->elementList() : nullptr)
                list->erase(std::remove_if(list->begin(), list->end(), named), list->end());
            if (dropped)
                kept.append(attribute);
        }
        // Assigned after the loop, since attributes refers to the list being read.
        if (dropped)
            element->attributes = kept;
    }
}

bool CFilePCF::copySystems(const QList<DMXElement *> &systems, QList<DMXElement *> *copies) const
{
    if (!copies || systems.isEmpty())
        return false;
    const QSet<DMXElement *> members(elements.cbegin(), elements.cend());
    for (DMXElement *system : systems) {
        // Every given system must belong to this document and be of systemType, checked before
        // anything is copied.
        if (!members.contains(system) || system->type != systemType)
            return false;
    }

    QList<DMXElement *> collected;
    QSet<const DMXElement *> seen;
    // collected keeps first-seen order and drops repeats, so a system named by two parents is
    // copied once.
    auto collect = [&](DMXElement *system) {
        if (system && !seen.contains(system)) {
            seen.insert(system);
            collected.append(system);
        }
    };
    for (DMXElement *system : systems) {
        collect(system);
        const DMXReferenceList pairs = system->childSystems(DMX::NoDepthLimit, 0);
        for (const DMXReference &pair : pairs)
            collect(pair.element);
    }

    // Each system is copied with what it owns; its plain references (the
    // "child" links) are then pointed at the copies, matched by source.
    QHash<const DMXElement *, DMXElement *> systemCopies;
    QVector<QHash<const DMXElement *, DMXElement *>> treeCopies(collected.size());
    QVector<QList<DMXAttribute *>> unresolved(collected.size());
    QList<DMXElement *> made;
    for (int i = 0; i < collected.size(); ++i) {
        // copyOwnedTree fills treeCopies[i] with originals mapped to their copies within that
        // tree, and unresolved[i] with the copied attributes that still name originals, as the
        // resolving loop below reads them.
        DMXElement *copy = DMXElement::copyOwnedTree(collected[i], treeCopies[i], unresolved[i]);
        systemCopies.insert(collected[i], copy);
        made.append(copy);
        // A "child" link to anything but a system (in a damaged file, the
        // entry itself) names nothing in the copy: nothing else comes along
        // as a system, and the conversion takes the entry out.
        for (const DMXReference &link : copy->childLinks()) {
            if (link.element->type != systemType && !link.attribute->ownsValue())
                link.attribute->setValue(ATTRIBUTE_ELEMENT, nullptr);
        }
    }
    bool linked = true;
    // A reference resolves first inside its own tree, then to a copied system. Finding neither
    // means its target lies outside the copied set.
    auto link = [&](int tree, DMXElement *original) -> DMXElement * {
        DMXElement *copy = treeCopies[tree].value(original);
        if (!copy)
            copy = systemCopies.value(original);
        if (!copy)
            linked = false;
        return copy;
    };
    // Stops at the first tree that holds an unresolvable reference.
    for (int i = 0; i < collected.size() && linked; ++i) {
        for (DMXAttribute *attribute : std::as_const(unresolved[i])) {
            if (DMXElement *target = attribute->element()) {
                if (DMXElement *copy = link(i, target))
                    attribute->setPointer(copy);
            } else if (DMXElementList *list = attribute->elementList()) {
                for (DMXElement *&item : *list) {
                    if (!item)
                        continue;
                    if (DMXElement *copy = link(i, item))
                        item = copy;
                }
            }
        }
    }
    if (!linked) {
        // A reference leads out of the copied set; none of it is handed out.
        qDeleteAll(made);
        return false;
    }
    *copies = made;
    return true;
}

void CFilePCF::setUnowned(const QList<DMXElement *> &unowned)
{
    // Replaces the list; clear frees only those entries still in elements.
    m_unowned = unowned;
}

CFilePCF *newDmxRoot(int format)
{
    if (format == 0)
        return nullptr;
    auto *document = new CFilePCF;
    document->format = format;
    // The root goes in as element 0 with one attribute, a systems list that starts empty; strings
    // and the counts stay 0.
    auto *root = new DMXElement;
    root->type = QStringLiteral("DmElement");
    root->name = QStringLiteral("untitled");
    auto *systems = new DMXAttribute;
    systems->setName(systemListName);
    systems->setValue(ATTRIBUTE_ELEMENT_ARRAY, new DMXElementList);
    root->attributes.append(systems);
    document->elements.append(root);
    return document;
}
