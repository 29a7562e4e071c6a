#pragma once

#include <QByteArray>
#include <QString>

// The input of the package search's fuzz targets: a byte of flags (bit 0:
// case counts), the pattern in UTF-8, a NUL, the name in UTF-8.
struct SearchInput
{
    bool caseSensitive = false;
    QString pattern;
    QString name;

    static SearchInput read(const QByteArray &input)
    {
        SearchInput in;
        in.caseSensitive = !input.isEmpty() && (input[0] & 1);
        const QByteArray rest = input.mid(1);
        const qsizetype cut = rest.indexOf('\0');
        in.pattern = QString::fromUtf8(rest.left(cut < 0 ? rest.size() : cut));
        in.name = cut < 0 ? QString() : QString::fromUtf8(rest.mid(cut + 1));
        return in;
    }

    // The failure's details, where the search's answer `found` is wrong.
    QString describe(bool found) const
    {
        return QStringLiteral("pattern \"%1\", name \"%2\", case %3: search %4")
            .arg(pattern, name, caseSensitive ? "counts" : "does not count",
                 found ? "matches" : "does not match");
    }

    static QByteArray make(bool caseSensitive, const QString &pattern, const QString &name)
    {
        return char(caseSensitive ? 1 : 0) + pattern.toUtf8() + '\0' + name.toUtf8();
    }
};
