#include "data/drink_catalog.h"

#include <QHash>

namespace {

using LabelTable = QHash<QString, QString>;

const LabelTable &kindLabels()
{
    static const LabelTable table{
        {u"beer"_qs, u"Bier"_qs},     {u"coffee"_qs, u"Kaffee"_qs},        {u"tea"_qs, u"Tee"_qs},
        {u"cola"_qs, u"Cola"_qs},     {u"softdrink"_qs, u"Softdrinks"_qs}, {u"spirits"_qs, u"Schnaps"_qs},
        {u"liqueur"_qs, u"Likör"_qs}, {u"longdrink"_qs, u"Longdrink"_qs},  {u"wine"_qs, u"Wein"_qs},
        {u"water"_qs, u"Wasser"_qs},
    };
    return table;
}

const LabelTable &coffeeLabels()
{
    static const LabelTable table{
        {u"kaffee_schwarz"_qs, u"Kaffee schwarz"_qs}, {u"schwarz"_qs, u"Kaffee schwarz"_qs},
        {u"kaffee_milch"_qs, u"Kaffee mit Milch"_qs}, {u"milch"_qs, u"Kaffee mit Milch"_qs},
        {u"cappuccino"_qs, u"Cappuccino"_qs},         {u"espresso"_qs, u"Espresso"_qs},
        {u"latte"_qs, u"Latte Macchiato"_qs},         {u"zucker"_qs, u"Kaffee mit Zucker"_qs},
    };
    return table;
}

const LabelTable &teaLabels()
{
    static const LabelTable table{
        {u"tea_plain"_qs, u"Tee"_qs},
        {u"plain"_qs, u"Tee"_qs},
        {u"tea_zucker"_qs, u"Tee mit Zucker"_qs},
        {u"zucker"_qs, u"Tee mit Zucker"_qs},
        {u"tea_milch"_qs, u"Tee mit Milch"_qs},
        {u"milch"_qs, u"Tee mit Milch"_qs},
        {u"tea_honig"_qs, u"Tee mit Honig"_qs},
        {u"honig"_qs, u"Tee mit Honig"_qs},
        {u"tea_milch_honig"_qs, u"Tee mit Milch + Honig"_qs},
        {u"milch_honig"_qs, u"Tee mit Milch + Honig"_qs},
        {u"tea_milch_zucker"_qs, u"Tee mit Milch + Zucker"_qs},
        {u"milch_zucker"_qs, u"Tee mit Milch + Zucker"_qs},
    };
    return table;
}

const LabelTable &softdrinkLabels()
{
    static const LabelTable table{
        {u"wasser"_qs, u"Wasser"_qs},       {u"apfel"_qs, u"Apfelschorle"_qs}, {u"eistee"_qs, u"Eistee"_qs},
        {u"ice_tea"_qs, u"Eistee"_qs},      {u"icetea"_qs, u"Eistee"_qs},      {u"cola"_qs, u"Cola"_qs},
        {u"energy"_qs, u"Energy Drink"_qs}, {u"fanta"_qs, u"Fanta"_qs},        {u"spezi"_qs, u"Spezi"_qs},
        {u"saft"_qs, u"Saft"_qs},           {u"soft_milch"_qs, u"Milch"_qs},   {u"milch"_qs, u"Milch"_qs},
    };
    return table;
}

const LabelTable &spiritsLabels()
{
    static const LabelTable table{
        {u"tequila"_qs, u"Tequila"_qs},     {u"wodka"_qs, u"Wodka"_qs},
        {u"rum"_qs, u"Rum pur"_qs},         {u"whiskey_pur"_qs, u"Whiskey pur"_qs},
        {u"gin"_qs, u"Gin pur"_qs},         {u"korn"_qs, u"Korn"_qs},
        {u"jaeger"_qs, u"Jägermeister"_qs}, {u"sambuca"_qs, u"Sambuca"_qs},
        {u"pfeffi"_qs, u"Pfeffi"_qs},       {u"mexikaner"_qs, u"Mexikaner"_qs},
        {u"kirsch"_qs, u"Kirsch"_qs},       {u"rattenhirn"_qs, u"Rattenhirn"_qs},
        {u"koiwasser"_qs, u"Koiwasser"_qs},
    };
    return table;
}

const LabelTable &liqueurLabels()
{
    static const LabelTable table{
        {u"baileys"_qs, u"Baileys"_qs},       {u"aperol"_qs, u"Aperol"_qs}, {u"amaretto"_qs, u"Amaretto"_qs},
        {u"obstler"_qs, u"Obstler"_qs},       {u"pfeffi"_qs, u"Pfeffi"_qs}, {u"kirsch"_qs, u"Kirsch"_qs},
        {u"rattenhirn"_qs, u"Rattenhirn"_qs},
    };
    return table;
}

const LabelTable &longdrinkLabels()
{
    static const LabelTable table{
        {u"rumcola"_qs, u"Rum-Cola"_qs},           {u"jackncoke"_qs, u"Jack & Coke"_qs},
        {u"gintonic"_qs, u"Gin Tonic"_qs},         {u"wodkalemon"_qs, u"Wodka Lemon"_qs},
        {u"caipirinha"_qs, u"Caipirinha"_qs},      {u"hugo"_qs, u"Hugo"_qs},
        {u"aperolspritz"_qs, u"Aperol Spritz"_qs}, {u"maeusepisse"_qs, u"Mäusepisse"_qs},
        {u"leberschaden"_qs, u"Leberschaden"_qs},
    };
    return table;
}

const LabelTable &wineLabels()
{
    static const LabelTable table{
        {u"bsw"_qs, u"BSW"_qs},
        {u"rotwein"_qs, u"Rotwein"_qs},
        {u"rot"_qs, u"Rotwein"_qs},
        {u"weisswein"_qs, u"Weißwein"_qs},
        {u"weiss"_qs, u"Weißwein"_qs},
        {u"weis"_qs, u"Weißwein"_qs},
        {u"rot_weiss"_qs, u"Rot / Weiß"_qs},
        {u"rotweiss"_qs, u"Rot / Weiß"_qs},
        {u"rot-weis"_qs, u"Rot / Weiß"_qs},
        {u"rot-weiß"_qs, u"Rot / Weiß"_qs},
        {u"rose"_qs, u"Rosé"_qs},
        {u"rosé"_qs, u"Rosé"_qs},
        {u"weinschorle"_qs, u"Weinschorle"_qs},
        {u"gluehwein"_qs, u"Glühwein"_qs},
        {u"glühwein"_qs, u"Glühwein"_qs},
        {u"met"_qs, u"Met"_qs},
        {u"sekt"_qs, u"Sekt"_qs},
        {u"prosecco"_qs, u"Prosecco"_qs},
        {u"portwein"_qs, u"Portwein"_qs},
        {u"federweisser"_qs, u"Federweißer"_qs},
        {u"federweißer"_qs, u"Federweißer"_qs},
        {u"sangria"_qs, u"Sangria"_qs},
    };
    return table;
}

const LabelTable &beerLabels()
{
    static const LabelTable table{
        {u"pils"_qs, u"Pils"_qs},
        {u"export"_qs, u"Export"_qs},
        {u"lager"_qs, u"Lager"_qs},
        {u"helles"_qs, u"Helles"_qs},
        {u"spezial_hell"_qs, u"Spezial hell"_qs},
        {u"spezialhell"_qs, u"Spezial hell"_qs},
        {u"spezial_dunkel"_qs, u"Spezial dunkel"_qs},
        {u"spezialdunkel"_qs, u"Spezial dunkel"_qs},
        {u"keller"_qs, u"Keller"_qs},
        {u"kellerbier"_qs, u"Keller"_qs},
        {u"ipa"_qs, u"IPA"_qs},
        {u"india_pale_ale"_qs, u"IPA"_qs},
        {u"pale_ale"_qs, u"Pale Ale"_qs},
        {u"paleale"_qs, u"Pale Ale"_qs},
        {u"stout"_qs, u"Stout"_qs},
        {u"porter"_qs, u"Porter"_qs},
        {u"stout_porter"_qs, u"Stout / Porter"_qs},
        {u"gose"_qs, u"Gose"_qs},
        {u"weizen"_qs, u"Weizen"_qs},
        {u"radler"_qs, u"Radler"_qs},
        {u"diesel"_qs, u"Diesel"_qs},
        {u"dunkles"_qs, u"Dunkles"_qs},
        {u"koelsch"_qs, u"Kölsch"_qs},
        {u"alt"_qs, u"Alt"_qs},
        {u"bock"_qs, u"Bock"_qs},
        {u"schwarz"_qs, u"Schwarzbier"_qs},
        {u"aubi_0_0"_qs, u"Aubi / 0.0"_qs},
        {u"sterni"_qs, u"Sternburg Export"_qs},
        {u"uri"_qs, u"Ur-Krostitzer"_qs},
        {u"wasseralfingen"_qs, u"Wasseralfinger"_qs},
        {u"kindl"_qs, u"Berliner Kindl"_qs},
        {u"veltins"_qs, u"Veltins"_qs},
    };
    return table;
}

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

QString subtypeKey(const QString &subtype)
{
    return subtype.trimmed().toLower();
}

} // namespace

namespace DrinkCatalog {

QString drinkLabel(const std::optional<QString> &drink)
{
    return kindLabels().value(drink.value_or(QString()), u"Bier"_qs);
}

QString subtypeLabel(const std::optional<QString> &drink, const QString &subtype)
{
    const QString key = subtypeKey(subtype);
    const LabelTable &table = subtypeTableFor(drink);
    const auto found = table.constFind(key);
    if (found != table.constEnd())
        return found.value();
    return QString(key).replace(u'_', u' ');
}

QString displayLabel(const std::optional<QString> &drink, const std::optional<QString> &subtype)
{
    if (subtype && !subtype->isEmpty())
        return subtypeLabel(drink, *subtype);
    return drinkLabel(drink);
}

QString emoji(const std::optional<QString> &drink, const std::optional<QString> &subtype)
{
    const QString key = subtypeKey(subtype.value_or(QString()));
    if (key == u"mexikaner")
        return u"\U0001F345"_qs;
    if (key == u"energy")
        return u"\u26A1"_qs;
    if (key == u"maeusepisse")
        return u"\U0001F95B"_qs;
    const QString kind = drink.value_or(QString());
    if (kind == u"coffee" || kind == u"tea")
        return u"\u2615"_qs;
    if (kind == u"cola")
        return u"\U0001F964"_qs;
    if (kind == u"softdrink" || kind == u"water")
        return u"\U0001F4A7"_qs;
    if (kind == u"spirits")
        return u"\U0001F943"_qs;
    if (kind == u"liqueur")
        return u"\U0001F378"_qs;
    if (kind == u"longdrink")
        return u"\U0001F379"_qs;
    if (kind == u"wine")
        return u"\U0001F377"_qs;
    return u"\U0001F37A"_qs;
}

} // namespace DrinkCatalog
