#pragma once

#include "models/radio_station.h"
#include "screens/admin/webhook_field_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

class ChatService;
class Router;
class SnackBarHost;

// The administrators' page of the stations' Discord webhook addresses: one field per station,
// each saved on its own; an empty field disables that station's webhook.
class AdminRadioWebhooksScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The orange notice under the introduction; empty when there is none.
    Q_PROPERTY(QString info READ info NOTIFY infoChanged)
    Q_PROPERTY(WebhookFieldModel *fields READ fields CONSTANT)

public:
    struct Dependencies
    {
        Router &router;
        SnackBarHost &snackBars;
        ChatService &chat;
        RadioStationTable stations;
    };

    // Loads the addresses at once.
    explicit AdminRadioWebhooksScreenState(Dependencies dependencies, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString info() const { return m_info; }
    WebhookFieldModel *fields() { return &m_fields; }

    // Replaces every field's text with the server's.
    Q_INVOKABLE void load();
    // A field's text as typed.
    Q_INVOKABLE void setUrl(int row, const QString &url);
    // Saves one station's field, trimmed; saves of different stations run side by side.
    Q_INVOKABLE void save(int row);
    Q_INVOKABLE void back();

signals:
    void loadingChanged();
    void infoChanged();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> store(QString stationId, QString url);
    void setLoading(bool loading);
    void setInfo(const QString &info);

    Dependencies m_deps;
    WebhookFieldModel m_fields;
    bool m_loading = true;
    QString m_info;
};
