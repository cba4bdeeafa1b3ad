/*
 * Checks fetchUserPosition against a fake geolocation service. It returns the current position if
 * there is one, else the last known one, else none, and the result is ok in every case.
 */
#include "fake_geolocation.h"
#include "providers/user_position.h"

#include <QTest>

using Position = Geolocation::Position;

// Registers UserPosition with the meta-type system so it can be a QTest data column and pass
// through QFETCH.
Q_DECLARE_METATYPE(UserPosition)

// The feed's position: the fresh one, else the last known, else none, asked with a 6-s limit.
class TestUserPosition : public QObject
{
    Q_OBJECT
private slots:
    void fallsBack_data()
    {
        QTest::addColumn<UserPosition>("current");
        QTest::addColumn<UserPosition>("lastKnown");
        QTest::addColumn<UserPosition>("expected");

        const Position fresh{51.5, 7.4};
        const Position old{52.5, 13.4};
        // The current position wins even when a last known one exists.
        QTest::newRow("fresh") << UserPosition(fresh) << UserPosition(old) << UserPosition(fresh);
        QTest::newRow("last known") << UserPosition() << UserPosition(old) << UserPosition(old);
        QTest::newRow("none") << UserPosition() << UserPosition() << UserPosition();
    }

    void fallsBack()
    {
        QFETCH(UserPosition, current);
        QFETCH(UserPosition, lastKnown);
        FakeGeolocation geolocation;
        geolocation.current = current;
        geolocation.lastKnown = lastKnown;
        const ApiResult<UserPosition> position = QCoro::waitFor(fetchUserPosition(&geolocation));
        QVERIFY(position.ok());
        QTEST(position.value(), "expected");
        // Every row, including the one where nothing is found, asks for the current position once
        // with a 6000 ms timeout.
        QCOMPARE(geolocation.currentAsked, 1);
        QCOMPARE(geolocation.lastTimeout, std::chrono::milliseconds(6000));
    }

    void noServiceGivesNone()
    {
        // Without any service there is no position, but the result is still ok and not an error.
        const ApiResult<UserPosition> position = QCoro::waitFor(fetchUserPosition(nullptr));
        QVERIFY(position.ok());
        QCOMPARE(position.value(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestUserPosition)
#include "tst_user_position.moc"
