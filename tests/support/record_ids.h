#pragma once

#include <QList>
#include <QStringList>

// The ids of records that carry one (messages, rooms), in their order: what a test compares.
template <typename Record> QStringList idsOf(const QList<Record> &records)
{
    QStringList ids;
    for (const Record &record : records)
        ids.append(record.id);
    return ids;
}
