/*
 * Finds the files a material script names and scans the scripts among them in turn.
 * scanMaterialScript runs a MaterialScan over each line, sending include, material-key and
 * texture-key values to their handlers. Each new script entry goes to followMaterialScript, which
 * reads it through scanScriptFile and so re-enters scanMaterialScript. The recursion shares one
 * CScanFoundList and one error list, and CScanFoundList::Nesting bounds its depth.
 */
#include "MaterialScanner.h"

#include "CPath.h"
#include "CScanFoundList.h"
#include "CScanRecord.h"
#include "PakfileErrors.h"
#include "ScanPath.h"
#include "functions.h"

namespace {

const QString IncludeKey = QStringLiteral("include");
const QString MaterialsPrefix = QStringLiteral("materials/");
const QString ScriptSuffix = QStringLiteral(".vmt");
const QString SpriteSuffix = QStringLiteral(".spr");
const QString TextureSuffix = QStringLiteral(".vtf");

// Returns the first case-insensitive match, or -1; for texture keys the index also selects the
// parallel textureExceptions entry.
int indexOfKey(const QStringList &keys, const QString &key)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void chopSuffix(QString &value, const QString &suffix)
{
    if (value.endsWith(suffix, Qt::CaseInsensitive))
        value.chop(suffix.size());
}

class MaterialScan
{
public:
    MaterialScan(CScanFoundList &found, const MaterialKeys &keys, const QString &baseDirectory,
                 QStringList *errors)
        : m_found(found)
        , m_keys(keys)
        , m_base(baseDirectory)
        , m_errors(errors)
    {}

    void run(const CScanRecord &record)
    {
        QString key, value, comment;
        for (const QByteArray &line : record.lines) {
            parseKeyValue(ScanPath::textBeforeNul(line), key, value, comment);
            ScanPath::clean(value);
            if (key.isEmpty() || value.isEmpty())
                continue;
            // Checked in this order, so include wins over both lists, and a key that is in both
            // lists counts as a material key.
            if (key.compare(IncludeKey, Qt::CaseInsensitive) == 0) {
                include(value);
                continue;
            }
            if (indexOfKey(m_keys.materialKeys, key) >= 0) {
                material(value);
                continue;
            }
            const int textureKey = indexOfKey(m_keys.textureKeys, key);
            // QList::value yields an empty exception list when textureExceptions is shorter than
            // textureKeys.
            if (textureKey >= 0)
                texture(value, m_keys.textureExceptions.value(textureKey));
        }
    }

private:
    // An include names its file from the game folder, "materials/" and ".vmt"
    // included.
    void include(const QString &value)
    {
        const QString entry =
            ScanPath::admit(ScanPath::collapsed(value), m_found, m_base, m_errors);
        // A null entry, or one that add refuses, stops here before any read.
        if (entry.isNull() || !m_found.add(entry))
            return;
        follow(entry);
    }

    void material(QString value)
    {
        // A value already ending in ".vmt" would otherwise name "x.vmt.vmt".
        chopSuffix(value, ScriptSuffix);
        // Example: "metal/floor.VMT" is chopped to "metal/floor" and built as
        // "materials/metal/floor.vmt".
        const QString built = ScanPath::collapsed(MaterialsPrefix + value + ScriptSuffix);
        const QString entry = ScanPath::admit(built, m_found, m_base, m_errors);
        if (entry.isNull() || !m_found.add(entry))
            return;
        follow(entry);

        // A sprite script beside the material counts only when it is on disk.
        if (m_base.isEmpty())
            return;
        // The sprite name comes from the built path, not the resolved entry:
        // "materials/metal/floor.vmt" gives "materials/metal/floor.spr"; an empty resolve means it
        // is not on disk.
        const QString sprite = built.left(built.size() - ScriptSuffix.size()) + SpriteSuffix;
        const CPath onDisk = CPath(sprite, true).resolve(m_base, false, m_found.listings());
        if (onDisk.isEmpty())
            return;
        const QString spriteEntry = onDisk.toString();
        if (m_found.add(spriteEntry))
            follow(spriteEntry);
    }

    void texture(QString value, const QStringList &exclusions)
    {
        chopSuffix(value, TextureSuffix);
        // Exceptions are matched after ".vtf" is chopped, so "Dummy.vtf" and "dummy" both match an
        // exception "dummy".
        if (exclusions.contains(value, Qt::CaseInsensitive))
            return;
        const QString entry =
            ScanPath::admit(MaterialsPrefix + value + TextureSuffix, m_found, m_base, m_errors);
        // Textures are recorded, never read.
        if (!entry.isNull())
            m_found.add(entry);
    }

    void follow(const QString &entry)
    {
        followMaterialScript(entry, m_found, m_keys, m_base, m_errors, PakfileError::UnableToRead);
    }

    CScanFoundList &m_found;
    const MaterialKeys &m_keys;
    const QString m_base;
    QStringList *m_errors;
};

// Reads the script at base + entry and scans it, or logs `readError` for it
// with the reason it did not read.
void scanScriptFile(const QString &entry, CScanFoundList &found, const MaterialKeys &keys,
                    const QString &baseDirectory, QStringList *errors, const char *readError)
{
    QString reason;
    // readFileLines fills reason, which goes to the log together with readError.
    const std::unique_ptr<CScanRecord> record = readFileLines(baseDirectory + entry, &reason);
    if (!record) {
        ScanPath::log(errors, readError, entry, reason);
        return;
    }
    scanMaterialScript(*record, found, keys, baseDirectory, errors);
}

} // namespace

void scanMaterialScript(const CScanRecord &record, CScanFoundList &found, const MaterialKeys &keys,
                        const QString &baseDirectory, QStringList *errors)
{
    MaterialScan(found, keys, baseDirectory, errors).run(record);
}

void followMaterialScript(const QString &entry, CScanFoundList &found, const MaterialKeys &keys,
                          const QString &baseDirectory, QStringList *errors, const char *readError)
{
    // A missing file or a folder returns before Nesting is taken, so such entries never count
    // towards the depth limit.
    if (!ScanPath::namesNonFolder(baseDirectory, entry))
        return;
    // The guard is built per call; when allowed() is false nothing is read, and NestedTooDeeply
    // names the entry instead.
    CScanFoundList::Nesting nesting(found);
    if (!nesting.allowed()) {
        ScanPath::log(errors, PakfileError::NestedTooDeeply, entry);
        return;
    }
    // scanScriptFile runs inside ScanPath::withinMemory, which is handed the same readError and
    // entry it logs with.
    ScanPath::withinMemory(errors, readError, entry, scanScriptFile, entry, found, keys,
                           baseDirectory, errors, readError);
}
