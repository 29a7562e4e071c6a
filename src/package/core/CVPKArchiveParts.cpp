#include "CVPKArchiveParts.h"

#include "PackageErrors.h"
#include "ReadForUser.h"

namespace {

// What a part may be found as: a file, or a link ReadForUser then judges.
bool mayHoldData(const DurableFile::FileState &state)
{
    return state.isRegular() || state.isLink();
}

} // namespace

void CVPKArchiveParts::hold(FolderHandle folder, const QString &base)
{
    clear();
    m_folder = std::move(folder);
    m_base = base;
}

void CVPKArchiveParts::clear()
{
    m_open.clear();
    m_folder = FolderHandle();
    m_base.clear();
    m_listed = false;
    m_folded.clear();
}

QString CVPKArchiveParts::name(const QString &base, int index)
{
    return base + QStringLiteral("_%1.vpk").arg(index, 3, 10, QLatin1Char('0'));
}

QFile *CVPKArchiveParts::part(int index, QString &error)
{
    const auto known = m_open.find(index);
    if (known != m_open.end())
        return known->second.get();

    const QString wanted = name(m_base, index);
    if (!m_folder.isOpen()) {
        error = PackageErrors::packagePartOpen(m_folder.filePath(wanted), m_folder.openError());
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    QString reason;
    QString used = wanted;
    bool opened = false;
    if (m_folder.stateAt(wanted).id.isValid()) {
        opened = ReadForUser::openFollowingLinks(*file, m_folder, wanted, &reason);
    } else if (const FolderHandle::Entry *entry = otherCase(wanted)) {
        // Packages copied from case-insensitive systems keep names such as
        // "PAK01_000.VPK" beside "pak01_dir.vpk". A file is opened only while
        // it is the one listed.
        used = entry->name;
        opened = ReadForUser::openListedEntry(*file, m_folder, *entry, &reason);
    } else {
        error = QString::fromLatin1(PackageErrors::PackageMissing);
        return nullptr;
    }
    if (!opened) {
        error = PackageErrors::packagePartOpen(m_folder.filePath(used), reason);
        return nullptr;
    }
    return m_open.emplace(index, std::move(file)).first->second.get();
}

const FolderHandle::Entry *CVPKArchiveParts::otherCase(const QString &wanted)
{
    if (!m_listed) {
        m_listed = true;
        // A folder that cannot be listed has no part in another case.
        QVector<FolderHandle::Entry> entries;
        m_folder.list(entries);
        for (FolderHandle::Entry &entry : entries) {
            // A file or link wins over a pipe or folder of the same name; the
            // latter is kept only to say why it is not read.
            FolderHandle::Entry &slot = m_folded[entry.name.toCaseFolded()];
            if (slot.name.isEmpty() || (!mayHoldData(slot.state) && mayHoldData(entry.state)))
                slot = std::move(entry);
        }
    }
    const auto found = m_folded.constFind(wanted.toCaseFolded());
    return found == m_folded.constEnd() ? nullptr : &found.value();
}
