#include "data/drink_catalog.h"

#include <QTest>

using Text = std::optional<QString>;

namespace {

Text text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

class TestDrinkCatalog : public QObject
{
    Q_OBJECT
private slots:
    void kindLabels_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<QString>("label");

        QTest::newRow("beer") << text("beer") << u"Bier"_qs;
        QTest::newRow("coffee") << text("coffee") << u"Kaffee"_qs;
        QTest::newRow("softdrink") << text("softdrink") << u"Softdrinks"_qs;
        QTest::newRow("spirits") << text("spirits") << u"Schnaps"_qs;
        QTest::newRow("liqueur") << text("liqueur") << u"Likör"_qs;
        QTest::newRow("water") << text("water") << u"Wasser"_qs;
        QTest::newRow("capital letter") << text("Coffee") << u"Bier"_qs;
        QTest::newRow("unknown") << text("mate") << u"Bier"_qs;
        QTest::newRow("absent") << Text() << u"Bier"_qs;
    }

    void kindLabels()
    {
        QFETCH(Text, drink);
        QTEST(DrinkCatalog::drinkLabel(drink), "label");
    }

    // Keys that several tables hold tell whether the lookup used the kind's own table.
    void subtypeLabels_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("label");

        QTest::newRow("coffee milch") << text("coffee") << u"milch"_qs << u"Kaffee mit Milch"_qs;
        QTest::newRow("tea milch") << text("tea") << u"milch"_qs << u"Tee mit Milch"_qs;
        QTest::newRow("softdrink milch") << text("softdrink") << u"milch"_qs << u"Milch"_qs;
        QTest::newRow("beer milch") << text("beer") << u"milch"_qs << u"milch"_qs;
        QTest::newRow("coffee zucker") << text("coffee") << u"zucker"_qs << u"Kaffee mit Zucker"_qs;
        QTest::newRow("tea zucker") << text("tea") << u"zucker"_qs << u"Tee mit Zucker"_qs;
        QTest::newRow("coffee schwarz") << text("coffee") << u"schwarz"_qs << u"Kaffee schwarz"_qs;
        QTest::newRow("beer schwarz") << text("beer") << u"schwarz"_qs << u"Schwarzbier"_qs;
        QTest::newRow("tea schwarz") << text("tea") << u"schwarz"_qs << u"schwarz"_qs;
        QTest::newRow("spirits pfeffi") << text("spirits") << u"pfeffi"_qs << u"Pfeffi"_qs;
        QTest::newRow("liqueur pfeffi") << text("liqueur") << u"pfeffi"_qs << u"Pfeffi"_qs;
        QTest::newRow("spirits kirsch") << text("spirits") << u"kirsch"_qs << u"Kirsch"_qs;
        QTest::newRow("liqueur kirsch") << text("liqueur") << u"kirsch"_qs << u"Kirsch"_qs;
        QTest::newRow("longdrink kirsch") << text("longdrink") << u"kirsch"_qs << u"kirsch"_qs;
        QTest::newRow("spirits rattenhirn") << text("spirits") << u"rattenhirn"_qs << u"Rattenhirn"_qs;
        QTest::newRow("liqueur rattenhirn") << text("liqueur") << u"rattenhirn"_qs << u"Rattenhirn"_qs;
        QTest::newRow("cola energy") << text("cola") << u"energy"_qs << u"Energy Drink"_qs;
        QTest::newRow("beer energy") << text("beer") << u"energy"_qs << u"energy"_qs;
        QTest::newRow("cola fanta") << text("cola") << u"fanta"_qs << u"Fanta"_qs;
        QTest::newRow("softdrink cola") << text("softdrink") << u"cola"_qs << u"Cola"_qs;
        QTest::newRow("wine cola") << text("wine") << u"cola"_qs << u"cola"_qs;
        QTest::newRow("water uses beer") << text("water") << u"pils"_qs << u"Pils"_qs;
        QTest::newRow("absent kind uses beer") << Text() << u"sterni"_qs << u"Sternburg Export"_qs;
        QTest::newRow("latte in capitals, padded")
            << text("coffee") << u"  LATTE "_qs << u"Latte Macchiato"_qs;
        QTest::newRow("unknown key") << text("coffee") << u"spezial_hell"_qs << u"spezial hell"_qs;
        QTest::newRow("umlaut key") << text("wine") << u"Glühwein"_qs << u"Glühwein"_qs;
        QTest::newRow("sharp s key") << text("wine") << u"rot-weiß"_qs << u"Rot / Weiß"_qs;
        QTest::newRow("longdrink") << text("longdrink") << u"jackncoke"_qs << u"Jack & Coke"_qs;
        QTest::newRow("tea pair") << text("tea") << u"tea_milch_honig"_qs << u"Tee mit Milch + Honig"_qs;
        QTest::newRow("beer digits") << text("beer") << u"aubi_0_0"_qs << u"Aubi / 0.0"_qs;
    }

    void subtypeLabels()
    {
        QFETCH(Text, drink);
        QFETCH(QString, subtype);
        QTEST(DrinkCatalog::subtypeLabel(drink, subtype), "label");
    }

    void displayLabels_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<Text>("subtype");
        QTest::addColumn<QString>("label");

        QTest::newRow("wine alone") << text("wine") << Text() << u"Wein"_qs;
        QTest::newRow("wine, empty subtype") << text("wine") << text("") << u"Wein"_qs;
        QTest::newRow("wine rot") << text("wine") << text("rot") << u"Rotwein"_qs;
        QTest::newRow("blank subtype counts") << text("wine") << text("  ") << QString();
        QTest::newRow("unknown kind alone") << text("kakao") << Text() << u"Bier"_qs;
    }

    void displayLabels()
    {
        QFETCH(Text, drink);
        QFETCH(Text, subtype);
        QTEST(DrinkCatalog::displayLabel(drink, subtype), "label");
    }

    void emojis_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<Text>("subtype");
        QTest::addColumn<QString>("emoji");

        QTest::newRow("mexikaner whatever the kind") << text("wine") << text("Mexikaner") << u"\U0001F345"_qs;
        QTest::newRow("energy on beer") << text("beer") << text(" energy ") << u"\u26A1"_qs;
        QTest::newRow("maeusepisse") << text("longdrink") << text("maeusepisse") << u"\U0001F95B"_qs;
        QTest::newRow("coffee") << text("coffee") << Text() << u"\u2615"_qs;
        QTest::newRow("tea") << text("tea") << text("honig") << u"\u2615"_qs;
        QTest::newRow("cola") << text("cola") << Text() << u"\U0001F964"_qs;
        QTest::newRow("softdrink") << text("softdrink") << text("fanta") << u"\U0001F4A7"_qs;
        QTest::newRow("water") << text("water") << Text() << u"\U0001F4A7"_qs;
        QTest::newRow("spirits") << text("spirits") << text("korn") << u"\U0001F943"_qs;
        QTest::newRow("liqueur") << text("liqueur") << Text() << u"\U0001F378"_qs;
        QTest::newRow("longdrink") << text("longdrink") << text("hugo") << u"\U0001F379"_qs;
        QTest::newRow("wine") << text("wine") << text("rot") << u"\U0001F377"_qs;
        QTest::newRow("beer") << text("beer") << text("pils") << u"\U0001F37A"_qs;
        QTest::newRow("coffee in capitals") << text("COFFEE") << Text() << u"\U0001F37A"_qs;
        QTest::newRow("nothing") << Text() << Text() << u"\U0001F37A"_qs;
    }

    void emojis()
    {
        QFETCH(Text, drink);
        QFETCH(Text, subtype);
        QFETCH(QString, emoji);
        const QString actual = DrinkCatalog::emoji(drink, subtype);
        QCOMPARE(actual, emoji);
        // One character, no variation selector.
        QCOMPARE(actual.toUcs4().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDrinkCatalog)
#include "tst_drink_catalog.moc"
