#pragma once

#include "models/event.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the event tile (EventCard.qml) shows for its event: the German date, the location line,
// the band names, the flyer's address and whether the user attends the event. It also writes
// the line about a flyer that failed to load.
class EventCardContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // An Event record.
    Q_PROPERTY(QVariant event READ eventValue WRITE setEventValue NOTIFY eventChanged)
    // The ids of the events the user attends.
    Q_PROPERTY(QStringList attendedIds READ attendedIds WRITE setAttendedIds NOTIFY attendedIdsChanged)
    // "Sa., 3. Mai 2025"; empty without a date.
    Q_PROPERTY(QString dateText READ dateText NOTIFY eventChanged)
    // Whether the location line shows: read from JSON an event always has one, a card's reduced
    // event may not.
    Q_PROPERTY(bool showLocation READ showLocation NOTIFY eventChanged)
    // The venue, then " · " and the city when there is one.
    Q_PROPERTY(QString locationLine READ locationLine NOTIFY eventChanged)
    Q_PROPERTY(QStringList bandNames READ bandNames NOTIFY eventChanged)
    // The band names joined by " · ", for the compact layout.
    Q_PROPERTY(QString bandLine READ bandLine NOTIFY eventChanged)
    // Where the flyer is fetched from; empty: the placeholder shows.
    Q_PROPERTY(QString flyerAddress READ flyerAddress NOTIFY eventChanged)
    Q_PROPERTY(bool attending READ attending NOTIFY attendingChanged)

public:
    using QObject::QObject;

    // The flyer path as an address: trimmed, "//" gets "https:", a path the station's web site
    // in front, and the whole encoded as ECMAScript's encodeURI does. Empty for a blank path.
    static QString resolveImageUrl(const std::optional<QString> &path, const QString &siteUrl);

    Event event() const { return m_event; }
    void setEvent(const Event &event);
    QVariant eventValue() const { return QVariant::fromValue(m_event); }
    // Anything but an Event record reads as an empty event.
    void setEventValue(const QVariant &value) { setEvent(value.value<Event>()); }
    QStringList attendedIds() const { return m_attendedIds; }
    void setAttendedIds(const QStringList &ids);

    QString dateText() const;
    bool showLocation() const { return m_event.locationName.has_value(); }
    QString locationLine() const;
    QStringList bandNames() const;
    QString bandLine() const { return bandNames().join(QStringLiteral(" · ")); }
    QString flyerAddress() const;
    bool attending() const { return m_attendedIds.contains(m_event.id); }

    // The flyer could not be loaded for `error`: logs it and drops the flyer from the engine's
    // image cache.
    Q_INVOKABLE void reportFlyerFailure(const QString &error) const;

signals:
    void eventChanged();
    void attendedIdsChanged();
    void attendingChanged();

private:
    Event m_event;
    QStringList m_attendedIds;
};
