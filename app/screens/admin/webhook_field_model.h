#pragma once

#include "models/radio_station.h"

#include <QAbstractListModel>
#include <QMap>
#include <QQmlEngine>
#include <QSet>

// One webhook address field per station, in the table's order, with whether its save runs.
class WebhookFieldModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the webhook page")

public:
    enum Role {
        StationIdRole = Qt::UserRole + 1,
        StationNameRole,
        UrlRole,
        SavingRole,
    };
    Q_ENUM(Role)

    explicit WebhookFieldModel(const RadioStationTable &stations, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString stationId(int row) const { return m_fields.at(row).stationId; }
    QString url(int row) const { return m_fields.at(row).url; }
    // A field's text as typed.
    void setUrl(int row, const QString &url);
    // Every field's text: the address under its station's id, else the empty text.
    void setUrls(const QMap<QString, QString> &urls);
    bool saving(int row) const { return m_fields.at(row).saving; }
    void setSaving(int row, bool saving);
    // The row of the station with this id; -1 when none.
    int rowOf(const QString &stationId) const;

private:
    struct Field
    {
        QString stationId;
        QString stationName;
        QString url;
        bool saving = false;
    };
    QList<Field> m_fields;
};
