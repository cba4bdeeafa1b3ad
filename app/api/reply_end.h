#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>

// Waits for a reply to finish or to be deleted, whichever comes first. A manager that goes
// deletes its replies without finishing them; a coroutine waiting only for `finished` would then
// stay suspended for good.
class ReplyEnd
{
public:
    explicit ReplyEnd(QNetworkReply *reply) : m_reply(reply) {}

    bool await_ready() const { return m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this, waiting] {
            QObject::disconnect(m_finished);
            QObject::disconnect(m_destroyed);
            waiting.resume();
        });
        m_destroyed = QObject::connect(m_reply, &QObject::destroyed, [this, waiting] {
            QObject::disconnect(m_finished);
            QObject::disconnect(m_destroyed);
            waiting.resume();
        });
    }

    void await_resume() const {}

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};
