#pragma once

#include <QList>
#include <QString>

// Emoji reactions of one message with their counts, in the order the emojis first appeared.
class ReactionCounts
{
public:
    struct Entry
    {
        QString emoji;
        qint64 count = 0;

        bool operator==(const Entry &) const = default;
    };

    // Replaces the count of a known emoji in its place, or appends a new one.
    void set(const QString &emoji, qint64 count);
    // 0 for an emoji nobody chose.
    qint64 value(const QString &emoji) const;

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const ReactionCounts &) const = default;

private:
    QList<Entry> m_entries;
};
