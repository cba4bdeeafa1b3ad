#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The emoji picker's emojis by category: Unicode's fully-qualified emojis, grouped as Unicode
// groups them, made into a table at build time (tools/emoji_table.cpp).
namespace EmojiCatalog {

struct Category
{
    QString name;
    QStringList emojis;

    bool operator==(const Category &) const = default;
};

// The table's text: one category a line, its name, a tab and its emojis separated by blanks.
// A line that is not of that form makes the whole table unreadable: no categories.
QList<Category> read(const QByteArray &table);

// The table built into the library, read on first use; no categories when it is missing or
// broken.
const QList<Category> &standard();

} // namespace EmojiCatalog
