/*
 * Tests the station table built from three server origins and NowPlaying::fromJson, which turns a
 * station's now-playing JSON into a record or rejects it with an empty optional. reader_data gives
 * one JSON text and its expected result per row, and reader parses each through read and compares.
 * The rows fix which field wins, such as live art over song art, how plain values turn into text,
 * and which wrong shapes or inexact numbers reject the whole answer.
 */
#include "models/now_playing.h"
#include "models/radio_station.h"

#include <QJsonDocument>
#include <QTest>

namespace {

std::optional<NowPlaying> read(const QByteArray &json)
{
    // Text that is not a JSON object yields an empty object, so the reader is handed an empty
    // object.
    return NowPlaying::fromJson(QJsonDocument::fromJson(json).object());
}

// Fields left unset keep their defaults, so a row's record matches only if the reader also leaves
// streamerName, broadcastStart and listenUrl at theirs.
NowPlaying record(QString title, QString artist, std::optional<QString> art = {}, bool isLive = false)
{
    NowPlaying expected;
    expected.title = std::move(title);
    expected.artist = std::move(artist);
    expected.art = std::move(art);
    expected.isLive = isLive;
    return expected;
}

} // namespace

// The station table and the reader of a station's now-playing answer.
class TestRadioModels : public QObject
{
    Q_OBJECT
private slots:
    void stationTableFollowsTheOrigins()
    {
        const RadioStationTable stations =
            radioStations({.home = QStringLiteral("https://home.example/"),
                           .kellerfunk = QStringLiteral("https://keller.example"),
                           .bruchwelle = QStringLiteral("https://bruch.example")});
        // The home station's URLs carry the station id in their path, and the home origin's
        // trailing slash does not double.
        QCOMPARE(stations[0].id, QStringLiteral("radio-kalvory"));
        QCOMPARE(stations[0].nowPlayingUrl,
                 QUrl(QStringLiteral("https://home.example/api/nowplaying/radio-kalvory")));
        QCOMPARE(stations[0].streamUrl,
                 QUrl(QStringLiteral("https://home.example/listen/radio-kalvory/radio.mp3")));
        QCOMPARE(stations[1].id, QStringLiteral("kellerfunk"));
        QCOMPARE(stations[1].tagline, QStringLiteral("Punk · Hardcore · Metal"));
        // Partner stations ask their own origin's now-playing path directly.
        QCOMPARE(stations[1].nowPlayingUrl, QUrl(QStringLiteral("https://keller.example/api/nowplaying")));
        // Partners have no stream URL of their own in the table; the notifier tests show the home
        // stream used when none is named.
        QVERIFY(stations[1].streamUrl.isEmpty());
        QCOMPARE(stations[2].name, QStringLiteral("Bruchwelle"));
        QCOMPARE(stations[2].nowPlayingUrl, QUrl(QStringLiteral("https://bruch.example/api/nowplaying")));
        QVERIFY(stations[2].streamUrl.isEmpty());
    }

    void reader_data();

    void reader()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<NowPlaying>, expected);
        // An empty optional compares equal to an empty optional, so rejecting rows pass when the
        // reader returns nothing.
        QCOMPARE(read(json), expected);
    }

    void defaultRecordStandsForTheHomeStation()
    {
        QCOMPARE(NowPlaying::defaultRecord(),
                 record(QStringLiteral("RADIO-KALVORY"), QStringLiteral("Oi! Punk & Ska")));
    }
};

// Outside the class: moc does not read raw strings that span lines inside a class.
void TestRadioModels::reader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<NowPlaying>>("expected");

    // Live art wins over the song's art, and the station's listen_url becomes listenUrl.
    NowPlaying full = record(QStringLiteral("Hafenkante"), QStringLiteral("Rotz & Wasser"),
                             QStringLiteral("https://x/live.png"), true);
    full.streamerName = QStringLiteral("DJ Testpogo");
    full.broadcastStart = 1900000000;
    full.listenUrl = QStringLiteral("https://x/listen/bruchwelle/radio.mp3");
    // duration and elapsed are whole numbers here, so they do not reject the answer; the expected
    // record sets no field for them.
    QTest::newRow("live with its own art")
        << QByteArray(R"({"station":{"listen_url":"https://x/listen/bruchwelle/radio.mp3"},
            "live":{"is_live":true,"streamer_name":"DJ Testpogo","broadcast_start":1900000000,"art":"https://x/live.png"},
            "now_playing":{"duration":215,"elapsed":42,"song":{"title":"Hafenkante","artist":"Rotz & Wasser",
            "art":"https://x/song.png"}}})")
        << std::optional(full);
    // Live art null falls back to the song's art; the empty streamer name stays an empty string,
    // not an empty optional.
    NowPlaying liveWithoutArt =
        record(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("https://x/song.png"), true);
    liveWithoutArt.streamerName = QStringLiteral("");
    QTest::newRow("live without art takes the song's")
        << QByteArray(R"({"live":{"is_live":true,"streamer_name":"","art":null},
            "now_playing":{"song":{"title":"T","artist":"A","art":"https://x/song.png"}}})")
        << std::optional(liveWithoutArt);
    // is_live must be a JSON boolean: the text "true" is not live, and the live art is then
    // ignored.
    QTest::newRow("is_live as text is not live")
        << QByteArray(R"({"live":{"is_live":"true","art":"https://x/live.png"},
            "now_playing":{"song":{"title":"T","artist":"A"}}})")
        << std::optional(record(QStringLiteral("T"), QStringLiteral("A")));
    // Plain values in the song become their text: 1977, false and 2.5 read as "1977", "false" and
    // "2.5".
    QTest::newRow("numbers and flags as text")
        << QByteArray(R"({"now_playing":{"song":{"title":1977,"artist":false,"art":2.5}}})")
        << std::optional(record(QStringLiteral("1977"), QStringLiteral("false"), QStringLiteral("2.5")));
    QTest::newRow("empty song") << QByteArray(R"({"now_playing":{"song":{}}})")
                                << std::optional(record(QString(), QString()));
    // Objects that are null count as absent: an empty record, not a rejection.
    QTest::newRow("null objects count as absent")
        << QByteArray(R"({"now_playing":null,"live":null,"station":null})")
        << std::optional(record(QString(), QString()));
    // 2^53 is the largest such integer a double still holds exactly, so it is accepted.
    QTest::newRow("2^53 is still exact") << QByteArray(R"({"now_playing":{"duration":9007199254740992}})")
                                         << std::optional(record(QString(), QString()));
    // A fractional duration rejects the whole answer, not just the field.
    QTest::newRow("fractional duration")
        << QByteArray(R"({"now_playing":{"duration":215.5}})") << std::optional<NowPlaying>();
    // Unlike song texts, elapsed must be a number; text rejects the answer.
    QTest::newRow("elapsed as text") << QByteArray(R"({"now_playing":{"elapsed":"42"}})")
                                     << std::optional<NowPlaying>();
    // 2^53 + 1 cannot be told apart from 2^53 as a double, so it is rejected.
    QTest::newRow("broadcast start beyond 2^53")
        << QByteArray(R"({"live":{"broadcast_start":9007199254740993}})") << std::optional<NowPlaying>();
    QTest::newRow("huge double") << QByteArray(R"({"live":{"broadcast_start":1e300}})")
                                 << std::optional<NowPlaying>();
    // A field with the wrong container type rejects the answer, as in the next two rows.
    QTest::newRow("song is a list") << QByteArray(R"({"now_playing":{"song":[]}})")
                                    << std::optional<NowPlaying>();
    QTest::newRow("live is text") << QByteArray(R"({"live":"yes"})") << std::optional<NowPlaying>();
    QTest::newRow("station is a number") << QByteArray(R"({"station":3})") << std::optional<NowPlaying>();
}

// Only the event loop is needed, no windows.
QTEST_GUILESS_MAIN(TestRadioModels)
#include "tst_radio_models.moc"
