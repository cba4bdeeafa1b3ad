/*
 * Checks the HomeCards functions that turn gatherings, live stations and recent drinkers into the
 * QVariantMap rows the home cards show. It also checks how HomeRows updates when given new rows,
 * and how FillArcItem paints its ring. No server is used. Small builders make the input, and the
 * ring is painted straight into a transparent QImage, where opaque pixels are counted in two
 * corner squares.
 */
#include "screens/home/home_cards.h"
#include "screens/home/home_row_model.h"
#include "widgets/fill_arc_item.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixed time passed to liveChipRow. A check-in 45 * 60 seconds before it yields the drinker fill
// of 0.25 checked below.
constexpr qint64 now = 1'900'000'000;

// Builds members named M0, M1 and so on, with participantCount equal to their number. Only M0 gets
// firstDrinks, every other member 2, so participantBadge can read M0's badge alone.
Gathering gatheringOf(int members, qint64 firstDrinks)
{
    Gathering gathering;
    gathering.id = QStringLiteral("g-1");
    gathering.displayName = QStringLiteral("Tresen");
    gathering.placeType = QStringLiteral("park");
    gathering.inventory = {QStringLiteral("bier"), QStringLiteral("grill")};
    gathering.participantCount = members;
    for (int index = 0; index < members; ++index) {
        GatheringParticipant member;
        member.displayName = QStringLiteral("M%1").arg(index);
        member.drinksSinceStart = index == 0 ? firstDrinks : 2;
        gathering.participants.append(member);
    }
    return gathering;
}

QVariantMap row(const QString &key, const QString &text)
{
    // Rows carry a key and a text. In modelChangesOnlyWhatChanged, changing only the text of key
    // "b" produces one dataChanged and no reset.
    return {{QStringLiteral("key"), key}, {QStringLiteral("text"), text}};
}

// How much of the ring's colour lies in a corner square of the painted ring.
int colouredPixels(const QImage &image, int x0, int y0, int side)
{
    int count = 0;
    for (int y = y0; y < y0 + side; ++y) {
        for (int x = x0; x < x0 + side; ++x) {
            // The threshold of 200 leaves out faint antialiased edge pixels. The image starts
            // transparent, so only painted pixels can count. Callers keep the square inside the
            // 40x40 image.
            if (qAlpha(image.pixel(x, y)) > 200)
                ++count;
        }
    }
    return count;
}

} // namespace

// The row maps the home cards show, the section model's updates and the drink ring.
class TestHomeCards : public QObject
{
    Q_OBJECT

private slots:
    void gatheringShowsTwentyBadges()
    {
        // With 25 members the count text still shows 25, but only 20 badges are built. With no
        // position given, the distance is a dash. The place type and the inventory are capitalised
        // and joined: "park" with "bier" and "grill" gives "Park · Bier, Grill".
        const QVariantMap card = HomeCards::gatheringRow(gatheringOf(25, 0), std::nullopt, {});
        QCOMPARE(card.value(QStringLiteral("count")).toString(), QStringLiteral("👥 25"));
        QCOMPARE(card.value(QStringLiteral("badges")).toList().size(), 20);
        QCOMPARE(card.value(QStringLiteral("details")).toString(), QStringLiteral("Park · Bier, Grill"));
        QCOMPARE(card.value(QStringLiteral("distance")).toString(), QStringLiteral("—"));
    }

    void participantBadge_data()
    {
        QTest::addColumn<qint64>("drinks");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        // With zero drinks the label leaves out the count, while the tooltip keeps "0 seit Start".
        QTest::newRow("none yet") << qint64(0) << QStringLiteral("M0") << QStringLiteral("M0 · 0 seit Start");
        QTest::newRow("three") << qint64(3) << QStringLiteral("M0 · 3")
                               << QStringLiteral("M0 · 3 seit Start");
    }

    void participantBadge()
    {
        QFETCH(qint64, drinks);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        const QVariantMap badge = HomeCards::gatheringRow(gatheringOf(1, drinks), std::nullopt, {})
                                      .value(QStringLiteral("badges"))
                                      .toList()
                                      .first()
                                      .toMap();
        QCOMPARE(badge.value(QStringLiteral("label")).toString(), label);
        QCOMPARE(badge.value(QStringLiteral("tooltip")).toString(), tooltip);
    }

    void chipOfAnUnlinkedStreamer()
    {
        HomeCards::LiveStation live{
            .station = {.id = QStringLiteral("kellerfunk"), .name = QStringLiteral("Kellerfunk")}};
        live.nowPlaying.isLive = true;
        live.nowPlaying.streamerName = QStringLiteral("DJ Dosenbier");
        // A live station without streamer info: the streamer name comes back upper-cased, the chip
        // is not linked, has no drinker and an empty since.
        const QVariantMap chip = HomeCards::liveChipRow(live, std::nullopt, {}, now);
        QCOMPARE(chip.value(QStringLiteral("streamerName")).toString(), QStringLiteral("DJ DOSENBIER"));
        QCOMPARE(chip.value(QStringLiteral("linked")).toBool(), false);
        QCOMPARE(chip.value(QStringLiteral("hasDrinker")).toBool(), false);
        QCOMPARE(chip.value(QStringLiteral("since")).toString(), QString());
    }

    void chipOfALinkedStreamerWithADrink()
    {
        HomeCards::LiveStation live{.station = {.id = QStringLiteral("bruchwelle")}};
        live.nowPlaying.streamerName = QStringLiteral("DJ Testpogo");
        live.streamer =
            StreamerInfo{.linkedUserId = QStringLiteral("u-1"), .linkedDisplayName = QStringLiteral("Kalle")};
        BeerCheckin checkin;
        checkin.ts = now - 45 * 60;
        checkin.drink = QStringLiteral("wine");
        live.linkedDrinker = checkin;
        // The avatar name comes from linkedDisplayName. The check-in 45 minutes old gives a fill
        // of 0.25, and the wine drink gets the colour string checked below.
        const QVariantMap chip = HomeCards::liveChipRow(live, std::nullopt, {}, now);
        QCOMPARE(chip.value(QStringLiteral("avatarName")).toString(), QStringLiteral("Kalle"));
        const QVariantMap drinker = chip.value(QStringLiteral("drinker")).toMap();
        QCOMPARE(drinker.value(QStringLiteral("fill")).toDouble(), 0.25);
        QCOMPARE(drinker.value(QStringLiteral("color")).toString(), QStringLiteral("#8b1e3f"));
    }

    void badgeJoinsTheEmojis()
    {
        RecentDrinker24h drinker;
        drinker.drinks = {{.drink = QStringLiteral("beer")}, {.drink = QStringLiteral("wine")}};
        const QVariantMap badge = HomeCards::drinkerBadgeRow(drinker);
        // Two drinks give their emojis joined by one space. A drinker with no name set gets
        // "Trinker".
        QCOMPARE(badge.value(QStringLiteral("emojis")).toString().count(QLatin1Char(' ')), 1);
        QCOMPARE(badge.value(QStringLiteral("name")).toString(), QStringLiteral("Trinker"));
    }

    void modelChangesOnlyWhatChanged()
    {
        HomeRows<QVariantMap> model;
        // The tester checks the model's consistency through every change below.
        QAbstractItemModelTester tester(&model);
        model.setRows(
            {row(QStringLiteral("a"), QStringLiteral("1")), row(QStringLiteral("b"), QStringLiteral("2"))});
        // The spies are created after the first fill, so that fill is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Identical rows give neither a reset nor a dataChanged. One changed text gives a single
        // dataChanged for row 1. An empty list resets the model.
        model.setRows(
            {row(QStringLiteral("a"), QStringLiteral("1")), row(QStringLiteral("b"), QStringLiteral("2"))});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 0);
        model.setRows(
            {row(QStringLiteral("a"), QStringLiteral("1")), row(QStringLiteral("b"), QStringLiteral("3"))});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toModelIndex().row(), 1);
        model.setRows({});
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // A quarter from the top, clockwise: the upper right of the ring is drawn, the lower left not.
    void ringDrawsItsFill_data()
    {
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("upperRight");
        QTest::addColumn<bool>("lowerLeft");
        QTest::newRow("quarter") << 0.25 << true << false;
        QTest::newRow("full") << 1.0 << true << true;
        QTest::newRow("empty") << 0.0 << false << false;
    }

    void ringDrawsItsFill()
    {
        QFETCH(double, fill);
        QFETCH(bool, upperRight);
        QFETCH(bool, lowerLeft);
        // Painted through paint() on a QPainter directly, with no scene. The upper-right square
        // covers x 26 to 35, y 4 to 13, and the lower-left square the mirror of that.
        FillArcItem ring;
        ring.setSize(QSizeF(40, 40));
        ring.setColor(Qt::red);
        ring.setFill(fill);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ring.paint(&painter);
        painter.end();
        QCOMPARE(colouredPixels(image, 26, 4, 10) > 0, upperRight);
        QCOMPARE(colouredPixels(image, 4, 26, 10) > 0, lowerLeft);
    }
};

QTEST_MAIN(TestHomeCards)
#include "tst_home_cards.moc"
