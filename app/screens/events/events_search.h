#pragma once

#include "models/band.h"
#include "models/event.h"

#include <QList>
#include <QString>

// The events list's search text: an event matches when its title, venue, city or one of its
// bands' names contains the text, a band when its name or one of its genres does; all compared
// without regard to case. The empty text matches everything.
class EventsSearch
{
public:
    explicit EventsSearch(const QString &query = {}) : m_query(query) {}

    bool isEmpty() const { return m_query.isEmpty(); }
    bool matches(const Event &event) const;
    bool matches(const Band &band) const;

    template <typename Record> QList<Record> filter(const QList<Record> &records) const
    {
        if (isEmpty())
            return records;
        QList<Record> kept;
        for (const Record &record : records) {
            if (matches(record))
                kept.append(record);
        }
        return kept;
    }

private:
    // Compares in place: a lower-cased copy of every field cost most of a keystroke.
    bool found(const QString &text) const { return text.contains(m_query, Qt::CaseInsensitive); }

    QString m_query;
};
