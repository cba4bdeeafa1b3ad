// Measures one keystroke in the events list's search: 2,000 events and 500 bands filtered by the
// growing text. Run by hand: bin/bench_events_search

#include "screens/events/events_search.h"

#include <QTest>

namespace {

// Each event gets three bands named after i, i + 1 and i + 2, a venue cycling through 40 numbers
// and a city through 25.
QList<Event> manyEvents()
{
    QList<Event> events;
    for (int i = 0; i < 2000; ++i) {
        Event event{.id = QString::number(i),
                    .title = QStringLiteral("Konzertabend Nummer %1 mit Gästen").arg(i),
                    .locationName = QStringLiteral("Kellerclub %1").arg(i % 40),
                    .locationCity = QStringLiteral("Stadt %1").arg(i % 25)};
        for (int b = 0; b < 3; ++b)
            event.bands.append(
                EventBand{.id = QString::number(b), .name = QStringLiteral("Kapelle %1").arg(i + b)});
        events.append(event);
    }
    return events;
}

QList<Band> manyBands()
{
    QList<Band> bands;
    // Bands carry no venue or city, so only their name and genres can match.
    for (int i = 0; i < 500; ++i) {
        Band band;
        band.id = QString::number(i);
        band.name = QStringLiteral("Kapelle %1").arg(i);
        band.genres = {QStringLiteral("Punk"), QStringLiteral("Oi!"), QStringLiteral("Hardcore")};
        bands.append(band);
    }
    return bands;
}

} // namespace

class BenchEventsSearch : public QObject
{
    Q_OBJECT
private slots:
    void keystroke_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("expected");
        // Every event title and venue and every band name contains a k, so all 2,000 events plus
        // 500 bands are kept.
        QTest::newRow("one letter, all match") << QStringLiteral("k") << 2500;
        // Venue numbers 1 and 10 to 19 are 11 of the 40, each used by 2,000 / 40 = 50 events,
        // giving 550; no band name matches.
        QTest::newRow("venues 1 and 10 to 19") << QStringLiteral("kellerclub 1") << 550;
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << 0;
    }

    void keystroke()
    {
        QFETCH(QString, query);
        QFETCH(int, expected);
        // The data is built outside QBENCHMARK, so only building the search and filtering are
        // timed.
        const QList<Event> events = manyEvents();
        const QList<Band> bands = manyBands();
        qsizetype kept = 0;
        QBENCHMARK
        {
            const EventsSearch search(query);
            kept = search.filter(events).size() + search.filter(bands).size();
        }
        // Holds the last iteration's total.
        QCOMPARE(kept, expected);
    }
};

QTEST_GUILESS_MAIN(BenchEventsSearch)
#include "bench_events_search.moc"
