/*
 * Finds the material scripts that particle systems use. scanParticleManifestFile reads a manifest
 * whole, and scanParticleManifest opens each file it lists after first adding the entry to the
 * shared found list. scanParticleFile then reads that file as a PCF document and passes it to
 * scanParticleSystems, which takes each chosen system's material attribute and hands new entries
 * to followMaterialScript. A listed file that cannot be opened or read is taken out of found again
 * with removeLast, so no other add may come between its add and that removal.
 */
#include "ParticleScanner.h"

#include "CFilePCF.h"
#include "CScanFoundList.h"
#include "CScanRecord.h"
#include "DMXAttribute.h"
#include "DMXElement.h"
#include "MaterialScanner.h"
#include "PCFDelegate.h"
#include "PakfileErrors.h"
#include "ReadForUser.h"
#include "ScanPath.h"
#include "functions.h"

#include <QFile>

namespace {

const QString SystemType = QStringLiteral("DmeParticleSystemDefinition");
const QString MaterialAttribute = QStringLiteral("material");
const QString MaterialsPrefix = QStringLiteral("/materials/");
const QString FileKey = QStringLiteral("file");
constexpr QChar PreloadMarker = QLatin1Char('!');

// An empty name chooses every DmeParticleSystemDefinition element, and a name that is not found
// chooses none. Otherwise the named system comes first, followed by its children.
QList<const DMXElement *> chosenSystems(const CFilePCF &document, const QString &systemName)
{
    QList<const DMXElement *> systems;
    if (systemName.isEmpty()) {
        for (const DMXElement *system : document.elementsOfType(SystemType))
            systems.append(system);
        return systems;
    }
    const DMXElement *system = document.findParticleSystem(systemName);
    if (!system)
        return systems;
    systems.append(system);
    // childSystems expands every system once, so a cycle of children ends.
    const DMXReferenceList children = system->childSystems(DMX::NoDepthLimit, 0);
    for (const DMXReference &child : children)
        systems.append(child.element);
    return systems;
}

// A particle file a manifest lists, open and last in `found`: its systems are
// scanned, or it is taken out of `found` again, with the reader's error, when
// it does not read.
void scanParticleFile(QFile &file, PCFDelegate &reader, CScanFoundList &found,
                      const MaterialKeys &keys, const QString &baseDirectory, QStringList *errors)
{
    CFilePCF document;
    if (reader.readDevice(&file, &document)) {
        scanParticleSystems(document, found, keys, baseDirectory, QString(), errors);
    } else {
        found.removeLast();
        if (errors)
            errors->append(reader.error());
    }
}

} // namespace

void scanParticleSystems(const CFilePCF &document, CScanFoundList &found, const MaterialKeys &keys,
                         const QString &baseDirectory, const QString &systemName,
                         QStringList *errors)
{
    const QList<const DMXElement *> systems = chosenSystems(document, systemName);
    for (const DMXElement *system : systems) {
        // Systems without a string "material" attribute name nothing and are skipped.
        const DMXAttribute *material = system ? system->attribute(MaterialAttribute) : nullptr;
        if (!material || material->type() != ATTRIBUTE_STRING)
            continue;
        // The value carries its ".vmt" already.
        QString path = MaterialsPrefix + material->valueString();
        // Example: "effects/spark.vmt" becomes "/materials/effects/spark.vmt" before clean and
        // admit; the leading "/" comes from MaterialsPrefix.
        ScanPath::clean(path);
        const QString entry = ScanPath::admit(path, found, baseDirectory, errors);
        if (entry.isNull() || !found.add(entry))
            continue;
        followMaterialScript(entry, found, keys, baseDirectory, errors,
                             PakfileError::UnableToReadParticleMaterial);
    }
}

void scanParticleManifest(const QByteArray &bytes, CScanFoundList &found, const MaterialKeys &keys,
                          const QString &baseDirectory, QStringList *errors)
{
    // Without a game folder none of the listed files can be opened, so nothing is recorded.
    if (baseDirectory.isEmpty())
        return;
    PCFDelegate reader;
    const std::unique_ptr<CScanRecord> record = splitLines(bytes);
    QString key, value, comment;
    for (const QByteArray &line : std::as_const(record->lines)) {
        parseKeyValue(QString::fromLatin1(line), key, value, comment);
        if (key.compare(FileKey, Qt::CaseInsensitive) != 0)
            continue;
        ScanPath::clean(value);
        // A leading "!" is dropped and the rest is cleaned again: "!particles/fire.pcf" gives
        // "particles/fire.pcf".
        if (value.startsWith(PreloadMarker)) {
            value.remove(0, 1);
            ScanPath::clean(value);
        }
        if (value.isEmpty())
            continue;
        const QString entry = ScanPath::admit(value, found, baseDirectory, errors);
        // A listed particle file that is missing is not recorded.
        if (entry.isNull() || !ScanPath::namesNonFolder(baseDirectory, entry) || !found.add(entry))
            continue;
        // The entry is already in found here, so each failure below must undo it with removeLast
        // before logging.
        QFile file;
        QString reason;
        // Either check fills reason: the open with why it failed, and fitsInMap for a file larger
        // than a map holds.
        if (!ReadForUser::openFollowingLinks(file, baseDirectory + entry, &reason) ||
            !ScanPath::fitsInMap(file, &reason)) {
            found.removeLast();
            ScanPath::log(errors, PakfileError::UnableToRead, entry, reason);
            continue;
        }
        // One PCFDelegate reader is shared by every file the manifest lists.
        ScanPath::withinMemory(errors, PakfileError::UnableToRead, entry, scanParticleFile, file,
                               reader, found, keys, baseDirectory, errors);
    }
}

bool scanParticleManifestFile(const QString &path, CScanFoundList &found, const MaterialKeys &keys,
                              const QString &baseDirectory, QStringList *errors, QString *reason)
{
    QByteArray bytes;
    // Returns false, with reason from readWhole, only when the manifest itself is unreadable;
    // problems with listed files go to errors and the result is still true.
    if (!ScanPath::readWhole(path, bytes, reason))
        return false;
    scanParticleManifest(bytes, found, keys, baseDirectory, errors);
    return true;
}
