#pragma once

#include "models/event.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// What a ride, ticket or review card shows on its event tile.
struct RequestCardFace
{
    Event event;
    QString badge;
    // Bold, first in the footer.
    QString titleLine;
    // Grey, under the title; none: no such line.
    std::optional<QString> detailLine;
    // The two answers when the card takes one; otherwise `pill` shows instead.
    bool answerable = false;
    QString primaryLabel;
    QString primaryAction;
    QString secondaryLabel;
    QString secondaryAction;
    QString pill;
};

// One request card in a view: its face, and the answer it runs through its host. The card keeps
// one answer at a time and never talks to the server itself.
class RequestCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the card's host")
    // An Event record.
    Q_PROPERTY(QVariant event READ event CONSTANT)
    Q_PROPERTY(QString badge READ badge CONSTANT)
    Q_PROPERTY(QString titleLine READ titleLine CONSTANT)
    Q_PROPERTY(bool hasDetailLine READ hasDetailLine CONSTANT)
    Q_PROPERTY(QString detailLine READ detailLine CONSTANT)
    Q_PROPERTY(bool showsButtons READ showsButtons CONSTANT)
    Q_PROPERTY(QString primaryLabel READ primaryLabel CONSTANT)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel CONSTANT)
    Q_PROPERTY(QString pill READ pill CONSTANT)
    // True while an answer is under way; the buttons are disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Sends the answer and yields whether the server took it.
    using Action = std::function<QCoro::Task<bool>(QString action)>;

    // Without `onAction` the card is read-only and shows its pill.
    RequestCardState(RequestCardFace face, Action onAction, std::function<void()> onTap,
                     QObject *parent = nullptr);

    QVariant event() const { return QVariant::fromValue(m_face.event); }
    QString badge() const { return m_face.badge; }
    QString titleLine() const { return m_face.titleLine; }
    bool hasDetailLine() const { return m_face.detailLine.has_value(); }
    QString detailLine() const { return m_face.detailLine.value_or(QString()); }
    bool showsButtons() const { return m_face.answerable && m_onAction; }
    QString primaryLabel() const { return m_face.primaryLabel; }
    QString secondaryLabel() const { return m_face.secondaryLabel; }
    QString pill() const { return m_face.pill; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void pressPrimary() { answer(m_face.primaryAction); }
    Q_INVOKABLE void pressSecondary() { answer(m_face.secondaryAction); }
    Q_INVOKABLE void tap() const;

    // Runs `onAction` unless the card is busy or read-only; yields its result (false when nothing
    // ran). An error of `onAction` clears busy and passes on.
    QCoro::Task<bool> answer(QString action);

signals:
    void busyChanged();

private:
    void setBusy(bool busy);

    RequestCardFace m_face;
    Action m_onAction;
    std::function<void()> m_onTap;
    bool m_busy = false;
};
