/*
 * Tests the desktop URL opener by putting a shell script named xdg-open alone on PATH, so each
 * test decides what the handler does and can read what it received. PATH is saved once in
 * initTestCase and restored after every test, because putHandlerOnPath and noHandlerLogsNoAddress
 * both overwrite it. LogCapture records the log lines, so the tests can check that nothing logged
 * contains the address's state value, and, when no handler is found, its host either.
 */
#include "log_capture.h"
#include "services/url_opener_service.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The desktop's URL opener: the address goes to the desktop's handler as one argument, a handler
// that ends with an error is reported, and nothing it logs repeats the address (a sign-in address
// carries its state).
class TestUrlOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_path); }

    void handsTheAddressToTheDesktop()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        // The script writes the argument count and the first argument to a .part file and then
        // renames it, so the record only appears once it is complete and QTRY_VERIFY never reads a
        // half-written file.
        QVERIFY(putHandlerOnPath(
            bin, QStringLiteral("printf '%s|%s' \"$#\" \"$1\" > '%1.part' && /bin/mv '%1.part' '%1'")
                     .arg(record)));

        LogCapture log;
        UrlOpenerService opener;
        QVERIFY(opener.openUrl(address, {}));
        QTRY_VERIFY(QFile::exists(record));
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // "1|" followed by the fully encoded URL shows that the handler got exactly one argument,
        // so the address was not split anywhere.
        QCOMPARE(QString::fromUtf8(opened.readAll()),
                 QStringLiteral("1|") + address.toString(QUrl::FullyEncoded));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("state")), qPrintable(line));
    }

    void aHandlerEndingWithAnErrorIsReported_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("failed");
        QTest::newRow("no browser found") << QStringLiteral("exit 3") << true;
        // kill -9 $$ kills the shell itself, so the handler ends by a signal rather than by an
        // exit code, and that must count as a failure too.
        QTest::newRow("killed") << QStringLiteral("kill -9 $$") << true;
        QTest::newRow("browser started") << QStringLiteral("exit 0") << false;
    }
    void aHandlerEndingWithAnErrorIsReported()
    {
        QFETCH(QString, script);
        QFETCH(bool, failed);
        QTemporaryDir bin;
        QVERIFY(putHandlerOnPath(bin, script));

        UrlOpenerService opener;
        int failures = 0;
        QVERIFY(opener.openUrl(address, [&failures] { ++failures; }));
        // The handler has ended once the service let go of it.
        QTRY_VERIFY(opener.findChildren<QProcess *>().isEmpty());
        // An error exit or a kill must call the failure callback exactly once, and exit 0 must not
        // call it.
        QCOMPARE(failures, failed ? 1 : 0);
    }

    void noHandlerLogsNoAddress()
    {
        QTemporaryDir empty;
        // PATH holds only an empty folder, so no xdg-open can be found and openUrl must return
        // false at once.
        qputenv("PATH", empty.path().toUtf8());
        LogCapture log;
        UrlOpenerService opener;
        QVERIFY(!opener.openUrl(address, {}));
        // The failure has to be logged, but without the address's host or its state.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("state")) && !line.contains(QStringLiteral("accounts")),
                     qPrintable(line));
    }

private:
    // The only program on PATH: a desktop handler in `bin` that runs `script`.
    static bool putHandlerOnPath(const QTemporaryDir &bin, const QString &script)
    {
        QFile handler(bin.filePath(QStringLiteral("xdg-open")));
        if (!handler.open(QIODevice::WriteOnly) ||
            handler.write(QStringLiteral("#!/bin/sh\n%1\n").arg(script).toUtf8()) < 0)
            return false;
        handler.close();
        // PATH is replaced, not extended, so this handler is the only program found; cleanup
        // restores the old PATH.
        qputenv("PATH", bin.path().toUtf8());
        // The owner's execute bit is added after closing the file, and the result of that call is
        // the function's result.
        return handler.setPermissions(handler.permissions() | QFile::ExeOwner);
    }

    const QUrl address{
        QStringLiteral("https://accounts.example/authorize?client_id=c&state=s3cr3t&code_challenge=x")};
    QByteArray m_path;
};

QTEST_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
