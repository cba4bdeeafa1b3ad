#pragma once

#include "models/event.h"
#include "providers/async_holder.h"
#include "providers/async_value.h"
#include "providers/provider_lease.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class MapEnvironment;
class QNetworkAccessManager;
class Router;
class UrlOpener;

// What the band and venue pages share: the page data of one holder, its loading and error, the
// events of the answer parted at today, and the taps on the header's back button, an event card
// and an outside link. Everything is derived again at each change of the holder.
class DetailPageState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // The first load runs: only a spinner shows.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "Fehler: " and the reason when the request or the reading of its answer failed; else empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The page's record and events were read.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    // Event records, oldest first.
    Q_PROPERTY(QVariantList upcoming READ upcoming NOTIFY changed)
    // Event records, newest first, undated last, at most 30.
    Q_PROPERTY(QVariantList past READ past NOTIFY changed)

public:
    using PageHolder = AsyncValue<QJsonObject>;

    struct Dependencies
    {
        Router &router;
        // Opens the page's web links; none: taps on them do nothing.
        QPointer<UrlOpener> opener;
        // The local calendar day that counts as today; none: the system's.
        std::function<QDate()> today = {};
        // Where the maps come from; none: the page shows no map.
        QPointer<MapEnvironment> maps = {};
        // Fetches the venue marker's picture.
        QNetworkAccessManager *network = nullptr;
    };

    bool loading() const;
    QString errorText() const { return m_error; }
    bool ready() const { return m_ready; }
    QVariantList upcoming() const { return m_upcoming; }
    QVariantList past() const { return m_past; }

    Q_INVOKABLE void back();
    // A tap on the card of an Event record: its page opens above this one.
    Q_INVOKABLE void openEvent(const QVariant &event);

signals:
    void changed();

protected:
    DetailPageState(Dependencies deps, QObject *parent);

    // Starts showing the holder's answers; the page calls it once it can read them.
    void watch(ProviderLease<PageHolder> holder);
    // Reads the page's own record from `answer` ("band" or "location" in it, else the whole), with
    // the answer's events newest first; false with the reason when it cannot be read.
    virtual bool readRecord(const QJsonObject &answer, const QList<Event> &events, QDate today,
                            QString *error) = 0;
    // Opens a web link; any other address counts as none.
    void openWebLink(const std::optional<QString> &address) const;
    QDate today() const;
    const Dependencies &dependencies() const { return m_deps; }

private:
    void rebuild();
    // The reason the answer cannot be shown; empty once shown or while there is none.
    QString readAnswer();

    Dependencies m_deps;
    ProviderLease<PageHolder> m_holder;
    AsyncHolder::Listening m_listening;
    QString m_error;
    bool m_ready = false;
    QVariantList m_upcoming;
    QVariantList m_past;
};
