/*
 * Tests DatabaseWorker, which runs jobs as QCoro tasks on one background thread, and the SQLite
 * layer of SqliteDatabase and SqliteStatement. The SQLite tests cover binding, reading columns,
 * transactions, failed prepares, schema helpers and refusing a file that is not a database. Each
 * SQLite test opens a fresh file in its own QTemporaryDir, which is removed when the test ends.
 */
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"

#include <QFile>
#include <QSet>

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <numeric>
#include <vector>

// The background worker and the thin SQLite layer every database of the program uses.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // All 20 jobs are queued before any is awaited, so their order is decided by the worker alone.
    void jobsRunOffTheUiThreadInOrder()
    {
        DatabaseWorker worker;
        QList<int> order;
        std::vector<QCoro::Task<QThread *>> tasks;
        for (int i = 0; i < 20; ++i)
            tasks.push_back(worker.run([&order, i] {
                order.append(i);
                return QThread::currentThread();
            }));
        QSet<QThread *> threads;
        for (auto &task : tasks)
            threads.insert(QCoro::waitFor(std::move(task)));
        // One worker thread for all jobs, and not the test's own.
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QThread::currentThread()));
        // The jobs must have run in submission order, 0 to 19.
        QList<int> expected(20);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);
    }

    void boundValuesNeverChangeTheStatement()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY2(db.open(dir.filePath(QStringLiteral("t.db"))), qPrintable(db.errorText()));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL, z TEXT)")));
        SqliteStatement insert =
            db.prepare(QStringLiteral("INSERT INTO t (id, n, r, z) VALUES (?1, ?2, ?3, ?4)"));
        // Bound as a value, this text is stored verbatim and the table survives to be read back
        // below.
        const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
        // Each bind returns the statement for chaining. A null QVariant is stored as SQL NULL, as
        // isNull(3) shows.
        QVERIFY(insert.bindText(1, hostile).bindInt(2, 7).bind(3, 1.5).bind(4, QVariant()).exec());
        // true is stored as the integer 1.
        QVERIFY(insert.bindText(1, QStringLiteral("ä😀"))
                    .bind(2, true)
                    .bind(3, 2.0)
                    .bind(4, QStringLiteral("z"))
                    .exec());

        // n DESC puts the row with 7 first and the row with 1 second.
        SqliteStatement select = db.prepare(QStringLiteral("SELECT id, n, r, z FROM t ORDER BY n DESC"));
        QVERIFY(select.next());
        QCOMPARE(select.text(0), hostile);
        QCOMPARE(select.integer(1), 7);
        QCOMPARE(select.real(2), 1.5);
        QVERIFY(select.isNull(3));
        QVERIFY(select.next());
        QCOMPARE(select.text(0), QStringLiteral("ä😀"));
        // value() gives integer columns back as qint64.
        QCOMPARE(select.value(1), QVariant(qint64(1)));
        // Running out of rows is not a failure.
        QVERIFY(!select.next());
        QVERIFY(!select.failed());
    }

    void transactionRollsBackOnFailure()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("t.db"))));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")));
        // transaction returns the lambda's result. The second insert hits the primary key and
        // fails, so the first insert is rolled back too, and the count is 0.
        const bool committed = db.transaction([&] {
            db.prepare(QStringLiteral("INSERT INTO t (id) VALUES (1)")).exec();
            return db.prepare(QStringLiteral("INSERT INTO t (id) VALUES (1)")).exec(); // duplicate key
        });
        QVERIFY(!committed);
        SqliteStatement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        QVERIFY(count.next());
        QCOMPARE(count.integer(0), 0);

        // A lambda returning true commits.
        QVERIFY(db.transaction(
            [&] { return db.prepare(QStringLiteral("INSERT INTO t (id) VALUES (2)")).exec(); }));
        SqliteStatement again = db.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        QVERIFY(again.next());
        QCOMPARE(again.integer(0), 1);
    }

    void aStatementThatDidNotPrepareKeepsItsReason()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("t.db"))));
        // The missing table fails already at prepare. The statement then refuses exec and keeps an
        // error text that names the table.
        SqliteStatement missing = db.prepare(QStringLiteral("DELETE FROM nowhere"));
        QVERIFY(!missing.isValid());
        QVERIFY(!missing.exec());
        QVERIFY2(missing.errorText().contains(QStringLiteral("nowhere")), qPrintable(missing.errorText()));
    }

    void schemaHelpers()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("t.db"))));
        // A new file starts at user version 0.
        QCOMPARE(db.userVersion(), 0);
        QVERIFY(db.setUserVersion(6));
        QCOMPARE(db.userVersion(), 6);
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE messages (id TEXT)")));
        QVERIFY(db.hasTable(QStringLiteral("messages")));
        QVERIFY(!db.hasTable(QStringLiteral("chats")));
        QVERIFY(db.hasColumn(QStringLiteral("messages"), QStringLiteral("id")));
        QVERIFY(!db.hasColumn(QStringLiteral("messages"), QStringLiteral("body")));
        QCOMPARE(db.integrityCheck(), QStringLiteral("ok"));
    }

    void aFileThatIsNoDatabaseDoesNotOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header.
        file.write(QByteArray(4096, 'x'));
        file.close();
        SqliteDatabase db;
        QVERIFY(!db.open(path));
        QVERIFY(!db.errorText().isEmpty());
        // Left as it was: deciding what to do with it is the caller's business.
        QCOMPARE(QFile(path).size(), 4096);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
