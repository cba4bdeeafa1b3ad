#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <functional>

// Fetches what a map page names (style, sources, tiles, sprites, glyphs) for the page, so the page
// itself reaches no server and no server has to allow the page's origin. Plain GETs with no
// cookie and no session token, each with a size and a time limit, and no disk cache: with one,
// Qt 6.4 answers a 5xx with the error's body followed by the cached body. The network access runs
// on a thread of its own; answers come back on the thread that asked.
class MapResourceFetch : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        // A style or sprite JSON, a tile, a sprite sheet or a glyph range.
        qint64 maxBytes = 2 * 1024 * 1024;
        std::chrono::milliseconds timeout = std::chrono::seconds(10);
    };

    struct Answer
    {
        // Empty when the body came.
        QString error;
        // HTTP status; 0 when no answer arrived.
        int status = 0;
        QByteArray base64Body;
        QByteArray cacheControl;
        QByteArray expires;

        bool ok() const { return error.isEmpty(); }
    };
    using Done = std::function<void(Answer)>;

    explicit MapResourceFetch(Config config, QObject *parent = nullptr);
    ~MapResourceFetch() override;

    // Starts fetching `url`; `done` runs on this object's thread once, unless `receiver` went or
    // the fetch was cancelled. The number names the fetch for `cancel`.
    quint64 fetch(const QUrl &url, QObject *receiver, Done done);
    void cancel(quint64 fetchId);

private:
    class Worker;
    struct Waiting
    {
        QPointer<QObject> receiver;
        Done done;
    };

    void answered(quint64 fetchId, const Answer &answer);

    QThread m_thread;
    Worker *m_worker;
    quint64 m_lastId = 0;
    QHash<quint64, Waiting> m_waiting;
};
