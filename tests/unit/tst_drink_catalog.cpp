/*
 * Data-driven tests of DrinkCatalog's lookups: a kind's label, a subtype's label, the combined
 * display label and an emoji. Each takes an optional kind and, where needed, a subtype key. Each
 * `_data` slot fills a table, and its test slot fetches one row at a time and compares the result
 * with QTEST against the expected column. Together the rows pin down the fallbacks: an absent,
 * unknown or differently cased kind is labelled like beer, a kind without its own subtype table
 * borrows beer's, and subtype keys are trimmed and matched regardless of case. A key found in no
 * table comes back with underscores turned into spaces.
 */
#include "data/drink_catalog.h"

#include <QTest>

using Text = std::optional<QString>;

namespace {

// Wraps a C string as a present optional. Rows write Text() for a kind that is absent.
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

        QTest::newRow("beer") << text("beer") << QStringLiteral("Bier");
        QTest::newRow("coffee") << text("coffee") << QStringLiteral("Kaffee");
        QTest::newRow("softdrink") << text("softdrink") << QStringLiteral("Softdrinks");
        QTest::newRow("spirits") << text("spirits") << QStringLiteral("Schnaps");
        QTest::newRow("liqueur") << text("liqueur") << QStringLiteral("Likör");
        QTest::newRow("water") << text("water") << QStringLiteral("Wasser");
        // Kinds are matched case-sensitively, so "Coffee" falls back exactly like an unknown kind.
        QTest::newRow("capital letter") << text("Coffee") << QStringLiteral("Bier");
        QTest::newRow("unknown") << text("mate") << QStringLiteral("Bier");
        QTest::newRow("absent") << Text() << QStringLiteral("Bier");
    }

    void kindLabels()
    {
        QFETCH(Text, drink);
        // QTEST compares against the "label" column of the current row.
        QTEST(DrinkCatalog::drinkLabel(drink), "label");
    }

    // Keys that several tables hold tell whether the lookup used the kind's own table.
    void subtypeLabels_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("label");

        // "milch" shows the kind's own table at work: coffee gives "Kaffee mit Milch", tea gives
        // "Tee mit Milch", softdrink gives "Milch", and beer, whose table lacks it, returns the
        // raw key "milch".
        QTest::newRow("coffee milch")
            << text("coffee") << QStringLiteral("milch") << QStringLiteral("Kaffee mit Milch");
        QTest::newRow("tea milch") << text("tea") << QStringLiteral("milch")
                                   << QStringLiteral("Tee mit Milch");
        QTest::newRow("softdrink milch")
            << text("softdrink") << QStringLiteral("milch") << QStringLiteral("Milch");
        QTest::newRow("beer milch") << text("beer") << QStringLiteral("milch") << QStringLiteral("milch");
        QTest::newRow("coffee zucker")
            << text("coffee") << QStringLiteral("zucker") << QStringLiteral("Kaffee mit Zucker");
        QTest::newRow("tea zucker") << text("tea") << QStringLiteral("zucker")
                                    << QStringLiteral("Tee mit Zucker");
        QTest::newRow("coffee schwarz")
            << text("coffee") << QStringLiteral("schwarz") << QStringLiteral("Kaffee schwarz");
        // "schwarz" means "Schwarzbier" for beer and "Kaffee schwarz" for coffee, but stays raw
        // for tea.
        QTest::newRow("beer schwarz")
            << text("beer") << QStringLiteral("schwarz") << QStringLiteral("Schwarzbier");
        QTest::newRow("tea schwarz") << text("tea") << QStringLiteral("schwarz") << QStringLiteral("schwarz");
        QTest::newRow("spirits pfeffi")
            << text("spirits") << QStringLiteral("pfeffi") << QStringLiteral("Pfeffi");
        QTest::newRow("liqueur pfeffi")
            << text("liqueur") << QStringLiteral("pfeffi") << QStringLiteral("Pfeffi");
        QTest::newRow("spirits kirsch")
            << text("spirits") << QStringLiteral("kirsch") << QStringLiteral("Kirsch");
        QTest::newRow("liqueur kirsch")
            << text("liqueur") << QStringLiteral("kirsch") << QStringLiteral("Kirsch");
        QTest::newRow("longdrink kirsch")
            << text("longdrink") << QStringLiteral("kirsch") << QStringLiteral("kirsch");
        QTest::newRow("spirits rattenhirn")
            << text("spirits") << QStringLiteral("rattenhirn") << QStringLiteral("Rattenhirn");
        QTest::newRow("liqueur rattenhirn")
            << text("liqueur") << QStringLiteral("rattenhirn") << QStringLiteral("Rattenhirn");
        QTest::newRow("cola energy") << text("cola") << QStringLiteral("energy")
                                     << QStringLiteral("Energy Drink");
        QTest::newRow("beer energy") << text("beer") << QStringLiteral("energy") << QStringLiteral("energy");
        QTest::newRow("cola fanta") << text("cola") << QStringLiteral("fanta") << QStringLiteral("Fanta");
        QTest::newRow("softdrink cola")
            << text("softdrink") << QStringLiteral("cola") << QStringLiteral("Cola");
        QTest::newRow("wine cola") << text("wine") << QStringLiteral("cola") << QStringLiteral("cola");
        // Water has no subtype table of its own and uses beer's, so "pils" gives "Pils". An absent
        // kind does the same, so "sterni" gives "Sternburg Export".
        QTest::newRow("water uses beer") << text("water") << QStringLiteral("pils") << QStringLiteral("Pils");
        QTest::newRow("absent kind uses beer")
            << Text() << QStringLiteral("sterni") << QStringLiteral("Sternburg Export");
        // The key is trimmed and matched regardless of case: "  LATTE " finds the latte entry.
        QTest::newRow("latte in capitals, padded")
            << text("coffee") << QStringLiteral("  LATTE ") << QStringLiteral("Latte Macchiato");
        // A key in no table keeps its case and only has its underscores replaced: "spezial_hell"
        // gives "spezial hell".
        QTest::newRow("unknown key") << text("coffee") << QStringLiteral("spezial_hell")
                                     << QStringLiteral("spezial hell");
        // Keys with non-ASCII letters must still be found or passed through unchanged.
        QTest::newRow("umlaut key") << text("wine") << QStringLiteral("Glühwein")
                                    << QStringLiteral("Glühwein");
        QTest::newRow("sharp s key") << text("wine") << QStringLiteral("rot-weiß")
                                     << QStringLiteral("Rot / Weiß");
        QTest::newRow("longdrink") << text("longdrink") << QStringLiteral("jackncoke")
                                   << QStringLiteral("Jack & Coke");
        QTest::newRow("tea pair") << text("tea") << QStringLiteral("tea_milch_honig")
                                  << QStringLiteral("Tee mit Milch + Honig");
        QTest::newRow("beer digits") << text("beer") << QStringLiteral("aubi_0_0")
                                     << QStringLiteral("Aubi / 0.0");
    }

    void subtypeLabels()
    {
        QFETCH(Text, drink);
        QFETCH(QString, subtype);
        // The kind is passed as an optional, so an absent kind goes through the same beer fallback
        // as in kindLabels.
        QTEST(DrinkCatalog::subtypeLabel(drink, subtype), "label");
    }

    void displayLabels_data()
    {
        QTest::addColumn<Text>("drink");
        QTest::addColumn<Text>("subtype");
        QTest::addColumn<QString>("label");

        // With no subtype, or an empty one, only the kind's label is shown.
        QTest::newRow("wine alone") << text("wine") << Text() << QStringLiteral("Wein");
        QTest::newRow("wine, empty subtype") << text("wine") << text("") << QStringLiteral("Wein");
        QTest::newRow("wine rot") << text("wine") << text("rot") << QStringLiteral("Rotwein");
        // A subtype of spaces counts as given rather than absent, and the expected label is then
        // an empty string, not "Wein".
        QTest::newRow("blank subtype counts") << text("wine") << text("  ") << QString();
        // An unknown kind with no subtype shows beer's label, as in kindLabels.
        QTest::newRow("unknown kind alone") << text("kakao") << Text() << QStringLiteral("Bier");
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

        // Some subtypes decide the emoji whatever the kind. "Mexikaner" on wine and " energy " on
        // beer show that such keys are also trimmed and matched regardless of case.
        QTest::newRow("mexikaner whatever the kind")
            << text("wine") << text("Mexikaner") << QStringLiteral("\U0001F345");
        QTest::newRow("energy on beer") << text("beer") << text(" energy ") << QStringLiteral("\u26A1");
        QTest::newRow("maeusepisse") << text("longdrink") << text("maeusepisse")
                                     << QStringLiteral("\U0001F95B");
        QTest::newRow("coffee") << text("coffee") << Text() << QStringLiteral("\u2615");
        // A subtype without an emoji of its own leaves the kind's emoji: tea with "honig" gets the
        // same one as coffee.
        QTest::newRow("tea") << text("tea") << text("honig") << QStringLiteral("\u2615");
        QTest::newRow("cola") << text("cola") << Text() << QStringLiteral("\U0001F964");
        QTest::newRow("softdrink") << text("softdrink") << text("fanta") << QStringLiteral("\U0001F4A7");
        QTest::newRow("water") << text("water") << Text() << QStringLiteral("\U0001F4A7");
        QTest::newRow("spirits") << text("spirits") << text("korn") << QStringLiteral("\U0001F943");
        QTest::newRow("liqueur") << text("liqueur") << Text() << QStringLiteral("\U0001F378");
        QTest::newRow("longdrink") << text("longdrink") << text("hugo") << QStringLiteral("\U0001F379");
        QTest::newRow("wine") << text("wine") << text("rot") << QStringLiteral("\U0001F377");
        QTest::newRow("beer") << text("beer") << text("pils") << QStringLiteral("\U0001F37A");
        // The kind is case-sensitive here too: "COFFEE" gets beer's emoji, the same as no kind at
        // all.
        QTest::newRow("coffee in capitals") << text("COFFEE") << Text() << QStringLiteral("\U0001F37A");
        QTest::newRow("nothing") << Text() << Text() << QStringLiteral("\U0001F37A");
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
