#pragma once

#include <QByteArray>
#include <QVector>

#include <optional>

// Whether a user may read, write or pass through a file or folder, judged as
// the system judges it: the owner's bits for the owner; else the access list
// (named users, the owning and named groups under the mask, then others),
// which the system consults only where the group class has a bit; else the
// group's or others' bits. Pure, on the stored bytes of the list, so that it
// can be tested on bytes and judged for another user than this process.
namespace AccessCheck {

enum Right : quint32
{
    Search = 1,
    Write = 2,
    Read = 4,
};

// A file or folder as the system keeps it: owner, group, permission bits,
// and its access list in the stored form (empty for none).
struct Object
{
    quint32 user = 0;
    quint32 group = 0;
    quint32 mode = 0;
    QByteArray list;
};

// Who asks: a user and every group they are in (their own included). Where
// their groups are not known, an answer holds only where it holds for every
// mix of groups they could be in.
struct Asker
{
    quint32 user = 0;
    std::optional<QVector<quint32>> groups;
};

// True where `asker` has every one of `rights` on `object`. Root has all.
// A list that is not one grants nothing.
bool allows(const Object &object, const Asker &asker, quint32 rights);

// The file or folder open as `handle` (any kind of handle) as the system
// keeps it; nothing where its state or its list cannot be read.
std::optional<Object> objectOf(int handle);

// The user `user` as the system's user and group databases know them; their
// groups unknown where the user is, or where their groups cannot be read.
Asker known(quint32 user);

} // namespace AccessCheck
