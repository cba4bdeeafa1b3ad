#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <optional>

class OAuthService;
class Router;

// Where a new member chooses the name shown in the chat; left only by a successful choice.
class PseudonymScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    static constexpr int maximum = 30;

    struct Dependencies
    {
        Router &router;
        OAuthService &oauth;
    };

    PseudonymScreenState(Dependencies dependencies, std::optional<QString> next, QObject *parent = nullptr);

    // The complaint about a trimmed pseudonym, none when it may be sent.
    static std::optional<QString> validate(const QString &trimmed);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    static int maxLength() { return maximum; }

    // The button and the field's submit; ignored while busy.
    Q_INVOKABLE void submit();

signals:
    void changed();

private:
    QCoro::Task<> send(QString pseudonym);

    Dependencies m_deps;
    std::optional<QString> m_next;
    QString m_text;
    bool m_busy = false;
    QString m_error;
};
