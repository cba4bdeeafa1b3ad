/*
 * Parses the emoji picker's table of tab-separated category lines. The built-in resource is parsed
 * once and kept in a function-local static.
 */
#include "data/emoji_catalog.h"

#include <QDebug>
#include <QFile>

namespace EmojiCatalog {

QList<Category> read(const QByteArray &table)
{
    QList<Category> categories;
    const QStringList lines = QString::fromUtf8(table).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // With no tab, indexOf gives -1, so left and mid both yield the whole line; the tab < 0
        // check below then rejects it.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString name = line.left(tab).trimmed();
        const QStringList emojis = line.mid(tab + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tab < 0 || name.isEmpty() || emojis.isEmpty()) {
            qWarning() << "[EmojiCatalog] unreadable table line:" << line.left(60);
            // One bad line discards every category already read.
            return {};
        }
        categories.append({name, emojis});
    }
    return categories;
}

const QList<Category> &standard()
{
    // The lambda runs only once. A failed open is cached too, so later calls return the same empty
    // list.
    static const QList<Category> categories = [] {
        QFile file(QStringLiteral(":/emoji/emoji_table.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "[EmojiCatalog] no emoji table:" << file.errorString();
            return QList<Category>();
        }
        return read(file.readAll());
    }();
    return categories;
}

} // namespace EmojiCatalog
