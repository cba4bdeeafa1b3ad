#pragma once

#include "screens/events/events_list_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The events list's rows for a virtualised view. A new set of rows is applied as removals and
// insertions between the rows both sets share at their start and end, so the rows in view stay
// put when older events arrive above them.
class EventsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the events list")

public:
    enum Role {
        // "hint", "pastHeader", "eventsHeader", "bandsHeader", "event", "noEvents", "band", "end".
        KindRole = Qt::UserRole + 1,
        CountRole,
        // The event of an event row, the band of a band row.
        EventRole,
        BandRole,
        // Tells rows apart across updates.
        KeyRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row with `key` now; -1 when none has it.
    Q_INVOKABLE int rowOfKey(const QString &key) const;

    const QList<EventsListRow> &rows() const { return m_rows; }
    void setRows(QList<EventsListRow> rows);

private:
    QList<EventsListRow> m_rows;
};
