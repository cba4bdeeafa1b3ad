#pragma once

#include <QColor>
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
    QML_UNCREATABLE("Made at start, shown by the root view")
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY currentChanged)
    Q_PROPERTY(bool error READ error NOTIFY currentChanged)
    Q_PROPERTY(QColor background READ background NOTIFY currentChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY currentChanged)

public:
    enum class Kind {
        Normal,
        // A failure: red.
        Error,
        // Done as asked: green.
        Success,
        // Worth a look: orange.
        Warning,
    };
    Q_ENUM(Kind)

    static constexpr std::chrono::milliseconds defaultDuration{4000};

    explicit SnackBarHost(QObject *parent = nullptr);

    // The program's one host, shown by the root view. Defined in app/app/app_wiring.cpp.
    static SnackBarHost &instance();

    void show(const QString &text, Kind kind, std::chrono::milliseconds duration = defaultDuration);
    // Failures show in red.
    void show(const QString &text, bool error = false, std::chrono::milliseconds duration = defaultDuration);
    Q_INVOKABLE void dismiss();

    bool visible() const { return !m_queue.isEmpty(); }
    QString text() const { return visible() ? m_queue.first().text : QString(); }
    Kind kind() const { return visible() ? m_queue.first().kind : Kind::Normal; }
    bool error() const { return kind() == Kind::Error; }
    QColor background() const;
    QColor foreground() const;

signals:
    void currentChanged();

private:
    struct Entry
    {
        QString text;
        Kind kind;
        std::chrono::milliseconds duration;
    };
    void startCurrent();

    QList<Entry> m_queue;
    QTimer m_timer;
};
