#include "services/geolocation_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

// The desktop's position service where no location daemon answers (as on a build machine): it
// gives none, within the limit, and never blocks the caller.
class TestGeolocation : public QObject
{
    Q_OBJECT
private slots:
    void answersNoneWithinTheLimitWithoutDaemon()
    {
        GeolocationService service;
        QElapsedTimer clock;
        clock.start();
        const std::optional<Geolocation::Position> position = QCoro::waitFor(service.currentPosition(6s));
        QVERIFY(!position);
        QCOMPARE_LT(clock.elapsed(), 7000);
        QVERIFY(!service.lastKnownPosition());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_GUILESS_MAIN(TestGeolocation)
#include "tst_geolocation.moc"
