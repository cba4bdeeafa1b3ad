/*
 * Checks Location::fromJson on hand-written venue JSON: how it builds the address line and decides
 * isActive from several keys, and how it reads coordinates and counts from alternative keys. It
 * also checks that wrongly typed numbers fail the read with an error naming the field, that texts
 * stay as given and that a blank image address counts as none. All rows but the wrong-type ones
 * expect the read to succeed.
 */
#include "models/location.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject jsonOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// The venue record: its address line, its active rule and the strict typing of its numbers.
class TestLocations : public QObject
{
    Q_OBJECT

private slots:
    void fullAddress_data();
    void fullAddress();
    void isActive_data();
    void isActive();
    void numbers_data();
    void numbers();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void textsKeepTheirForm();
    void imageAddressIsNoneWhenBlank_data();
    void imageAddressIsNoneWhenBlank();
};

void TestLocations::fullAddress_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("address");

    // The zip is shown only together with a city, so a lone zip gives an empty line. The street is
    // joined to the rest with ", ".
    QTest::newRow("zip with city") << QByteArray(R"({"zip": "10245", "city": "Berlin"})") << "10245 Berlin";
    QTest::newRow("city only") << QByteArray(R"({"city": "Berlin"})") << "Berlin";
    QTest::newRow("zip only") << QByteArray(R"({"zip": "10245"})") << "";
    QTest::newRow("street only") << QByteArray(R"({"street": "Am Bunker 3"})") << "Am Bunker 3";
    QTest::newRow("all") << QByteArray(R"({"street": "Am Bunker 3", "zip": "10245", "city": "Berlin"})")
                         << "Am Bunker 3, 10245 Berlin";
    QTest::newRow("empty parts") << QByteArray(R"({"street": "", "zip": "", "city": ""})") << "";
    QTest::newRow("none") << QByteArray("{}") << "";
}

void TestLocations::fullAddress()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, address);
    const std::optional<Location> location = Location::fromJson(jsonOf(json));
    QVERIFY(location);
    QCOMPARE(location->fullAddress(), address);
}

void TestLocations::isActive_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("active");

    // A bool is_active decides first, even against events_this_week 2. When it is null, a present
    // active decides: only true, 1 and "1" count, and "true" or 2 give false even with
    // events_today 3. Otherwise a positive events_today or events_this_week makes the venue
    // active. Counts are cut first, so 0.9 becomes 0.
    QTest::newRow("nothing") << QByteArray("{}") << false;
    QTest::newRow("events_this_week 2") << QByteArray(R"({"events_this_week": 2})") << true;
    QTest::newRow("events_today 1") << QByteArray(R"({"events_today": 1})") << true;
    QTest::newRow("events_today 0.9 is cut to 0") << QByteArray(R"({"events_today": 0.9})") << false;
    QTest::newRow("is_active false overrides the week")
        << QByteArray(R"({"is_active": false, "events_this_week": 2})") << false;
    QTest::newRow("is_active null: active decides")
        << QByteArray(R"({"is_active": null, "active": true})") << true;
    QTest::newRow("active \"1\"") << QByteArray(R"({"active": "1"})") << true;
    QTest::newRow("active 1") << QByteArray(R"({"active": 1})") << true;
    QTest::newRow("active \"true\"") << QByteArray(R"({"active": "true", "events_today": 3})") << false;
    QTest::newRow("active 2") << QByteArray(R"({"active": 2})") << false;
}

void TestLocations::isActive()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, active);
    const std::optional<Location> location = Location::fromJson(jsonOf(json));
    QVERIFY(location);
    QCOMPARE(location->isActive, active);
}

void TestLocations::numbers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<double>>("lat");
    QTest::addColumn<std::optional<double>>("lng");
    QTest::addColumn<std::optional<qint64>>("today");

    QTest::newRow("none") << QByteArray("{}") << std::optional<double>() << std::optional<double>()
                          << std::optional<qint64>();
    QTest::newRow("nulls") << QByteArray(R"({"lat": null, "lng": null, "events_today": null})")
                           << std::optional<double>() << std::optional<double>() << std::optional<qint64>();
    // latitude and lon are read when lat and lng are absent. events_today 2.7 is cut to 2.
    QTest::newRow("second keys") << QByteArray(R"({"latitude": 52.5, "lon": 13.25, "events_today": 2.7})")
                                 << std::optional(52.5) << std::optional(13.25) << std::optional<qint64>(2);
    // A null under the first key does not end the search: lat null falls to latitude, and lng null
    // to longitude.
    QTest::newRow("third key, first null")
        << QByteArray(R"({"lat": null, "latitude": 1, "lng": null, "longitude": -2})") << std::optional(1.0)
        << std::optional(-2.0) << std::optional<qint64>();
}

void TestLocations::numbers()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<double>, lat);
    QFETCH(std::optional<double>, lng);
    QFETCH(std::optional<qint64>, today);
    const std::optional<Location> location = Location::fromJson(jsonOf(json));
    QVERIFY(location);
    QCOMPARE(location->lat, lat);
    QCOMPARE(location->lng, lng);
    QCOMPARE(location->eventsToday, today);
}

void TestLocations::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");

    // Unlike events_today, which is cut, event_count with a fraction fails the whole read. Number
    // fields given as text or bool fail too. The error must name the field in double quotes.
    QTest::newRow("lat as text") << QByteArray(R"({"lat": "52.5"})") << "\"lat\"";
    QTest::newRow("lng as bool") << QByteArray(R"({"lng": true})") << "\"lng\"";
    QTest::newRow("event_count with a fraction")
        << QByteArray(R"({"event_count": 2.5})") << "\"event_count\"";
    QTest::newRow("event_count as text") << QByteArray(R"({"event_count": "3"})") << "\"event_count\"";
    QTest::newRow("events_this_week as text")
        << QByteArray(R"({"events_this_week": "2"})") << "\"events_this_week\"";
}

void TestLocations::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QString error;
    QVERIFY(!Location::fromJson(jsonOf(json), &error));
    QVERIFY2(error.contains(field), qPrintable(error));
}

void TestLocations::textsKeepTheirForm()
{
    // The numeric id and zip become text. The name keeps its "&amp;" undecoded, and a null slug
    // stays absent.
    const std::optional<Location> location = Location::fromJson(
        jsonOf(R"({"id": 21, "name": "Zur Ratte &amp; Co.", "zip": 10245, "slug": null})"));
    QVERIFY(location);
    QCOMPARE(location->id, QStringLiteral("21"));
    QCOMPARE(location->name, QStringLiteral("Zur Ratte &amp; Co."));
    QCOMPARE(location->zip, QStringLiteral("10245"));
    QCOMPARE(location->slug, std::nullopt);
}

void TestLocations::imageAddressIsNoneWhenBlank_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("hasImage");

    // An image_url that is empty or only spaces gives no image address, just like a missing one.
    QTest::newRow("absent") << QByteArray("{}") << false;
    QTest::newRow("empty") << QByteArray(R"({"image_url": ""})") << false;
    QTest::newRow("blank") << QByteArray(R"({"image_url": "  "})") << false;
    QTest::newRow("path") << QByteArray(R"({"image_url": "/images/a.png"})") << true;
}

void TestLocations::imageAddressIsNoneWhenBlank()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, hasImage);
    const std::optional<Location> location = Location::fromJson(jsonOf(json));
    QVERIFY(location);
    QCOMPARE(location->imageAddress().has_value(), hasImage);
}

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"
