#pragma once

// The stored form of an access list, as the system keeps it, for the parts
// of the program that read, make and judge lists; not for use elsewhere.

#include <QByteArray>
#include <QtEndian>

#include <optional>
#include <vector>

namespace AccessListEntries {

// A version, then entries of a tag, permissions and an id, sorted by tag and
// then id.
constexpr quint32 Version = 2;
constexpr int HeaderSize = 4;
constexpr int EntrySize = 8;
constexpr quint16 UserObject = 0x01;
constexpr quint16 User = 0x02;
constexpr quint16 GroupObject = 0x04;
constexpr quint16 Group = 0x08;
constexpr quint16 Mask = 0x10;
constexpr quint16 Other = 0x20;
// The id of entries that name nobody.
constexpr quint32 NoId = 0xffffffff;

// A list's entries as they are stored; nothing where it is not a list.
struct Entry
{
    quint16 tag = 0;
    quint16 rights = 0;
    quint32 id = NoId;
};

inline std::optional<std::vector<Entry>> entriesOf(const QByteArray &list)
{
    if (list.size() < HeaderSize || (list.size() - HeaderSize) % EntrySize != 0 ||
        qFromLittleEndian<quint32>(list.constData()) != Version)
        return std::nullopt;
    std::vector<Entry> entries;
    for (int at = HeaderSize; at < list.size(); at += EntrySize) {
        const char *entry = list.constData() + at;
        entries.push_back(Entry{qFromLittleEndian<quint16>(entry),
                                quint16(qFromLittleEndian<quint16>(entry + 2) & 07),
                                qFromLittleEndian<quint32>(entry + 4)});
    }
    return entries;
}

inline QByteArray listOf(const std::vector<Entry> &entries)
{
    QByteArray list(HeaderSize, '\0');
    qToLittleEndian<quint32>(Version, list.data());
    for (const Entry &e : entries) {
        char entry[EntrySize];
        qToLittleEndian<quint16>(e.tag, entry);
        qToLittleEndian<quint16>(e.rights, entry + 2);
        qToLittleEndian<quint32>(e.id, entry + 4);
        list.append(entry, EntrySize);
    }
    return list;
}

// Rights of an entry that has no id: the first such entry's.
inline std::optional<quint16> rightsOf(const std::vector<Entry> &entries, quint16 tag)
{
    for (const Entry &e : entries) {
        if (e.tag == tag)
            return e.rights;
    }
    return std::nullopt;
}

} // namespace AccessListEntries
