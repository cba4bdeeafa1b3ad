/*
 * Holds one editable webhook address field per radio station for QML. The constructor fixes the
 * rows from the station table once, and nothing here inserts or removes rows afterwards. setUrl
 * and setSaving change one row and report only the changed role. setUrls fills every row from a
 * map keyed by station id, and rowOf maps an id back to its row for callers that get answers by
 * station.
 */
#include "screens/admin/webhook_field_model.h"

WebhookFieldModel::WebhookFieldModel(const RadioStationTable &stations, QObject *parent)
    : QAbstractListModel(parent)
{
    // Each field starts with an empty url and saving false, from the Field defaults, and rows keep
    // the table's iteration order.
    for (const RadioStation &station : stations)
        m_fields.append({.stationId = station.id, .stationName = station.name});
}

int WebhookFieldModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant WebhookFieldModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of other models, rows out of range and child indexes, so the at() below only
    // sees valid rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Field &field = m_fields.at(index.row());
    switch (role) {
    case StationIdRole:
        return field.stationId;
    case StationNameRole:
        return field.stationName;
    case UrlRole:
        return field.url;
    case SavingRole:
        return field.saving;
    default:
        return {};
    }
}

QHash<int, QByteArray> WebhookFieldModel::roleNames() const
{
    // QML reads the url role under the name "address".
    return {{StationIdRole, "stationId"},
            {StationNameRole, "stationName"},
            {UrlRole, "address"},
            {SavingRole, "saving"}};
}

void WebhookFieldModel::setUrl(int row, const QString &url)
{
    // Unchanged text emits nothing, so writing back what a field already holds causes no further
    // dataChanged; row must be a valid row.
    if (m_fields.at(row).url == url)
        return;
    m_fields[row].url = url;
    emit dataChanged(index(row), index(row), {UrlRole});
}

void WebhookFieldModel::setUrls(const QMap<QString, QString> &urls)
{
    // A station missing from the map gets the empty text, so an earlier address is cleared, and
    // map keys without a row are ignored; for example the map {a: X} over rows a and b gives a = X
    // and b = "".
    for (qsizetype row = 0; row < m_fields.size(); ++row)
        setUrl(int(row), urls.value(m_fields.at(row).stationId));
}

void WebhookFieldModel::setSaving(int row, bool saving)
{
    if (m_fields.at(row).saving == saving)
        return;
    m_fields[row].saving = saving;
    emit dataChanged(index(row), index(row), {SavingRole});
}

int WebhookFieldModel::rowOf(const QString &stationId) const
{
    // Linear scan in row order, so if ids repeat the first matching row is returned.
    for (qsizetype row = 0; row < m_fields.size(); ++row) {
        if (m_fields.at(row).stationId == stationId)
            return int(row);
    }
    return -1;
}
