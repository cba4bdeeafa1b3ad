#include "services/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString holdLock = QStringLiteral("--hold-lock");
// A copy that holds its lock without answering until its standard input closes: one quitting
// (its event loop has ended) or one that hangs and is then killed.
const QString quitSlowly = QStringLiteral("--quit-slowly");
const QString hang = QStringLiteral("--hang");
// How long a copy started by the test may take to start or end: the sanitizers' build of this
// executable on a busy machine needed more than 10 s to start.
constexpr int childLimit = 60000;

} // namespace

// One running copy per folder: a later start hands over, a dead copy's lock is taken over.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void aLaterStartHandsOverItsArguments()
    {
        QTemporaryDir folder;
        SingleInstance running(folder.path());
        QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
        QSignalSpy handedOver(&running, &SingleInstance::handedOver);

        SingleInstance later(folder.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::Taken);
        const QStringList arguments{QStringLiteral("lumtra://sign-in?code=1&x=\"ä\""), QString()};
        QCOMPARE(QCoro::waitFor(later.handOver(arguments)), SingleInstance::HandOver::Delivered);
        QCOMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(), arguments);
    }

    void aKilledCopysLockIsTakenOver()
    {
        QTemporaryDir folder;
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), {holdLock, folder.path()});
        QVERIFY(holder.waitForReadyRead(childLimit));
        QCOMPARE(holder.readLine(), QByteArray("holding\n"));

        SingleInstance meanwhile(folder.path());
        QCOMPARE(meanwhile.claim(), SingleInstance::Claim::Taken);
        QCOMPARE(QCoro::waitFor(meanwhile.handOver({})), SingleInstance::HandOver::Delivered);

        holder.kill();
        QVERIFY(holder.waitForFinished(childLimit));
        SingleInstance next(folder.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::Ours);
    }

    // Two starts at once: the later one may try before the first listens.
    void aCopyThatListensLateIsReachedAtOnce()
    {
        QTemporaryDir folder;
        QLockFile starting(folder.filePath(QStringLiteral("lumtra.lock")));
        QVERIFY(starting.tryLock(0));
        SingleInstance later(folder.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::Taken);

        std::unique_ptr<SingleInstance> running;
        std::unique_ptr<QSignalSpy> handedOver;
        QTimer::singleShot(300, this, [&] {
            starting.unlock();
            running = std::make_unique<SingleInstance>(folder.path());
            QCOMPARE(running->claim(), SingleInstance::Claim::Ours);
            handedOver = std::make_unique<QSignalSpy>(running.get(), &SingleInstance::handedOver);
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(later.handOver({}, std::chrono::seconds(10))),
                 SingleInstance::HandOver::Delivered);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(handedOver);
        QCOMPARE(handedOver->size(), 1);
    }

    void nobodyAnsweringIsAFailedHandOver()
    {
        QTemporaryDir folder;
        SingleInstance running(folder.path());
        QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
        // A copy that holds the lock but takes no connections.
        QLocalServer::removeServer(folder.filePath(QStringLiteral("lumtra.socket")));
        SingleInstance later(folder.path());
        QTest::ignoreMessage(QtWarningMsg, "[SingleInstance] the running copy did not answer");
        QCOMPARE(QCoro::waitFor(later.handOver({}, std::chrono::milliseconds(300))),
                 SingleInstance::HandOver::Unanswered);
    }

    // A later start while the running copy quits or hangs: once that copy has ended, the later
    // one takes its place within 2 s instead of waiting out its limit, and answers the next start.
    void aLaterStartTakesOverFromACopyThatEnds_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("quits") << quitSlowly;
        QTest::newRow("hangs and is killed") << hang;
    }

    void aLaterStartTakesOverFromACopyThatEnds()
    {
        QFETCH(QString, mode);
        QTemporaryDir folder;
        QProcess running;
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(QCoreApplication::applicationFilePath(), {mode, folder.path()});
        QVERIFY(running.waitForReadyRead(childLimit));
        QCOMPARE(running.readLine(), QByteArray("blocked\n"));

        SingleInstance later(folder.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::Taken);
        QElapsedTimer clock;
        qint64 endedAt = -1;
        QTimer::singleShot(300, this, [&] {
            endedAt = clock.elapsed();
            if (mode == hang)
                running.kill();
            else
                running.closeWriteChannel();
        });
        clock.start();
        QCOMPARE(QCoro::waitFor(later.handOver({})), SingleInstance::HandOver::Claimed);
        QVERIFY(endedAt >= 0);
        QVERIFY2(clock.elapsed() - endedAt < 2000, qPrintable(QString::number(clock.elapsed() - endedAt)));
        QTRY_COMPARE_WITH_TIMEOUT(running.state(), QProcess::NotRunning, childLimit);

        SingleInstance next(folder.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::Taken);
        QCOMPARE(QCoro::waitFor(next.handOver({})), SingleInstance::HandOver::Delivered);
    }
};

// Started with "--hold-lock <folder>", the executable is a running copy that a test can kill;
// with "--quit-slowly" or "--hang", one that answers nothing until its standard input closes.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString mode = application.arguments().value(1);
    if (mode == quitSlowly || mode == hang) {
        SingleInstance instance(application.arguments().value(2));
        if (instance.claim() != SingleInstance::Claim::Ours)
            return 1;
        if (mode == quitSlowly) {
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
        fputs("blocked\n", stdout);
        fflush(stdout);
        // Tearing down, or hung: the lock stays held.
        char line[8];
        while (fgets(line, sizeof line, stdin)) {
        }
        return 0;
    }
    if (mode == holdLock) {
        SingleInstance instance(application.arguments().value(2));
        if (instance.claim() != SingleInstance::Claim::Ours)
            return 1;
        fputs("holding\n", stdout);
        fflush(stdout);
        return QCoreApplication::exec();
    }
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
