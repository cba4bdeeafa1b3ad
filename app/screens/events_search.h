#pragma once

#include "models/band.h"
#include "models/event.h"

#include <QList>
#include <QString>

// The events list's search text: an event matches when its title, venue, city or one of its
// bands' names contains the text, a band when its name or one of its genres does; all compared
// lower-cased. The empty text matches everything.
class EventsSearch
{
public:
    explicit EventsSearch(const QString &query = {}) : m_query(query.toLower()) {}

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
    bool found(const QString &text) const { return text.toLower().contains(m_query); }

    QString m_query;
};
