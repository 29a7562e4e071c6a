/*
 * Builds a map's particle manifest in steps that run calls in order. load parses the named
 * particle files into CFilePCF documents kept in m_records. scanMap copies the map's entity lump
 * into memory, and scanEntities marks each record whose document defines a system named by an
 * effect_name key. writeManifest then saves the marked file names beside the map. Failures of
 * single files and missing systems are logged to the optional sink, and the run goes on.
 */
#include "PCFManifest.h"

#include "CDelegateBSP.h"
#include "CFilePCF.h"
#include "CSaveFile.h"
#include "PCFDelegate.h"
#include "PCFErrors.h"
#include "PCFListing.h"
#include "PCFProgressSink.h"
#include "PCFToolTexts.h"
#include "functions.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

namespace {

const char *const MapSuffix = ".bsp";
const char *const ManifestSuffix = "_manifest.txt";
const char *const EffectKey = "effect_name";
const char *const Head = "particles_manifest\n{\n";
// %1 takes a particle file name, so each line names that file under "particles/".
const char *const Line = "\tfile\t\"particles/%1\"\n";
const char *const Tail = "}\n";
// Room reserved for one entity line.
constexpr quint16 LineReserve = 64;
// The entity lump is entry 0 of a map.
constexpr int EntityLump = 0;

} // namespace

PCFManifest::PCFManifest(PCFProgressSink *sink)
    : m_sink(sink)
{}

// Each record owns its document, which is deleted here; copying is disabled so no two objects
// delete the same documents.
PCFManifest::~PCFManifest()
{
    for (const Record &record : std::as_const(m_records))
        delete record.document;
}

QString PCFManifest::manifestPath(const QString &mapPath)
{
    const QString suffix = QString::fromLatin1(MapSuffix);
    QString base = mapPath;
    // Example: "maps/ctf.BSP" gives "maps/ctf_manifest.txt", while "maps/ctf.map" keeps its suffix
    // and gives "maps/ctf.map_manifest.txt".
    if (base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    return base + QString::fromLatin1(ManifestSuffix);
}

QStringList PCFManifest::particleFiles(const QString &folder)
{
    // An empty folder name yields no files without any attempt to list.
    if (folder.isEmpty())
        return {};
    // Links::Left leaves links out, and mayRead drops entries the user cannot read.
    const PCFListing listing(folder, PCFListing::Links::Left, PCFListing::Order::ByName);
    QStringList names;
    for (const FolderHandle::Entry &entry : listing.entries()) {
        if (listing.mayRead(entry.name))
            names << entry.name;
    }
    return names;
}

QByteArray PCFManifest::manifestText(const QStringList &fileNames)
{
    QString text = QString::fromLatin1(Head);
    for (const QString &name : fileNames)
        text += QString::fromLatin1(Line).arg(name);
    text += QString::fromLatin1(Tail);
    // Names outside plain ASCII go out in the platform's own encoding.
    return text.toLocal8Bit();
}

void PCFManifest::log(const QString &text, bool isError)
{
    if (m_sink)
        m_sink->message(text, isError);
}

void PCFManifest::run(const QString &mapPath, const QString &folder, const QStringList &fileNames)
{
    // With no file loaded, the map is not even opened.
    if (load(folder, fileNames) == 0)
        return;
    if (!scanMap(mapPath))
        return;
    writeManifest(mapPath);
}

int PCFManifest::load(const QString &folder, const QStringList &fileNames)
{
    PCFDelegate delegate;
    // The folder is listed afresh so that each name opens against what this listing found.
    const PCFListing listing(folder, PCFListing::Links::Left, PCFListing::Order::ByName);
    // The range counts names, and the value moves on after each name, whether or not it loaded.
    if (m_sink)
        m_sink->setRange(0, fileNames.size());
    int done = 0;
    int loaded = 0;
    for (const QString &name : fileNames) {
        // This path serves only the progress label and messages; the file itself is opened through
        // the listing by name.
        const QString path = folder + QLatin1Char('/') + name;
        if (m_sink)
            m_sink->setLabel(QString::fromLatin1(PCFText::Loading).arg(path));
        QFile file;
        QString reason;
        if (listing.open(file, name, &reason)) {
            // On success the record takes the document; on a parse failure it is deleted here.
            auto *document = new CFilePCF;
            if (delegate.readDevice(&file, document)) {
                m_records.append({name, document, false});
                ++loaded;
            } else {
                delete document;
                log(QString::fromLatin1(PCFText::ItemError).arg(path, delegate.error()), true);
            }
        } else {
            const QString error = QString::fromLatin1(PCFError::ReadOpenBecause).arg(reason);
            log(QString::fromLatin1(PCFText::ItemError).arg(path, error), true);
        }
        if (m_sink)
            m_sink->setValue(++done);
    }
    return loaded;
}

bool PCFManifest::scanMap(const QString &mapPath)
{
    CDelegateBSP map;
    // The map opens read-only, and a failure is logged with the map reader's own message.
    if (!map.open(mapPath, true)) {
        log(map.lastError(), true);
        return false;
    }
    QByteArray entities;
    QBuffer buffer(&entities);
    buffer.open(QIODevice::ReadWrite);
    // An entity lump of size zero is no error: the buffer stays empty and the scan finds nothing.
    if (map.size(EntityLump) > 0 && !map.writeCurrent(&buffer, EntityLump)) {
        log(map.lastError(), true);
        return false;
    }
    buffer.close();
    scanEntities(entities);
    return true;
}

void PCFManifest::scanEntities(const QByteArray &entities)
{
    if (m_sink) {
        m_sink->setLabel(QString::fromLatin1(PCFText::Scanning));
        // Progress runs in bytes of the lump, set to the buffer position after each line.
        m_sink->setRange(0, entities.size());
    }
    QBuffer buffer;
    buffer.setData(entities);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    const QString effectKey = QString::fromLatin1(EffectKey);
    char next = 0;
    // peek reads ahead without consuming, so the loop stops at the end of the data or at a NUL
    // byte without reading past it.
    while (buffer.peek(&next, 1) == 1 && next != '\0') {
        // Lines that do not split into a key and a value are skipped, as are keys other than
        // effect_name.
        const QString line = readTerminatedString(stream, '\n', LineReserve);
        QString key;
        QString value;
        if (splitKeyValueLine(line, key, value) && key == effectKey) {
            bool found = false;
            // There is no break: every loaded file that defines the system is marked, so two files
            // defining it both enter the manifest.
            for (Record &record : m_records) {
                if (record.document->findParticleSystem(value)) {
                    record.used = true;
                    found = true;
                }
            }
            // Each entity naming an undefined system logs once, so a name that appears twice logs
            // twice.
            if (!found)
                log(QString::fromLatin1(PCFError::ManifestSystemMissing).arg(value), true);
        }
        if (m_sink)
            m_sink->setValue(int(buffer.pos()));
    }
    // The scan may stop at a NUL before the end, so progress is set to the full size here.
    if (m_sink)
        m_sink->setValue(entities.size());
}

bool PCFManifest::writeManifest(const QString &mapPath)
{
    // The order of the records, and so of the manifest lines, is the order of the names given to
    // load.
    const QStringList used = usedFiles();
    if (used.isEmpty()) {
        log(QString::fromLatin1(PCFError::ManifestNothingUsed), true);
        return false;
    }
    const QString path = manifestPath(mapPath);
    const QByteArray text = manifestText(used);
    CSaveFile file(path);
    // Opening, a short write and a failed commit all count as failure. The message is built,
    // cancelWriting is called, and then the message is logged.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString message =
            file.failure(QString::fromLatin1(PCFError::ManifestUnwritable).arg(path));
        file.cancelWriting();
        log(message, true);
        return false;
    }
    log(QString::fromLatin1(PCFText::Wrote).arg(path), false);
    return true;
}

QStringList PCFManifest::loadedFiles() const
{
    QStringList names;
    // Every loaded file appears here, marked or not.
    for (const Record &record : m_records)
        names << record.fileName;
    return names;
}

QStringList PCFManifest::usedFiles() const
{
    QStringList names;
    for (const Record &record : m_records) {
        if (record.used)
            names << record.fileName;
    }
    return names;
}
