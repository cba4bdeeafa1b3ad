#pragma once

#include <QNetworkReply>

// When Qt gives up on a connection the server dropped, it ends every request it still queues for
// that host with "Connection closed", though none of them was sent. Such a request may go out
// again; bounded, for a host that drops every connection before a request is written.
class UnsentRequest
{
public:
    static constexpr int maxAttempts = 3;

    explicit UnsentRequest(QNetworkReply &reply)
        : m_watch(QObject::connect(&reply, &QNetworkReply::requestSent, &reply, [this] { m_sent = true; }))
    {}
    // The reply itself is deleted later.
    ~UnsentRequest() { QObject::disconnect(m_watch); }
    UnsentRequest(const UnsentRequest &) = delete;
    UnsentRequest &operator=(const UnsentRequest &) = delete;

    // Whether the reply ended on a dropped connection before its request was written.
    bool endedUnsent(const QNetworkReply &reply) const
    {
        return reply.error() == QNetworkReply::RemoteHostClosedError && !m_sent;
    }

private:
    bool m_sent = false;
    QMetaObject::Connection m_watch;
};
