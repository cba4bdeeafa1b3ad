/*
 * Checks packRows, which places tiles of given aspect ratios in rows that fill an area, and
 * CallLayout::build, which orders and places participants for the Tiled, Grid, Focused and Pip
 * modes. The helpers in the anonymous namespace build participants with a video track, read back
 * tile identities in order, and compare rectangles within half a unit. Data-driven slots feed
 * packRows raw ratio lists. The mode tests pass participant lists, an optional focused identity
 * and an area, then check the identities and rectangles in tiles, strip and thumbnails, and
 * whether focusLost is set.
 */
#include "screens/calls/call_layout.h"
#include "utils/row_packing.h"

#include <QTest>

using Rects = QList<QRectF>;

namespace {

// Test ratios as width over height: 16:9 is about 1.78, 4:3 about 1.33 and 9:16 about 0.56, so
// sorting by ratio puts them in that order.
constexpr double wide = 16.0 / 9.0;
constexpr double classic = 4.0 / 3.0;
constexpr double tall = 9.0 / 16.0;

// Uses the identity as the display name too, and always sets a non-empty videoTrack built from it,
// so every participant made here carries video.
VoiceCallParticipant video(const QString &identity, double ratio = wide)
{
    VoiceCallParticipant participant;
    participant.identity = identity;
    participant.name = identity;
    participant.videoTrack = QStringLiteral("video-") + identity;
    participant.aspectRatio = ratio;
    return participant;
}

QStringList identities(const QList<CallTile> &tiles)
{
    QStringList list;
    for (const CallTile &tile : tiles)
        list.append(tile.participant.identity);
    return list;
}

// Half a unit of slack on each of x, y, width and height lets expected values such as 533.33 match
// 1600 / 3. A size mismatch fails at once, so an empty expected list matches only an empty result.
bool closeRects(const Rects &actual, const Rects &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype index = 0; index < actual.size(); ++index) {
        const QRectF a = actual[index];
        const QRectF e = expected[index];
        if (qAbs(a.x() - e.x()) > 0.5 || qAbs(a.y() - e.y()) > 0.5 || qAbs(a.width() - e.width()) > 0.5 ||
            qAbs(a.height() - e.height()) > 0.5)
            return false;
    }
    return true;
}

} // namespace

// Row packing of video tiles and the four call layouts built on it.
class TestCallLayout : public QObject
{
    Q_OBJECT

private slots:
    void packRowsCases_data();
    void packRowsCases();
    void tiledOrdersWidestFirst();
    void focusedShowsMainAboveStrip();
    void pipStacksThumbnails();
    void focusWithoutVideo_data();
    void focusWithoutVideo();
};

// Each row gives the tile ratios in order, the area, and the rectangle packRows must return for
// each tile in the same order.
void TestCallLayout::packRowsCases_data()
{
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<Rects>("expected");

    // 1600 x 900 is exactly 16:9, so one wide tile fills it and four wide tiles in a 2 x 2 grid
    // are each 800 x 450, again exactly 16:9.
    const QSizeF wideArea(1600, 900);
    QTest::newRow("one tile fills the area") << QList<double>{wide} << wideArea << Rects{{0, 0, 1600, 900}};
    QTest::newRow("two tie and keep one row")
        << QList<double>{wide, wide} << wideArea << Rects{{0, 0, 800, 900}, {800, 0, 800, 900}};
    QTest::newRow("four make two rows of two")
        << QList<double>{wide, wide, wide, wide} << wideArea
        << Rects{{0, 0, 800, 450}, {800, 0, 800, 450}, {0, 450, 800, 450}, {800, 450, 800, 450}};
    // Two rows of 450: the top row splits 1600 three ways at 533.33 each and the bottom row two
    // ways at 800, so tiles in one row share its width whatever their ratio.
    QTest::newRow("five make three above two") << QList<double>{wide, wide, wide, wide, wide} << wideArea
                                               << Rects{{0, 0, 533.33, 450},
                                                        {533.33, 0, 533.33, 450},
                                                        {1066.67, 0, 533.33, 450},
                                                        {0, 450, 800, 450},
                                                        {800, 450, 800, 450}};
    // Rows are 400 high. The two wide tiles share the first row at 500 each and the tall tile
    // alone gets the full 1000 width, far from its 9:16 ratio.
    QTest::newRow("mixed ratios in 1000 x 800")
        << QList<double>{wide, wide, tall} << QSizeF(1000, 800)
        << Rects{{0, 0, 500, 400}, {500, 0, 500, 400}, {0, 400, 1000, 400}};
    // Rows are 400 high and hold two, two and one tile, so they reach only y = 1200 of the 1600
    // height.
    QTest::newRow("five in a tall area leave the fourth row empty")
        << QList<double>{wide, wide, wide, wide, wide} << QSizeF(400, 1600)
        << Rects{{0, 0, 200, 400},
                 {200, 0, 200, 400},
                 {0, 400, 200, 400},
                 {200, 400, 200, 400},
                 {0, 800, 400, 400}};
    // A zero width, a zero height or an empty ratio list each give no rectangles at all.
    QTest::newRow("no width gives nothing") << QList<double>{wide, wide} << QSizeF(0, 900) << Rects{};
    QTest::newRow("no height gives nothing") << QList<double>{wide} << QSizeF(900, 0) << Rects{};
    QTest::newRow("no tiles give nothing") << QList<double>{} << wideArea << Rects{};
    // Zero ratios still give one rectangle per tile, each with full row height but zero width at x
    // = 0.
    QTest::newRow("broken ratios still fill one row")
        << QList<double>{0, 0} << QSizeF(800, 400) << Rects{{0, 0, 0, 400}, {0, 0, 0, 400}};
}

void TestCallLayout::packRowsCases()
{
    QFETCH(QList<double>, ratios);
    QFETCH(QSizeF, area);
    QFETCH(Rects, expected);

    const Rects actual = packRows(ratios, area.width(), area.height());
    // On failure the message prints the actual rectangles, since closeRects only returns a bool.
    QVERIFY2(closeRects(actual, expected), qPrintable(QDebug::toString(actual)));
}

// The input order is a, b, c with ratios 9:16, 16:9 and 4:3.
void TestCallLayout::tiledOrdersWidestFirst()
{
    const QList<VoiceCallParticipant> videos{video(QStringLiteral("a"), tall),
                                             video(QStringLiteral("b"), wide),
                                             video(QStringLiteral("c"), classic)};
    const CallLayout tiled =
        CallLayout::build(videos, CallLayoutMode::Tiled, std::nullopt, QSizeF(1600, 900));
    // Tiled sorts by ratio, widest first: b (about 1.78), then c (about 1.33), then a (about
    // 0.56).
    QCOMPARE(identities(tiled.tiles), (QStringList{"b", "c", "a"}));

    const CallLayout grid = CallLayout::build(videos, CallLayoutMode::Grid, std::nullopt, QSizeF(1600, 900));
    // Grid keeps the participants in the order they were given.
    QCOMPARE(identities(grid.tiles), (QStringList{"a", "b", "c"}));
}

// The focused identity b gets the only main tile, and the other participants keep their input
// order in the strip below it.
void TestCallLayout::focusedShowsMainAboveStrip()
{
    const QList<VoiceCallParticipant> videos{video(QStringLiteral("a")), video(QStringLiteral("b"), classic),
                                             video(QStringLiteral("c"))};
    const CallLayout layout =
        CallLayout::build(videos, CallLayoutMode::Focused, QStringLiteral("b"), QSizeF(1000, 700));

    QCOMPARE(identities(layout.tiles), QStringList{"b"});
    // The main tile and the strip add up to the area height: 612 + 2 + 84 + 2 = 700.
    QCOMPARE(layout.tiles.first().rect, QRectF(0, 0, 1000, 612));
    QCOMPARE(identities(layout.strip), (QStringList{"a", "c"}));
    // Strip tiles are 84 high at a 2-unit inset and keep their own ratio, so a's width is 16/9 *
    // 84, about 149.33, and c starts after a further 2-unit gap.
    QCOMPARE(layout.strip[0].rect, QRectF(2, 2, wide * 84, 84));
    QCOMPARE(layout.strip[1].rect.x(), 2 + wide * 84 + 2);
    QVERIFY(!layout.focusLost);

    // With nobody else to put in a strip, the focused tile takes the full 1000 x 700.
    const CallLayout alone = CallLayout::build({video(QStringLiteral("a"))}, CallLayoutMode::Focused,
                                               QStringLiteral("a"), QSizeF(1000, 700));
    QCOMPARE(alone.tiles.first().rect, QRectF(0, 0, 1000, 700));
    QVERIFY(alone.strip.isEmpty());
}

// With no focused identity, Pip puts the first participant in the main tile and stacks the rest as
// thumbnails in input order.
void TestCallLayout::pipStacksThumbnails()
{
    const QList<VoiceCallParticipant> videos{video(QStringLiteral("a")), video(QStringLiteral("b"), classic),
                                             video(QStringLiteral("c"), tall)};
    const CallLayout layout = CallLayout::build(videos, CallLayoutMode::Pip, std::nullopt, QSizeF(1000, 700));

    QCOMPARE(identities(layout.tiles), QStringList{"a"});
    QCOMPARE(layout.tiles.first().rect, QRectF(0, 0, 1000, 700));
    QCOMPARE(identities(layout.thumbnails), (QStringList{"b", "c"}));
    // Thumbnails are 120 wide and keep their ratio: b at 4:3 is 120 x 90.
    QCOMPARE(layout.thumbnails[0].rect, QRectF(0, 0, 120, 90));
    // c starts at 94, which is b's 90 plus a 4-unit gap.
    QCOMPARE(layout.thumbnails[1].rect.y(), 94.0);
    // c at 9:16 is 120 / (9/16), about 213.33, high.
    QCOMPARE(layout.thumbnails[1].rect.height(), 120 / tall);
    QVERIFY(!layout.thumbnails[0].showLabel);
}

// The mode column is an int because the rows store the enum cast to int. Each row lists the
// participants on camera and the tiles expected once the focus target is missing.
void TestCallLayout::focusWithoutVideo_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("videos");
    QTest::addColumn<QStringList>("tiles");

    QTest::newRow("focused falls back to the grid")
        << int(CallLayoutMode::Focused) << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("pip shows the first")
        << int(CallLayoutMode::Pip) << QStringList{"a", "b"} << QStringList{"a"};
    QTest::newRow("nobody on camera") << int(CallLayoutMode::Focused) << QStringList{} << QStringList{};
}

// The focus is always "gone", which no participant has. So every case, even the one with no
// participants, must set focusLost while Focused shows all tiles in order and Pip shows the first
// one.
void TestCallLayout::focusWithoutVideo()
{
    QFETCH(int, mode);
    QFETCH(QStringList, videos);
    QFETCH(QStringList, tiles);

    QList<VoiceCallParticipant> participants;
    for (const QString &identity : videos)
        participants.append(video(identity));
    const CallLayout layout =
        CallLayout::build(participants, CallLayoutMode(mode), QStringLiteral("gone"), QSizeF(1600, 900));
    QCOMPARE(identities(layout.tiles), tiles);
    QVERIFY(layout.focusLost);
}

QTEST_GUILESS_MAIN(TestCallLayout)
#include "tst_call_layout.moc"
