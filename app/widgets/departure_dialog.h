#pragma once

#include "models/event_travel_status.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

class EventTravelService;

// One planned departure for the user to confirm, cancel or postpone. The dialog closes only
// when the server accepted an answer; a refusal leaves it open for another try.
class DepartureDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the root view")
    Q_PROPERTY(QString text READ text CONSTANT)
    // Buttons in order, each {label, filled}.
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Choice
    {
        QString label;
        QString action;
        std::optional<int> minutes;
        bool filled = false;
    };

    DepartureDialogState(EventTravelStatus status, EventTravelService &travel, QObject *parent = nullptr);

    static QString modeLabel(const std::optional<QString> &mode);
    static const QList<Choice> &choices();

    QString text() const;
    static QVariantList buttons();
    bool busy() const { return m_busy; }
    const EventTravelStatus &status() const { return m_status; }

    // Sends the answer of button `index`; ignored while an answer is on its way.
    Q_INVOKABLE void choose(int index);

signals:
    void busyChanged();
    // The server accepted an answer.
    void finished();

private:
    QCoro::Task<> send(Choice choice);
    void setBusy(bool busy);

    EventTravelStatus m_status;
    EventTravelService &m_travel;
    bool m_busy = false;
};
