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
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QThread::currentThread()));
        QList<int> expected(20);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);
    }

    void boundValuesNeverChangeTheStatement()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY2(db.open(dir.filePath(u"t.db"_qs)), qPrintable(db.errorText()));
        QVERIFY(db.exec(u"CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL, z TEXT)"_qs));
        SqliteStatement insert = db.prepare(u"INSERT INTO t (id, n, r, z) VALUES (?1, ?2, ?3, ?4)"_qs);
        const QString hostile = u"x'); DROP TABLE t; --"_qs;
        QVERIFY(insert.bindText(1, hostile).bindInt(2, 7).bind(3, 1.5).bind(4, QVariant()).exec());
        QVERIFY(insert.bindText(1, u"ä😀"_qs).bind(2, true).bind(3, 2.0).bind(4, u"z"_qs).exec());

        SqliteStatement select = db.prepare(u"SELECT id, n, r, z FROM t ORDER BY n DESC"_qs);
        QVERIFY(select.next());
        QCOMPARE(select.text(0), hostile);
        QCOMPARE(select.integer(1), 7);
        QCOMPARE(select.real(2), 1.5);
        QVERIFY(select.isNull(3));
        QVERIFY(select.next());
        QCOMPARE(select.text(0), u"ä😀"_qs);
        QCOMPARE(select.value(1), QVariant(qint64(1)));
        QVERIFY(!select.next());
        QVERIFY(!select.failed());
    }

    void transactionRollsBackOnFailure()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(u"t.db"_qs)));
        QVERIFY(db.exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY)"_qs));
        const bool committed = db.transaction([&] {
            db.prepare(u"INSERT INTO t (id) VALUES (1)"_qs).exec();
            return db.prepare(u"INSERT INTO t (id) VALUES (1)"_qs).exec(); // duplicate key
        });
        QVERIFY(!committed);
        SqliteStatement count = db.prepare(u"SELECT COUNT(*) FROM t"_qs);
        QVERIFY(count.next());
        QCOMPARE(count.integer(0), 0);

        QVERIFY(db.transaction([&] { return db.prepare(u"INSERT INTO t (id) VALUES (2)"_qs).exec(); }));
        SqliteStatement again = db.prepare(u"SELECT COUNT(*) FROM t"_qs);
        QVERIFY(again.next());
        QCOMPARE(again.integer(0), 1);
    }

    void aStatementThatDidNotPrepareKeepsItsReason()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(u"t.db"_qs)));
        SqliteStatement missing = db.prepare(u"DELETE FROM nowhere"_qs);
        QVERIFY(!missing.isValid());
        QVERIFY(!missing.exec());
        QVERIFY2(missing.errorText().contains(u"nowhere"_qs), qPrintable(missing.errorText()));
    }

    void schemaHelpers()
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(dir.filePath(u"t.db"_qs)));
        QCOMPARE(db.userVersion(), 0);
        QVERIFY(db.setUserVersion(6));
        QCOMPARE(db.userVersion(), 6);
        QVERIFY(db.exec(u"CREATE TABLE messages (id TEXT)"_qs));
        QVERIFY(db.hasTable(u"messages"_qs));
        QVERIFY(!db.hasTable(u"chats"_qs));
        QVERIFY(db.hasColumn(u"messages"_qs, u"id"_qs));
        QVERIFY(!db.hasColumn(u"messages"_qs, u"body"_qs));
        QCOMPARE(db.integrityCheck(), u"ok"_qs);
    }

    void aFileThatIsNoDatabaseDoesNotOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"broken.db"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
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
