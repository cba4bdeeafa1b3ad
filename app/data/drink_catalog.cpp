/*
 * Maps drink kind and subtype keys to German display labels and emojis. Each kind's table is
 * static and built on first use. subtypeTableFor picks the table, so one key can name different
 * drinks: "milch" is "Kaffee mit Milch" for coffee, "Tee mit Milch" for tea and "Milch" for soft
 * drinks. Kinds must match exactly, while subtypes are trimmed and lower-cased by subtypeKey
 * before lookup. An unknown kind falls back to the beer table and label, and an unknown subtype
 * falls back to its cleaned key.
 */
#include "data/drink_catalog.h"

#include <QHash>

namespace {

using LabelTable = QHash<QString, QString>;

// Labels of the kinds themselves. drinkLabel looks the raw kind up here, so the keys are
// case-sensitive.
const LabelTable &kindLabels()
{
    static const LabelTable table{
        {QStringLiteral("beer"), QStringLiteral("Bier")},
        {QStringLiteral("coffee"), QStringLiteral("Kaffee")},
        {QStringLiteral("tea"), QStringLiteral("Tee")},
        {QStringLiteral("cola"), QStringLiteral("Cola")},
        {QStringLiteral("softdrink"), QStringLiteral("Softdrinks")},
        {QStringLiteral("spirits"), QStringLiteral("Schnaps")},
        {QStringLiteral("liqueur"), QStringLiteral("Likör")},
        {QStringLiteral("longdrink"), QStringLiteral("Longdrink")},
        {QStringLiteral("wine"), QStringLiteral("Wein")},
        {QStringLiteral("water"), QStringLiteral("Wasser")},
    };
    return table;
}

// Coffee subtypes. Prefixed and bare keys such as "kaffee_milch" and "milch" carry the same label,
// so either spelling gives one label.
const LabelTable &coffeeLabels()
{
    static const LabelTable table{
        {QStringLiteral("kaffee_schwarz"), QStringLiteral("Kaffee schwarz")},
        {QStringLiteral("schwarz"), QStringLiteral("Kaffee schwarz")},
        {QStringLiteral("kaffee_milch"), QStringLiteral("Kaffee mit Milch")},
        {QStringLiteral("milch"), QStringLiteral("Kaffee mit Milch")},
        {QStringLiteral("cappuccino"), QStringLiteral("Cappuccino")},
        {QStringLiteral("espresso"), QStringLiteral("Espresso")},
        {QStringLiteral("latte"), QStringLiteral("Latte Macchiato")},
        {QStringLiteral("zucker"), QStringLiteral("Kaffee mit Zucker")},
    };
    return table;
}

// Tea subtypes, again with prefixed and bare aliases. Here "zucker" means tea with sugar, not the
// coffee table's "Kaffee mit Zucker".
const LabelTable &teaLabels()
{
    static const LabelTable table{
        {QStringLiteral("tea_plain"), QStringLiteral("Tee")},
        {QStringLiteral("plain"), QStringLiteral("Tee")},
        {QStringLiteral("tea_zucker"), QStringLiteral("Tee mit Zucker")},
        {QStringLiteral("zucker"), QStringLiteral("Tee mit Zucker")},
        {QStringLiteral("tea_milch"), QStringLiteral("Tee mit Milch")},
        {QStringLiteral("milch"), QStringLiteral("Tee mit Milch")},
        {QStringLiteral("tea_honig"), QStringLiteral("Tee mit Honig")},
        {QStringLiteral("honig"), QStringLiteral("Tee mit Honig")},
        {QStringLiteral("tea_milch_honig"), QStringLiteral("Tee mit Milch + Honig")},
        {QStringLiteral("milch_honig"), QStringLiteral("Tee mit Milch + Honig")},
        {QStringLiteral("tea_milch_zucker"), QStringLiteral("Tee mit Milch + Zucker")},
        {QStringLiteral("milch_zucker"), QStringLiteral("Tee mit Milch + Zucker")},
    };
    return table;
}

// Serves both the "softdrink" and "cola" kinds. Three spellings of iced tea map to one label.
const LabelTable &softdrinkLabels()
{
    static const LabelTable table{
        {QStringLiteral("wasser"), QStringLiteral("Wasser")},
        {QStringLiteral("apfel"), QStringLiteral("Apfelschorle")},
        {QStringLiteral("eistee"), QStringLiteral("Eistee")},
        {QStringLiteral("ice_tea"), QStringLiteral("Eistee")},
        {QStringLiteral("icetea"), QStringLiteral("Eistee")},
        {QStringLiteral("cola"), QStringLiteral("Cola")},
        {QStringLiteral("energy"), QStringLiteral("Energy Drink")},
        {QStringLiteral("fanta"), QStringLiteral("Fanta")},
        {QStringLiteral("spezi"), QStringLiteral("Spezi")},
        {QStringLiteral("saft"), QStringLiteral("Saft")},
        {QStringLiteral("soft_milch"), QStringLiteral("Milch")},
        {QStringLiteral("milch"), QStringLiteral("Milch")},
    };
    return table;
}

// Spirits subtypes. "pfeffi", "kirsch" and "rattenhirn" also appear in the liqueur table with the
// same labels, so those labels do not change between the two kinds.
const LabelTable &spiritsLabels()
{
    static const LabelTable table{
        {QStringLiteral("tequila"), QStringLiteral("Tequila")},
        {QStringLiteral("wodka"), QStringLiteral("Wodka")},
        {QStringLiteral("rum"), QStringLiteral("Rum pur")},
        {QStringLiteral("whiskey_pur"), QStringLiteral("Whiskey pur")},
        {QStringLiteral("gin"), QStringLiteral("Gin pur")},
        {QStringLiteral("korn"), QStringLiteral("Korn")},
        {QStringLiteral("jaeger"), QStringLiteral("Jägermeister")},
        {QStringLiteral("sambuca"), QStringLiteral("Sambuca")},
        {QStringLiteral("pfeffi"), QStringLiteral("Pfeffi")},
        {QStringLiteral("mexikaner"), QStringLiteral("Mexikaner")},
        {QStringLiteral("kirsch"), QStringLiteral("Kirsch")},
        {QStringLiteral("rattenhirn"), QStringLiteral("Rattenhirn")},
        {QStringLiteral("koiwasser"), QStringLiteral("Koiwasser")},
    };
    return table;
}

// Liqueur subtypes. A spirits key missing here, such as "wodka", falls back to the plain key
// "wodka" for this kind.
const LabelTable &liqueurLabels()
{
    static const LabelTable table{
        {QStringLiteral("baileys"), QStringLiteral("Baileys")},
        {QStringLiteral("aperol"), QStringLiteral("Aperol")},
        {QStringLiteral("amaretto"), QStringLiteral("Amaretto")},
        {QStringLiteral("obstler"), QStringLiteral("Obstler")},
        {QStringLiteral("pfeffi"), QStringLiteral("Pfeffi")},
        {QStringLiteral("kirsch"), QStringLiteral("Kirsch")},
        {QStringLiteral("rattenhirn"), QStringLiteral("Rattenhirn")},
    };
    return table;
}

// Longdrink subtypes are keyed without separators, so "gin_tonic" is not found and reads as "gin
// tonic".
const LabelTable &longdrinkLabels()
{
    static const LabelTable table{
        {QStringLiteral("rumcola"), QStringLiteral("Rum-Cola")},
        {QStringLiteral("jackncoke"), QStringLiteral("Jack & Coke")},
        {QStringLiteral("gintonic"), QStringLiteral("Gin Tonic")},
        {QStringLiteral("wodkalemon"), QStringLiteral("Wodka Lemon")},
        {QStringLiteral("caipirinha"), QStringLiteral("Caipirinha")},
        {QStringLiteral("hugo"), QStringLiteral("Hugo")},
        {QStringLiteral("aperolspritz"), QStringLiteral("Aperol Spritz")},
        {QStringLiteral("maeusepisse"), QStringLiteral("Mäusepisse")},
        {QStringLiteral("leberschaden"), QStringLiteral("Leberschaden")},
    };
    return table;
}

// Wine subtypes with many aliases, including forms with umlauts, ß and a hyphen. Lookup only
// lower-cases, so "Glühwein" finds "glühwein", but "rot weiss" written with a blank finds nothing.
const LabelTable &wineLabels()
{
    static const LabelTable table{
        {QStringLiteral("bsw"), QStringLiteral("BSW")},
        {QStringLiteral("rotwein"), QStringLiteral("Rotwein")},
        {QStringLiteral("rot"), QStringLiteral("Rotwein")},
        {QStringLiteral("weisswein"), QStringLiteral("Weißwein")},
        {QStringLiteral("weiss"), QStringLiteral("Weißwein")},
        {QStringLiteral("weis"), QStringLiteral("Weißwein")},
        {QStringLiteral("rot_weiss"), QStringLiteral("Rot / Weiß")},
        {QStringLiteral("rotweiss"), QStringLiteral("Rot / Weiß")},
        {QStringLiteral("rot-weis"), QStringLiteral("Rot / Weiß")},
        {QStringLiteral("rot-weiß"), QStringLiteral("Rot / Weiß")},
        {QStringLiteral("rose"), QStringLiteral("Rosé")},
        {QStringLiteral("rosé"), QStringLiteral("Rosé")},
        {QStringLiteral("weinschorle"), QStringLiteral("Weinschorle")},
        {QStringLiteral("gluehwein"), QStringLiteral("Glühwein")},
        {QStringLiteral("glühwein"), QStringLiteral("Glühwein")},
        {QStringLiteral("met"), QStringLiteral("Met")},
        {QStringLiteral("sekt"), QStringLiteral("Sekt")},
        {QStringLiteral("prosecco"), QStringLiteral("Prosecco")},
        {QStringLiteral("portwein"), QStringLiteral("Portwein")},
        {QStringLiteral("federweisser"), QStringLiteral("Federweißer")},
        {QStringLiteral("federweißer"), QStringLiteral("Federweißer")},
        {QStringLiteral("sangria"), QStringLiteral("Sangria")},
    };
    return table;
}

// Beer subtypes. This table is also used for an absent kind and for any kind subtypeTableFor does
// not match. Here "schwarz" gives "Schwarzbier", while the coffee table gives "Kaffee schwarz".
const LabelTable &beerLabels()
{
    static const LabelTable table{
        {QStringLiteral("pils"), QStringLiteral("Pils")},
        {QStringLiteral("export"), QStringLiteral("Export")},
        {QStringLiteral("lager"), QStringLiteral("Lager")},
        {QStringLiteral("helles"), QStringLiteral("Helles")},
        {QStringLiteral("spezial_hell"), QStringLiteral("Spezial hell")},
        {QStringLiteral("spezialhell"), QStringLiteral("Spezial hell")},
        {QStringLiteral("spezial_dunkel"), QStringLiteral("Spezial dunkel")},
        {QStringLiteral("spezialdunkel"), QStringLiteral("Spezial dunkel")},
        {QStringLiteral("keller"), QStringLiteral("Keller")},
        {QStringLiteral("kellerbier"), QStringLiteral("Keller")},
        {QStringLiteral("ipa"), QStringLiteral("IPA")},
        {QStringLiteral("india_pale_ale"), QStringLiteral("IPA")},
        {QStringLiteral("pale_ale"), QStringLiteral("Pale Ale")},
        {QStringLiteral("paleale"), QStringLiteral("Pale Ale")},
        {QStringLiteral("stout"), QStringLiteral("Stout")},
        {QStringLiteral("porter"), QStringLiteral("Porter")},
        {QStringLiteral("stout_porter"), QStringLiteral("Stout / Porter")},
        {QStringLiteral("gose"), QStringLiteral("Gose")},
        {QStringLiteral("weizen"), QStringLiteral("Weizen")},
        {QStringLiteral("radler"), QStringLiteral("Radler")},
        {QStringLiteral("diesel"), QStringLiteral("Diesel")},
        {QStringLiteral("dunkles"), QStringLiteral("Dunkles")},
        {QStringLiteral("koelsch"), QStringLiteral("Kölsch")},
        {QStringLiteral("alt"), QStringLiteral("Alt")},
        {QStringLiteral("bock"), QStringLiteral("Bock")},
        {QStringLiteral("schwarz"), QStringLiteral("Schwarzbier")},
        {QStringLiteral("aubi_0_0"), QStringLiteral("Aubi / 0.0")},
        {QStringLiteral("sterni"), QStringLiteral("Sternburg Export")},
        {QStringLiteral("uri"), QStringLiteral("Ur-Krostitzer")},
        {QStringLiteral("wasseralfingen"), QStringLiteral("Wasseralfinger")},
        {QStringLiteral("kindl"), QStringLiteral("Berliner Kindl")},
        {QStringLiteral("veltins"), QStringLiteral("Veltins")},
    };
    return table;
}

// Chooses the table by exact kind comparison, and "cola" shares the soft-drink table. Everything
// else gets the beer table: "beer", "water", an absent kind, or "Coffee" in a different case.
const LabelTable &subtypeTableFor(const std::optional<QString> &drink)
{
    const QString kind = drink.value_or(QString());
    if (kind == u"coffee")
        return coffeeLabels();
    if (kind == u"tea")
        return teaLabels();
    if (kind == u"softdrink" || kind == u"cola")
        return softdrinkLabels();
    if (kind == u"spirits")
        return spiritsLabels();
    if (kind == u"liqueur")
        return liqueurLabels();
    if (kind == u"longdrink")
        return longdrinkLabels();
    if (kind == u"wine")
        return wineLabels();
    return beerLabels();
}

// Normalises a subtype for lookup: " Latte " becomes "latte". Underscores are kept, so the result
// still matches the tables' keys.
QString subtypeKey(const QString &subtype)
{
    return subtype.trimmed().toLower();
}

} // namespace

namespace DrinkCatalog {

// An exact lookup with "Bier" as the fallback: "wine" gives "Wein", while "Wine", an empty text or
// no value give "Bier".
QString drinkLabel(const std::optional<QString> &drink)
{
    return kindLabels().value(drink.value_or(QString()), QStringLiteral("Bier"));
}

// Looks the normalised key up in the kind's table. For example, tea with " Milch_Honig " finds
// "milch_honig" and returns "Tee mit Milch + Honig".
QString subtypeLabel(const std::optional<QString> &drink, const QString &subtype)
{
    const QString key = subtypeKey(subtype);
    const LabelTable &table = subtypeTableFor(drink);
    const auto found = table.constFind(key);
    if (found != table.constEnd())
        return found.value();
    // The fallback is built from the normalised key, not the raw input: beer with "Craft_Lager"
    // returns "craft lager". The copy is needed because replace changes the string in place.
    return QString(key).replace(u'_', u' ');
}

QString displayLabel(const std::optional<QString> &drink, const std::optional<QString> &subtype)
{
    // A subtype made only of blanks still counts as given. It goes to subtypeLabel, finds no entry
    // and comes back as its trimmed key.
    if (subtype && !subtype->isEmpty())
        return subtypeLabel(drink, *subtype);
    return drinkLabel(drink);
}

// Picks the emoji in two stages. Three subtype keys have their own emoji whatever the kind; after
// that the kind decides, with the beer emoji for any other or absent kind.
QString emoji(const std::optional<QString> &drink, const std::optional<QString> &subtype)
{
    const QString key = subtypeKey(subtype.value_or(QString()));
    // Subtype checks come first, so an "energy" subtype under "softdrink" gets its own emoji, not
    // the soft-drink one.
    if (key == u"mexikaner")
        return QStringLiteral("\U0001F345");
    if (key == u"energy")
        return QStringLiteral("\u26A1");
    if (key == u"maeusepisse")
        return QStringLiteral("\U0001F95B");
    const QString kind = drink.value_or(QString());
    // Coffee and tea share one emoji, as do "softdrink" and "water". "cola" has its own emoji,
    // even though its labels come from the soft-drink table.
    if (kind == u"coffee" || kind == u"tea")
        return QStringLiteral("\u2615");
    if (kind == u"cola")
        return QStringLiteral("\U0001F964");
    if (kind == u"softdrink" || kind == u"water")
        return QStringLiteral("\U0001F4A7");
    if (kind == u"spirits")
        return QStringLiteral("\U0001F943");
    if (kind == u"liqueur")
        return QStringLiteral("\U0001F378");
    if (kind == u"longdrink")
        return QStringLiteral("\U0001F379");
    if (kind == u"wine")
        return QStringLiteral("\U0001F377");
    // Reached for "beer", for an absent kind and for any kind not listed above.
    return QStringLiteral("\U0001F37A");
}

} // namespace DrinkCatalog
