#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>

// The one place that shows snack bars at the bottom of the window, one after another.
class SnackBarHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the root view")
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(bool error READ error NOTIFY currentChanged)

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    explicit SnackBarHost(QObject *parent = nullptr);

    // Failures show in red.
    void show(const QString &text, bool error = false, std::chrono::milliseconds duration = defaultDuration);
    Q_INVOKABLE void dismiss();

    bool visible() const { return !m_queue.isEmpty(); }
    QString text() const { return visible() ? m_queue.first().text : QString(); }
    bool error() const { return visible() && m_queue.first().error; }

signals:
    void currentChanged();

private:
    struct Entry
    {
        QString text;
        bool error;
        std::chrono::milliseconds duration;
    };
    void startCurrent();

    QList<Entry> m_queue;
    QTimer m_timer;
};
