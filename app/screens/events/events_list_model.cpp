/*
 * Exposes the events list's rows to QML by role. Each new set of rows is applied as at most one
 * removal and one insertion over the middle span whose keys differ. Per-row change notices then
 * follow for rows that kept their key but changed content.
 */
#include "screens/events/events_list_model.h"

namespace {

// Names each kind for the `kind` role; `EndSpace` leaves the switch and gets "end".
QString kindName(EventsListRow::Kind kind)
{
    switch (kind) {
    case EventsListRow::Kind::PastHint:
        return QStringLiteral("hint");
    case EventsListRow::Kind::PastHeader:
        return QStringLiteral("pastHeader");
    case EventsListRow::Kind::EventsHeader:
        return QStringLiteral("eventsHeader");
    case EventsListRow::Kind::BandsHeader:
        return QStringLiteral("bandsHeader");
    case EventsListRow::Kind::Event:
        return QStringLiteral("event");
    case EventsListRow::Kind::NoEvents:
        return QStringLiteral("noEvents");
    case EventsListRow::Kind::Band:
        return QStringLiteral("band");
    case EventsListRow::Kind::EndSpace:
        break;
    }
    return QStringLiteral("end");
}

} // namespace

int EventsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant EventsListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and any index with a parent, as the list is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EventsListRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case CountRole:
        return row.count;
    case EventRole:
        return QVariant::fromValue(row.event);
    case BandRole:
        return QVariant::fromValue(row.band);
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> EventsListModel::roleNames() const
{
    return {
        {KindRole, "kind"}, {CountRole, "count"}, {EventRole, "event"}, {BandRole, "band"}, {KeyRole, "key"}};
}

// A linear scan; when keys repeat, the first match wins.
int EventsListModel::rowOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return static_cast<int>(i);
    }
    return -1;
}

void EventsListModel::setRows(QList<EventsListRow> rows)
{
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    // Counts rows whose keys match at the start, then at the end, with tail capped so the two runs
    // never overlap. Example: old keys A B C D and new keys A X D give head 1 and tail 1, so B and
    // C are removed and X is inserted at row 1.
    qsizetype head = 0;
    while (head < oldSize && head < newSize && m_rows.at(head).key == rows.at(head).key)
        ++head;
    qsizetype tail = 0;
    while (tail < oldSize - head && tail < newSize - head &&
           m_rows.at(oldSize - 1 - tail).key == rows.at(newSize - 1 - tail).key)
        ++tail;

    if (oldSize - tail > head) {
        beginRemoveRows({}, static_cast<int>(head), static_cast<int>(oldSize - tail - 1));
        m_rows.remove(head, oldSize - tail - head);
        endRemoveRows();
    }
    if (newSize - tail > head) {
        beginInsertRows({}, static_cast<int>(head), static_cast<int>(newSize - tail - 1));
        // The new span is inserted as default rows inside the begin/end pair, then filled from the
        // new list before the view reads it.
        m_rows.insert(head, newSize - tail - head, EventsListRow());
        for (qsizetype i = head; i < newSize - tail; ++i)
            m_rows[i] = rows.at(i);
        endInsertRows();
    }
    // The rows kept at either end may show new content, a header its new count.
    for (qsizetype i = 0; i < newSize; ++i) {
        // Compares whole rows, so a row whose key stayed but whose event, band or count changed
        // gets its own `dataChanged`; freshly inserted rows already equal theirs and are skipped.
        if (m_rows.at(i) == rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
}
