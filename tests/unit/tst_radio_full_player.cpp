#include "widgets/radio_full_player.h"

#include <QTest>

#include <algorithm>
#include <limits>

namespace {

const RadioStation bruchwelle{.id = QStringLiteral("bruchwelle"),
                              .name = QStringLiteral("Bruchwelle"),
                              .tagline = QStringLiteral("Hafenpunk rund um die Uhr"),
                              .nowPlayingUrl = {},
                              .streamUrl = {}};

NowPlaying record(const QString &title, const QString &artist)
{
    NowPlaying nowPlaying;
    nowPlaying.title = title;
    nowPlaying.artist = artist;
    return nowPlaying;
}

} // namespace

// The full radio player's rules: dragging it, closing it, the page under the middle and the
// texts of a station's page.
class TestRadioFullPlayer : public QObject
{
    Q_OBJECT

private slots:
    void dragEnds_data()
    {
        QTest::addColumn<qreal>("dragged");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("closes");

        QTest::newRow("let go slowly at 50 %: back") << 0.5 << 0.0 << false;
        QTest::newRow("let go slowly at 60 %: closes") << 0.6 << 0.0 << true;
        QTest::newRow("401 px/s down at 90 %: closes") << 0.9 << 401.0 << true;
        QTest::newRow("401 px/s down barely moved: closes") << 0.1 << 401.0 << true;
        QTest::newRow("exactly 400 px/s barely moved: back") << 0.1 << 400.0 << false;
        QTest::newRow("fast upwards at 50 %: back") << 0.5 << -3000.0 << false;
        QTest::newRow("dragged past the window: closes") << 1.5 << 0.0 << true;
        QTest::newRow("dragged up: stays in place") << -0.3 << 0.0 << false;
    }

    void dragEnds()
    {
        QFETCH(qreal, dragged);
        QFETCH(qreal, velocity);

        // A 720-pixel window, the player in place, dragged down by that share of the height.
        const qreal slide = RadioFullPlayerState::draggedSlide(1.0, dragged * 720, 720);
        QCOMPARE(slide, std::clamp(1.0 - dragged, 0.0, 1.0));
        QTEST(RadioFullPlayerState::closesOnDragEnd(slide, velocity), "closes");
    }

    void dragWithoutAHeight()
    {
        QCOMPARE(RadioFullPlayerState::draggedSlide(0.7, 100, 0), 0.7);
        QCOMPARE(RadioFullPlayerState::draggedSlide(0.7, std::numeric_limits<qreal>::quiet_NaN(), 720), 0.7);
    }

    void pageUnderTheMiddle_data()
    {
        QTest::addColumn<qreal>("contentX");
        QTest::addColumn<int>("page");

        QTest::newRow("first") << 0.0 << 0;
        QTest::newRow("just before half-way") << 399.0 << 0;
        QTest::newRow("half-way counts") << 400.0 << 1;
        QTest::newRow("second") << 800.0 << 1;
        QTest::newRow("past half-way to the third") << 1250.0 << 2;
        QTest::newRow("overshoot at the end") << 2000.0 << 2;
        QTest::newRow("overshoot at the start") << -300.0 << 0;
    }

    void pageUnderTheMiddle()
    {
        QFETCH(qreal, contentX);
        QTEST(RadioFullPlayerState::pageAt(contentX, 800, 3), "page");
    }

    void pageTexts_data()
    {
        QTest::addColumn<NowPlaying>("nowPlaying");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");

        QTest::newRow("selected: the record") << record("Hafenkante", "Die Pöbler") << true << "Hafenkante"
                                              << "Die Pöbler";
        QTest::newRow("selected with an empty title: the station's name")
            << record("", "Die Pöbler") << true << "Bruchwelle"
            << "Die Pöbler";
        QTest::newRow("selected with an empty artist: the tagline")
            << record("Hafenkante", "") << true << "Hafenkante"
            << "Hafenpunk rund um die Uhr";
        QTest::newRow("another page: name and tagline")
            << record("Hafenkante", "Die Pöbler") << false << "Bruchwelle"
            << "Hafenpunk rund um die Uhr";
    }

    void pageTexts()
    {
        QFETCH(NowPlaying, nowPlaying);
        QFETCH(bool, selected);
        QTEST(RadioFullPlayerState::pageTitle(bruchwelle, nowPlaying, selected), "title");
        QTEST(RadioFullPlayerState::pageArtist(bruchwelle, nowPlaying, selected), "artist");
    }
};

QTEST_MAIN(TestRadioFullPlayer)
#include "tst_radio_full_player.moc"
