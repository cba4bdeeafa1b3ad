#pragma once

#include <QCoroTask>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>

// One running copy per user: two copies on the same preferences, queue and cache would each
// send the queued texts and overwrite each other's preferences. The first start holds a lock in
// the given folder and listens on a local socket beside it; a later start hands its arguments to
// the running copy and ends. A copy stops listening when it starts to quit and frees the lock
// when it has ended.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        // This process is the running copy; a lock left by a killed process was taken over.
        Ours,
        // Another copy runs: hand over to it.
        Taken,
        // The lock cannot be made here (e.g. the folder is not writable); nothing is known of others.
        Failed,
    };

    enum class HandOver {
        // The running copy took the arguments.
        Delivered,
        // The running copy ended meanwhile and this process claimed its place.
        Claimed,
        // The running copy holds on to its lock but did not take the arguments in time.
        Unanswered,
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // For a later start: gives `arguments` to the running copy within `limit`. A copy that is
    // still starting answers once its event loop runs; one that is quitting answers no more, and
    // once it has ended this process claims its place instead.
    QCoro::Task<HandOver> handOver(QStringList arguments,
                                   std::chrono::milliseconds limit = std::chrono::seconds(20));

    static constexpr qsizetype maxMessageSize = 64 * 1024;

signals:
    // A later start handed over its arguments.
    void handedOver(const QStringList &arguments);

private:
    void listen();
    void accept();

    QLockFile m_lock;
    QString m_socketPath;
    QLocalServer m_server;
};
