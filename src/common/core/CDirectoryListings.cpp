#include "CDirectoryListings.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDirIterator>
#endif

namespace {

// A name from the system: ASCII needs no decoding. Null for a name that
// does not decode, whose text would name another file (or none): the disk
// would be asked about that one, so it is left out, as the toolkit's own
// listings leave it.
QString decoded(const char *name)
{
    const char *c = name;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    if (!*c)
        return QString::fromLatin1(name, int(c - name));
    QString text = QFile::decodeName(name);
    return QFile::encodeName(text) == name ? text : QString();
}

#ifdef Q_OS_UNIX
// The entries a resolve may take, as `add(name, isDir)`, read straight from
// the system: a game folder holds thousands of names, and the toolkit's
// iterator builds a file-information object for each. Kinds come from the
// listing itself where the file system gives them; no look at each entry.
template <typename Add>
void list(const QString &folder, Add add)
{
    const int handle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    DIR *entries = ::fdopendir(handle);
    if (!entries) {
        ::close(handle);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(handle, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Links, devices, pipes and sockets are never taken.
        if (type != DT_DIR && type != DT_REG)
            continue;
        const QString text = decoded(name);
        if (!text.isNull())
            add(text, type == DT_DIR);
    }
    ::closedir(entries);
}
#else
template <typename Add>
void list(const QString &folder, Add add)
{
    QDirIterator names(folder, QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot |
                                   QDir::Hidden);
    while (names.hasNext()) {
        names.next();
        const QFileInfo info = names.fileInfo();
        add(info.fileName(), info.isDir());
    }
}
#endif

} // namespace

QString CDirectoryListings::folded(const QString &name)
{
    const QChar *const begin = name.constData();
    const QChar *const end = begin + name.size();
    const QChar *upper = nullptr;
    for (const QChar *c = begin; c != end; ++c) {
        if (c->unicode() >= 0x80)
            return name.toCaseFolded();
        if (!upper && c->unicode() >= 'A' && c->unicode() <= 'Z')
            upper = c;
    }
    if (!upper)
        return name;
    QString key = name;
    for (QChar *c = key.data() + (upper - begin), *const last = key.data() + key.size(); c != last;
         ++c) {
        if (c->unicode() >= 'A' && c->unicode() <= 'Z')
            *c = QChar(c->unicode() + ('a' - 'A'));
    }
    return key;
}

void CDirectoryListings::Listing::add(const QString &name, bool isDir)
{
    const int index = int(items.size());
    Item item;
    item.entry.name = name;
    item.entry.isDir = isDir;
    const auto first = byFolded.emplace(folded(name), index);
    if (!first.second) {
        item.next = first.first->second;
        first.first->second = index;
    }
    items.push_back(std::move(item));
}

CDirectoryListings::Listing &CDirectoryListings::listing(const QString &folder)
{
    const auto it = m_listings.find(folder);
    if (it != m_listings.end())
        return it->second;
    Listing &entries = m_listings[folder];
    list(folder, [&entries](const QString &name, bool isDir) { entries.add(name, isDir); });
    return entries;
}

QVector<CDirectoryListings::Entry> CDirectoryListings::matches(const QString &folder,
                                                               const QString &name)
{
    Listing &entries = listing(folder);
    QVector<Entry> found;
    const auto first = entries.byFolded.find(folded(name));
    if (first == entries.byFolded.end())
        return found;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int i = first->second; i >= 0; i = entries.items[size_t(i)].next) {
        Entry &entry = entries.items[size_t(i)].entry;
        // Folding is the index only; the comparison the single look-up makes
        // has the last word.
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry.readable < 0)
            entry.readable = QFileInfo(prefix + entry.name).isReadable() ? 1 : 0;
        found.append(entry);
    }
    return found;
}
