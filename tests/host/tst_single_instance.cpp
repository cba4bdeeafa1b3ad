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
        QVERIFY(QCoro::waitFor(later.handOver(arguments)));
        QCOMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(), arguments);
    }

    void aKilledCopysLockIsTakenOver()
    {
        QTemporaryDir folder;
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), {holdLock, folder.path()});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("holding\n"));

        SingleInstance meanwhile(folder.path());
        QCOMPARE(meanwhile.claim(), SingleInstance::Claim::Taken);
        QVERIFY(QCoro::waitFor(meanwhile.handOver({})));

        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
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
        QVERIFY(QCoro::waitFor(later.handOver({}, std::chrono::seconds(10))));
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
        QVERIFY(!QCoro::waitFor(later.handOver({}, std::chrono::milliseconds(300))));
    }
};

// Started with "--hold-lock <folder>", the executable is a running copy that a test can kill.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (application.arguments().value(1) == holdLock) {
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
