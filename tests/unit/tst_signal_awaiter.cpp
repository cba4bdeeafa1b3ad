#include "utils/signal_awaiter.h"

#include <QCoroTask>
#include <QTest>

#include <tuple>

using namespace std::chrono_literals;

// A sender with signals of none, one and two arguments.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void ping();
    void number(int value);
    void pair(const QString &name, int value);
};

class TestSignalAwaiter : public QObject
{
    Q_OBJECT
private slots:
    void givesTheArguments()
    {
        Emitter emitter;
        const auto waiting = [](Emitter *sender) -> QCoro::Task<std::tuple<int, QString, int>> {
            co_await awaitSignal(sender, &Emitter::ping);
            const int number = co_await awaitSignal(sender, &Emitter::number);
            const std::optional<std::tuple<QString, int>> pair =
                co_await awaitSignal(sender, &Emitter::pair, 10s);
            co_return std::tuple(number, std::get<0>(*pair), std::get<1>(*pair));
        };
        QCoro::Task<std::tuple<int, QString, int>> task = waiting(&emitter);
        // Each emission arrives queued; delivering it lets the coroutine reach its next wait.
        emit emitter.ping();
        QCoreApplication::sendPostedEvents();
        emit emitter.number(7);
        QCoreApplication::sendPostedEvents();
        emit emitter.pair(QStringLiteral("a"), 2);
        QCOMPARE(QCoro::waitFor(task), std::tuple(7, QStringLiteral("a"), 2));
    }

    void aLimitEndsTheWaitEmpty()
    {
        Emitter emitter;
        const auto waiting = [](Emitter *sender) -> QCoro::Task<std::optional<int>> {
            co_return co_await awaitSignal(sender, &Emitter::number, 1ms);
        };
        const std::optional<int> value = QCoro::waitFor(waiting(&emitter));
        QCOMPARE(value, std::nullopt);
        // A later emission reaches nothing.
        emit emitter.number(3);
        QCoreApplication::processEvents();
    }

    // Emissions still queued when the wait ended must not reach it: QCoro 0.8's own wait calls into
    // its destroyed awaiter here (AddressSanitizer reports it; without it the run may crash).
    void emissionsQueuedAfterTheEndAreDropped_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::newRow("unlimited") << false;
        QTest::newRow("limited") << true;
    }

    void emissionsQueuedAfterTheEndAreDropped()
    {
        QFETCH(bool, limited);
        Emitter emitter;
        int resumed = 0;
        const auto waitOnce = [](Emitter *sender, bool limit, int *count) -> QCoro::Task<> {
            if (limit)
                co_await awaitSignal(sender, &Emitter::number, 10s);
            else
                co_await awaitSignal(sender, &Emitter::number);
            ++*count;
        };
        for (int round = 0; round < 20; ++round) {
            QCoro::Task<> waiting = waitOnce(&emitter, limited, &resumed);
            // Several emissions in one turn: the first ends the wait, the others stay queued.
            for (int n = 0; n < 5; ++n)
                emit emitter.number(n);
            QCoro::waitFor(waiting);
        }
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 20);
    }
};

QTEST_GUILESS_MAIN(TestSignalAwaiter)
#include "tst_signal_awaiter.moc"
