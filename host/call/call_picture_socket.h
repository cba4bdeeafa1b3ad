#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QWebSocket;
class QWebSocketServer;

// The road the call page's video frames take to the program: a WebSocket on loopback, in binary
// messages, where the web channel would carry every frame as text. Only the page that was told
// the address, with its secret path, is let in. Each message is answered once it was handled, so
// the page sends the next without a backlog.
class CallPictureSocket : public QObject
{
    Q_OBJECT
public:
    // The largest frame the page hands over, in pixels a side: the largest tile drawn.
    static constexpr int largestSide = 640;
    // A header longer than this is no header of the page's.
    static constexpr quint32 largestHeader = 4096;

    explicit CallPictureSocket(QObject *parent = nullptr);
    ~CallPictureSocket() override;

    // Where the page connects; empty when no port could be opened.
    QString address() const;

signals:
    // One frame: raw pixels laid out as `shape` says ("trackId", "format", "width", "height",
    // "layout": one {"offset", "stride"} per plane).
    void pictureArrived(const QString &trackId, const QVariantMap &shape, const QByteArray &pixels);

private:
    void takeConnection();
    void takeMessage(const QByteArray &message);

    QWebSocketServer *m_server;
    QPointer<QWebSocket> m_page;
    QString m_secret;
};
