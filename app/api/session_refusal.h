#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether the app server has stopped taking the session token: a 401 to one of its calls that
// carried the token, or its socket refusing the token as "unauthorized". Once refused, nothing more
// is sent with that token; the state ends with the session.
class SessionRefusal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool refused() const { return m_token.has_value(); }
    // True for the token the server refused.
    bool refuses(const QString &token) const { return m_token == token; }

    // The server refused `token`. Reported again, or for an empty token, it changes nothing.
    void report(const QString &token);
    // The session ended.
    void clear();

signals:
    void refusedChanged();

private:
    std::optional<QString> m_token;
};
