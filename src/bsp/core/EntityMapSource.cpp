#include "EntityMapSource.h"

#include "EntityLump.h"

namespace EntityMapSource {

namespace {

QString text(const QByteArray &bytes)
{
    // Only the bytes before the first NUL count, so a value padded with NULs reads as its text
    // alone.
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

void appendPairs(CEntity &entity, const QVector<QByteArray> &list)
{
    // Items are taken two at a time as key then value; an odd last item is skipped, so five items
    // give two pairs.
    for (int i = 0; i + 1 < list.size(); i += 2)
        entity.insertKeyValue(text(list[i]), text(list[i + 1]));
}

void addPair(VMFBody &body, const CEntity &entity, int i)
{
    const QString value = entity.valueAt(i);
    // A value with exactly four commas or four 0x1b bytes is filed as a connection, whatever its
    // key is.
    QVector<QByteArray> &target = isConnection(value) ? body.connections : body.keyValues;
    target << EntityLump::encode(entity.keyView(i)) << EntityLump::encode(value);
}

bool isBrushModel(const CEntity &entity, int i, const QStringList &studioKeys)
{
    // The "*" prefix must match exactly, while the key is matched against `studioKeys` without
    // regard to case.
    return entity.valueAt(i).startsWith(QLatin1Char('*')) &&
           studioKeys.contains(entity.keyAt(i), Qt::CaseInsensitive);
}

} // namespace

bool isHidden(const VMFEntity &entity)
{
    // Hidden means no solids and a visgroup that is not shown, so a brush entity is never counted
    // as hidden.
    return entity.body.solids.isEmpty() && !entity.editor.visgroupshown;
}

bool hasHiddenEntity(const CFileVMF &document)
{
    for (const VMFEntity &entity : document.entities) {
        if (isHidden(entity))
            return true;
    }
    return false;
}

QVector<CEntity> entities(const CFileVMF &document, bool skipHidden)
{
    QVector<CEntity> list;
    for (const VMFEntity &source : document.entities) {
        if (skipHidden && isHidden(source))
            continue;
        CEntity entity;
        appendPairs(entity, source.body.keyValues);
        appendPairs(entity, source.body.connections);
        list.append(entity.compacted());
    }
    return list;
}

bool isConnection(const QString &value)
{
    // Newer games part the five with the byte 0x1b, older ones with commas.
    return value.count(QLatin1Char(',')) == 4 || value.count(QLatin1Char('\x1b')) == 4;
}

bool isWorldClass(const CEntity &entity)
{
    // Unlike `EntityLump::isWorld`, case does not count here, so "WorldSpawn" also routes to the
    // world body.
    return entity.value(QStringLiteral("classname"))
               .compare(QLatin1String("worldspawn"), Qt::CaseInsensitive) == 0;
}

CFileVMF toDocument(const QVector<const CEntity *> &list, const QStringList &studioKeys)
{
    CFileVMF document;
    for (const CEntity *entity : list) {
        if (isWorldClass(*entity)) {
            for (int i = 0; i < entity->pairCount(); ++i)
                addPair(document.world, *entity, i);
            continue;
        }
        VMFEntity target;
        bool brushModel = false;
        for (int i = 0; i < entity->pairCount(); ++i) {
            // Pairs copied into `target` before the brush-model pair are thrown away along with
            // it, because `target` is only appended when no such pair turns up.
            brushModel = isBrushModel(*entity, i, studioKeys);
            if (brushModel)
                break;
            addPair(target.body, *entity, i);
        }
        if (!brushModel)
            document.entities.append(std::move(target));
    }
    return document;
}

} // namespace EntityMapSource
