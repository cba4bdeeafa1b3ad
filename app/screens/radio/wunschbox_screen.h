#pragma once

#include "models/radio_station.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class ApiClient;
class Preferences;
class RadioNotifier;
class Router;

// The song-request box: artist, title and an optional message go to the app server for the
// station selected in the radio; a confirmation replaces the form once sent.
class WunschboxScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY inputsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY progressChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY progressChanged)
    // Empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY progressChanged)
    // The title and the artist as typed, under the confirmation.
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY progressChanged)

public:
    struct Dependencies
    {
        Router &router;
        ApiClient &api;
        QPointer<Preferences> preferences;
        // Null where the program has no radio: requests then go to the first station.
        QPointer<RadioNotifier> radio;
        RadioStationTable stations;
    };

    // Takes the sender's name from the preferences at once.
    explicit WunschboxScreenState(Dependencies dependencies, QObject *parent = nullptr);

    QString artist() const { return m_artist; }
    void setArtist(const QString &artist);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    QString error() const { return m_error; }
    QString confirmation() const;
    // The name sent with each request; the page does not show it.
    QString senderName() const { return m_senderName; }

    Q_INVOKABLE void send();
    // The confirmation's button: an empty form again.
    Q_INVOKABLE void startOver();
    Q_INVOKABLE void back();

signals:
    void inputsChanged();
    void progressChanged();

private:
    void loadSenderName();
    QCoro::Task<> submit(QString stationId);

    Dependencies m_deps;
    QString m_artist;
    QString m_title;
    QString m_message;
    bool m_sending = false;
    bool m_sent = false;
    QString m_error;
    QString m_senderName = QStringLiteral("Anonym");
};
