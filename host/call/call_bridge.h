#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The one object the call page sees over the web channel: numbered commands go out, answers and
// room events come back, each event with a snapshot of the room as the page sees it.
class CallBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady() { emit ready(); }
    // `failure` is empty or one of the page's failure codes.
    Q_INVOKABLE void answer(int id, const QString &failure, const QVariantMap &snapshot)
    {
        emit answered(id, failure, snapshot);
    }
    Q_INVOKABLE void report(const QString &event, const QVariantMap &details, const QVariantMap &snapshot)
    {
        emit reported(event, details, snapshot);
    }
signals:
    // To the page: {id, op, args}.
    void command(const QVariantMap &command);

    void ready();
    void answered(int id, const QString &failure, const QVariantMap &snapshot);
    void reported(const QString &event, const QVariantMap &details, const QVariantMap &snapshot);
};
