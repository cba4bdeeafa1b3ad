/*
 * Tests the request cards a chat bubble can show. Number, price and flag rules read loose JSON,
 * and each card data type turns into a RequestCardFace of title, detail, badge and buttons or
 * pill. A message body also yields a reduced Event, and a RequestCardState lets one answer run at
 * a time. initTestCase builds one AppServer against a TestServer and a CardActionService on it.
 * init clears the server and preferences and stores the token before each test, while cleanup
 * fails a test on QML warnings or contract failures. View tests build a bubble with makeBubble,
 * load its card with show and read items by object name.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "app_rsvp.h"
#include "memory_preferences.h"
#include "models/ride_request_card_data.h"
#include "models/ticket_offer_card_data.h"
#include "models/ticket_review_card_data.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "services/events/card_action_service.h"
#include "test_server.h"
#include "utils/euro_text.h"
#include "utils/offer_numbers.h"
#include "widgets/bubble/message_bubble.h"
#include "widgets/request_card.h"
#include "widgets/ride_request_card.h"
#include "widgets/ticket_offer_card.h"
#include "widgets/ticket_review_card.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// init writes this under the chat_jwt key after clearing the preferences, so every test starts
// with the same stored token.
const QString token = QStringLiteral("test-token-alice");

// Scene for the view tests, a fixed 380 by 400 root that takes the card state as a required
// property and hands it to RequestCard; show fills that property under the name card.
const QByteArray cardView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    required property RequestCardState card

    width: 380
    height: 400

    RequestCard {
        width: 380
        state: root.card
    }
}
)";

// Compact JSON text of an object, the form in which card bodies travel in a message and are fed to
// the fromMessageBody parsers.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Chat message of the given card type whose body is the object as JSON text, with a fixed id.
ChatMessage cardMessage(const QString &type, const QJsonObject &body)
{
    ChatMessage message;
    message.id = QStringLiteral("m1");
    message.type = type;
    message.body = json(body);
    return message;
}

// Saves the window when LUMTRA_SCREENSHOT_DIR names a folder (a run under Xvfb for the notes).
void keepPicture(QQuickWindow &window, const QString &name)
{
    // With the variable unset or empty no picture is taken and nothing is checked; once set, a
    // failed save fails the test.
    const QString folder = qEnvironmentVariable("LUMTRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// What a face shows: the buttons' labels when it takes an answer, else the pill.
QStringList shown(const RequestCardFace &face)
{
    // Reading an answerable face by its two button labels and a read-only one by its pill lets
    // each data table hold one list for either kind.
    if (face.answerable)
        return {face.primaryLabel, face.secondaryLabel};
    return {face.pill};
}

} // namespace

// The ride, ticket and review cards: their records, number rules and texts, the event they show,
// one answer at a time, and the view with its answer reaching the double.
class TestRequestCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sets the local zone and has the C library reread TZ before any date is parsed, so
        // results don't depend on the machine's zone.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Everything after this needs the server's base URL, so a failed start stops the whole run
        // with the server's own error text.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        // One AppServer serves the whole run, pointed at the test server and reading from the
        // in-memory preferences that init refills before each test.
        m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
        installAppRsvp(*m_appServer, &m_preferences);
        // Bubbles made through makeBubble get this service as their cards dependency.
        m_cards = std::make_unique<CardActionService>(*m_appServer);
    }
    void init()
    {
        // The server and preferences are emptied so no test sees requests or stored values left by
        // another.
        m_server.reset();
        m_preferences.clear();
        m_preferences.setString(QStringLiteral("chat_jwt"), token);
    }
    void cleanup()
    {
        // Only the view tests create m_warnings; any warning their scene logged fails the test,
        // with the warnings as the message.
        if (m_warnings)
            QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
        // The view goes before the bubble whose card it was given, so the scene never refers to a
        // card that is already gone.
        m_view.reset();
        m_warnings.reset();
        m_bubble.reset();
        // Events still queued from the test are delivered before the server's contract check reads
        // its record.
        QCoreApplication::sendPostedEvents();
        // Any request the test server found outside its contract fails the test, with the failures
        // as JSON in the message.
        QVERIFY2(m_server.contractFailures().isEmpty(), QJsonDocument(m_server.contractFailures()).toJson());
    }

    void countRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("text 2") << QJsonValue("2") << 2;
        QTest::newRow("number 2") << QJsonValue(2) << 2;
        // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, so a negative count is
        // passed through unchanged.
        QTest::newRow("number 2.9") << QJsonValue(2.9) << 2;
        QTest::newRow("number -2.9") << QJsonValue(-2.9) << -2;
        // Text is trimmed and a comma taken as the decimal mark, so " 2,4 " reads as 2.4 and is
        // cut to 2.
        QTest::newRow("text 2,4") << QJsonValue(" 2,4 ") << 2;
        // Anything that doesn't read as a number falls back to the default handed to offerCount, 1
        // here; null and a list do too.
        QTest::newRow("text zwei") << QJsonValue("zwei") << 1;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 1;
        QTest::newRow("list") << QJsonValue(QJsonArray{2}) << 1;
        QTest::newRow("text Infinity") << QJsonValue("Infinity") << 1;
        QTest::newRow("text inf") << QJsonValue("inf") << 1;
        // 1e400 is past double's range and, like the infinities above it, gets the fallback
        // instead of a count.
        QTest::newRow("text 1e400") << QJsonValue("1e400") << 1;
        // 3e9 is finite but beyond int's range, so it also gets the fallback of 1.
        QTest::newRow("beyond int") << QJsonValue(3e9) << 1;
    }
    void countRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, count);
        QCOMPARE(offerCount(value, 1), count);
        // TicketOfferCardData's requestedCount must follow the same rule and come out with the
        // same count as offerCount with fallback 1.
        const auto card = TicketOfferCardData::fromMessageBody(json({{"requestedCount", value}}));
        QCOMPARE(card->requestedCount, count);
    }

    void priceRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("price");
        // Prices are trimmed and take a comma as the decimal point like counts; text that isn't a
        // finite number, and a boolean, give 0.
        QTest::newRow("text 12,5") << QJsonValue(" 12,5") << 12.5;
        QTest::newRow("number") << QJsonValue(7.25) << 7.25;
        QTest::newRow("text abc") << QJsonValue("abc") << 0.0;
        QTest::newRow("text inf") << QJsonValue("inf") << 0.0;
        QTest::newRow("boolean") << QJsonValue(true) << 0.0;
    }
    void priceRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, price);
        QCOMPARE(offerPrice(value), price);
    }

    void flagRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("flag");
        // A trailing blank doesn't stop YES counting as true; 1 as number or text is true, while
        // 0, no and null are false.
        QTest::newRow("YES and a blank") << QJsonValue("YES ") << true;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("number 0") << QJsonValue(0) << false;
        QTest::newRow("text 1") << QJsonValue("1") << true;
        QTest::newRow("text no") << QJsonValue("no") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    void flagRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, flag);
        QCOMPARE(offerFlag(value), flag);
    }

    void euroTexts()
    {
        // Amounts get a comma and two decimals with EUR after them; a ticket price of zero or
        // below shows zu verschenken instead of an amount.
        QCOMPARE(euroText(12.5), QStringLiteral("12,50 EUR"));
        QCOMPARE(euroText(0), QStringLiteral("0,00 EUR"));
        QCOMPARE(ticketPriceText(12.5), QStringLiteral("12,50 EUR pro Ticket"));
        QCOMPARE(ticketPriceText(0), QStringLiteral("zu verschenken"));
        QCOMPARE(ticketPriceText(-1), QStringLiteral("zu verschenken"));
    }

    void rideCard_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("answerable");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("shown");
        // A body without status leaves the card answerable, so the type alone picks title, badge
        // and button labels.
        QTest::newRow("seat offer without status")
            << QJsonObject{{"requestType", "seat_offer"}, {"requesterName", "Kim"}} << true
            << QStringLiteral("Kim bietet dir einen Sitzplatz an") << QStringLiteral("Sitzplatz-Angebot")
            << QStringList{"Sitzplatz annehmen", "Ablehnen"};
        // An empty body falls back to Jemand as name and to the seat request texts.
        QTest::newRow("no name, no type")
            << QJsonObject{} << true << QStringLiteral("Jemand fragt nach einem Sitzplatz")
            << QStringLiteral("Mitfahr-Anfrage") << QStringList{"Sitzplatz anbieten", "Ablehnen"};
        // An unknown type is shown like a seat request rather than rejected.
        QTest::newRow("unknown type")
            << QJsonObject{{"requestType", "boat"}, {"requesterName", "Kim"}} << true
            << QStringLiteral("Kim fragt nach einem Sitzplatz") << QStringLiteral("Mitfahr-Anfrage")
            << QStringList{"Sitzplatz anbieten", "Ablehnen"};
        QTest::newRow("sleep") << QJsonObject{{"requestType", "host_sleep_request"}, {"requesterName", "Kim"}}
                               << true << QStringLiteral("Kim fragt nach einem Schlafplatz")
                               << QStringLiteral("Schlafplatz-Anfrage")
                               << QStringList{"Schlafplatz zusagen", "Ablehnen"};
        QTest::newRow("couch") << QJsonObject{{"requestType", "host_couch_request"}, {"requesterName", "Kim"}}
                               << true << QStringLiteral("Kim fragt nach einer Saufcouch")
                               << QStringLiteral("Saufcouch-Anfrage")
                               << QStringList{"Saufcouch zusagen", "Ablehnen"};
        // An accepted status wins over answerable: the face shows a pill, not buttons, even though
        // answerable is true.
        QTest::newRow("accepted, answerable")
            << QJsonObject{{"status", "accepted"}} << true
            << QStringLiteral("Jemand fragt nach einem Sitzplatz") << QStringLiteral("Angenommen")
            << QStringList{"Bereits angenommen"};
        QTest::newRow("declined") << QJsonObject{{"status", "declined"}} << false
                                  << QStringLiteral("Jemand fragt nach einem Sitzplatz")
                                  << QStringLiteral("Abgelehnt") << QStringList{"Bereits abgelehnt"};
        // A status other than accepted or declined keeps the plain Anfrage badge but gets the
        // declined pill.
        QTest::newRow("other status") << QJsonObject{{"status", "expired"}} << false
                                      << QStringLiteral("Jemand fragt nach einem Sitzplatz")
                                      << QStringLiteral("Anfrage") << QStringList{"Bereits abgelehnt"};
        // A pending card that may not be answered shows the waiting pill in place of buttons.
        QTest::newRow("pending, read-only")
            << QJsonObject{} << false << QStringLiteral("Jemand fragt nach einem Sitzplatz")
            << QStringLiteral("Mitfahr-Anfrage") << QStringList{"Wartet auf Antwort"};
    }
    void rideCard()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, answerable);
        QFETCH(QString, title);
        QFETCH(QString, badge);
        QFETCH(QStringList, shown);
        const auto data = RideRequestCardData::fromMessageBody(json(body));
        QVERIFY(data);
        const RequestCardFace face = rideRequestCardFace(*data, answerable);
        QCOMPARE(face.titleLine, title);
        QCOMPARE(face.badge, badge);
        QCOMPARE(::shown(face), shown);
        // No ride card row gives a detail line, whatever its body.
        QCOMPARE(face.detailLine, std::nullopt);
    }

    void rideFromApiRow()
    {
        // fromApi reads the snake_case names of an API row and ignores the camelCase
        // requesterName; the numeric id 12 becomes the text 12.
        const RideRequestCardData data =
            RideRequestCardData::fromApi(QJsonObject{{"id", 12},
                                                     {"request_type", "host_couch_request"},
                                                     {"event_id", "e1"},
                                                     {"event_slug", "punk-im-park"},
                                                     {"event_title", "Punk im Park"},
                                                     {"event_date", "2025-05-03"},
                                                     {"location_city", "Berlin"},
                                                     {"requester_name", "Kim"},
                                                     {"target_user_id", "u2"},
                                                     {"requesterName", "camel case is not read"}});
        QCOMPARE(data.requestId, QStringLiteral("12"));
        QVERIFY(data.isPending());
        QVERIFY(data.isHostCouchRequest());
        // The row has both a slug and an id, and the slug is what slugOrId returns.
        QCOMPARE(data.event.slugOrId(), QStringLiteral("punk-im-park"));
        QCOMPARE(data.event.title, QStringLiteral("Punk im Park"));
        QCOMPARE(data.event.locationCity, QStringLiteral("Berlin"));
        QCOMPARE(data.requesterName, QStringLiteral("Kim"));
        QCOMPARE(data.targetUserId, QStringLiteral("u2"));
        // An empty row gets the defaults pending, seat_request, Event as title and Jemand as name.
        const RideRequestCardData empty = RideRequestCardData::fromApi({});
        QCOMPARE(empty.status, QStringLiteral("pending"));
        QCOMPARE(empty.requestType, QStringLiteral("seat_request"));
        QCOMPARE(empty.event.title, QStringLiteral("Event"));
        QCOMPARE(empty.requesterName, QStringLiteral("Jemand"));
    }

    void ticketCard_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("answerable");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("shown");
        // The count and price arrive as text and pass the rules above: "2" gives 2 tickets and
        // "12,5" gives 12,50 EUR each.
        QTest::newRow("seller asked")
            << QJsonObject{{"buyerName", "Kim"}, {"requestedCount", "2"}, {"pricePerTicketEur", "12,5"}}
            << true << QStringLiteral("Kim möchte 2 Tickets kaufen")
            << QStringLiteral("2 Tickets • 12,50 EUR pro Ticket") << QStringLiteral("Ticket-Anfrage")
            << QStringList{"Verkaufen", "Ablehnen"};
        // The offered title shows totalPriceEur, 25,00 EUR, while the detail line uses the
        // per-ticket price, absent here and so zu verschenken; the count defaults to 1.
        QTest::newRow("offered") << QJsonObject{{"status", "offered"},
                                                {"buyerName", "Kim"},
                                                {"totalPriceEur", 25}}
                                 << true << QStringLiteral("1 Ticket Kim zu 25,00 EUR anbieten")
                                 << QStringLiteral("1 Ticket • zu verschenken")
                                 << QStringLiteral("Ticket-Angebot")
                                 << QStringList{"Angebot annehmen", "Ablehnen"};
        // One ticket takes the singular Ticket, and the missing buyer name falls back to Jemand.
        QTest::newRow("accepted, one ticket, no buyer name")
            << QJsonObject{{"status", "accepted"}} << false << QStringLiteral("1 Ticket an Jemand verkauft")
            << QStringLiteral("1 Ticket • zu verschenken") << QStringLiteral("Verkauft")
            << QStringList{"Bereits abgeschlossen"};
        QTest::newRow("declined") << QJsonObject{{"status", "declined"}} << false
                                  << QStringLiteral("Ticket-Angebot wurde abgelehnt")
                                  << QStringLiteral("1 Ticket • zu verschenken")
                                  << QStringLiteral("Abgelehnt") << QStringList{"Abgelehnt"};
        // An unknown status gives the neutral Ticket badge and the waiting pill; 3 is plural.
        QTest::newRow("three, other status")
            << QJsonObject{{"status", "unknown"}, {"requestedCount", 3}} << false
            << QStringLiteral("3 Tickets Anfrage") << QStringLiteral("3 Tickets • zu verschenken")
            << QStringLiteral("Ticket") << QStringList{"Wartet auf Antwort"};
        // zwei is no number, so the count falls back to 1 and the title uses the singular.
        QTest::newRow("seller asked, read-only")
            << QJsonObject{{"requestedCount", "zwei"}} << false
            << QStringLiteral("Jemand möchte 1 Ticket kaufen") << QStringLiteral("1 Ticket • zu verschenken")
            << QStringLiteral("Ticket-Anfrage") << QStringList{"Wartet auf Antwort"};
    }
    void ticketCard()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, answerable);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, badge);
        QFETCH(QStringList, shown);
        const auto data = TicketOfferCardData::fromMessageBody(json(body));
        QVERIFY(data);
        const RequestCardFace face = ticketOfferCardFace(*data, answerable);
        QCOMPARE(face.titleLine, title);
        QCOMPARE(face.detailLine, detail);
        QCOMPARE(face.badge, badge);
        QCOMPARE(::shown(face), shown);
    }

    void reviewCard_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("answerable");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("shown");
        // The hint fills the detail line; with no question the title falls back to Hat alles
        // geklappt?
        QTest::newRow("pending") << QJsonObject{{"hint", "Kam das Ticket an?"}} << true
                                 << QStringLiteral("Hat alles geklappt?")
                                 << QStringLiteral("Kam das Ticket an?") << QStringLiteral("Bewertung")
                                 << QStringList{"👍 Ja", "👎 Nein"};
        // A rating without the submitted status keeps the Bewertung badge, yet the pill reports
        // the rating instead of waiting.
        QTest::newRow("rated down, still pending")
            << QJsonObject{{"rating", "down"}, {"question", "Alles gut?"}} << false
            << QStringLiteral("Alles gut?") << QString() << QStringLiteral("Bewertung")
            << QStringList{"Du hast mit 👎 bewertet"};
        // A submitted status outranks answerable, so no buttons appear even though answerable is
        // true.
        QTest::newRow("submitted up")
            << QJsonObject{{"status", "submitted"}, {"rating", "up"}} << true
            << QStringLiteral("Hat alles geklappt?") << QString() << QStringLiteral("Bewertung gesendet")
            << QStringList{"Du hast mit 👍 bewertet"};
        // Submitted without a rating, the pill gives a general closing text.
        QTest::newRow("submitted without rating")
            << QJsonObject{{"status", "submitted"}} << false << QStringLiteral("Hat alles geklappt?")
            << QString() << QStringLiteral("Bewertung gesendet")
            << QStringList{"Bewertung bereits abgeschlossen"};
        QTest::newRow("pending, read-only")
            << QJsonObject{} << false << QStringLiteral("Hat alles geklappt?") << QString()
            << QStringLiteral("Bewertung") << QStringList{"Wartet auf Antwort"};
    }
    void reviewCard()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, answerable);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, badge);
        QFETCH(QStringList, shown);
        const auto data = TicketReviewCardData::fromMessageBody(json(body));
        QVERIFY(data);
        const RequestCardFace face = ticketReviewCardFace(*data, answerable);
        QCOMPARE(face.titleLine, title);
        QCOMPARE(face.detailLine, hint);
        QCOMPARE(face.badge, badge);
        QCOMPARE(::shown(face), shown);
    }

    void reducedEvent()
    {
        // A numeric eventId becomes text and the slug keeps its blanks, but the date is trimmed
        // before parsing and a blank flyer URL is dropped.
        const auto data =
            RideRequestCardData::fromMessageBody(json({{"eventId", 42},
                                                       {"eventSlug", " punk "},
                                                       {"eventTitle", "Pogo"},
                                                       {"eventDate", " 2025-05-03T20:00:00+02:00 "},
                                                       {"eventFlyerUrl", "  "},
                                                       {"locationName", "Bunker"}}));
        const Event event = data->toEvent();
        QCOMPARE(event.id, QStringLiteral("42"));
        QCOMPARE(event.title, QStringLiteral("Pogo"));
        QCOMPARE(event.slug, QStringLiteral(" punk "));
        QVERIFY(event.date);
        // 20:00 at +02:00 is 18:00 UTC, and toIsoText writes UTC with milliseconds and a Z.
        QCOMPARE(event.date->toIsoText(), QStringLiteral("2025-05-03T18:00:00.000Z"));
        QCOMPARE(event.flyerPath, std::nullopt);
        QCOMPARE(event.locationName, QStringLiteral("Bunker"));
        // Fields the body lacks stay empty: no city, no bands, no price.
        QCOMPARE(event.locationCity, std::nullopt);
        QVERIFY(event.bands.isEmpty());
        QCOMPARE(event.price, std::nullopt);

        // A slug of only blanks counts as absent and an unreadable date gives no date, while the
        // missing title falls back to Event.
        const Event blank =
            TicketReviewCardData::fromMessageBody(json({{"eventSlug", "  "}, {"eventDate", "gestern"}}))
                ->toEvent();
        QCOMPARE(blank.slug, std::nullopt);
        QCOMPARE(blank.date, std::nullopt);
        QCOMPARE(blank.title, QStringLiteral("Event"));
        QCOMPARE(blank.locationName, std::nullopt);
    }

    void tapOpensTheEvent_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("opened");
        // The slug is percent-encoded into the path, so its spaces become %20.
        QTest::newRow("slug") << QJsonObject{{"eventSlug", "punk im park"}, {"eventId", "5"}}
                              << QStringList{"/events/punk%20im%20park"};
        // A blank slug falls back to the event id.
        QTest::newRow("blank slug") << QJsonObject{{"eventSlug", "  "}, {"eventId", "5"}}
                                    << QStringList{"/events/5"};
        // With neither a slug nor an id the tap opens nothing.
        QTest::newRow("neither") << QJsonObject{{"eventSlug", "  "}} << QStringList{};
    }
    void tapOpensTheEvent()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, opened);
        QStringList locations;
        // openLocation collects each location the bubble asks to open, so the test can compare
        // them with the expected list.
        MessageBubbleState bubble(
            {.message = cardMessage(QStringLiteral("ticket_offer_card"), body)},
            {.openLocation = [&locations](const QString &location) { locations.append(location); }});
        // A ticket_offer_card message is enough for the bubble to hold a card state.
        QVERIFY(bubble.card());
        bubble.card()->tap();
        QCOMPARE(locations, opened);
    }

    void oneAnswerAtATime()
    {
        int runs = 0;
        // The action counts each run, sleeps 10 ms and reports success only for accept.
        RequestCardState card({.answerable = true, .primaryAction = QStringLiteral("accept")},
                              [&](QString action) -> QCoro::Task<bool> {
                                  ++runs;
                                  co_await QCoro::sleepFor(std::chrono::milliseconds(10));
                                  co_return action == QLatin1StringView("accept");
                              },
                              {});
        QSignalSpy busy(&card, &RequestCardState::busyChanged);
        // The card turns busy as soon as the press starts the action, before its sleep ends.
        card.pressPrimary();
        QVERIFY(card.busy());
        // While busy, a second press starts nothing and a direct answer returns false without
        // running the action.
        card.pressPrimary();
        QVERIFY(!QCoro::waitFor(card.answer(QStringLiteral("accept"))));
        QTRY_VERIFY(!card.busy());
        // One run in all, and busyChanged fired twice, once on and once off.
        QCOMPARE(runs, 1);
        QCOMPARE(busy.count(), 2);
        // Free again: the next press runs.
        QVERIFY(QCoro::waitFor(card.answer(QStringLiteral("accept"))));
        QCOMPARE(runs, 2);
    }

    void failedAnswerFreesTheCardAndPassesOn()
    {
        // The action throws before its first suspension.
        RequestCardState card({.answerable = true},
                              [](QString) -> QCoro::Task<bool> {
                                  throw std::runtime_error("kaputt");
                                  co_return true;
                              },
                              {});
        // Caught inside a coroutine: QCoro's waitFor does not hand a task's exception on.
        const auto passedOn = [&card]() -> QCoro::Task<bool> {
            try {
                co_await card.answer(QStringLiteral("up"));
            } catch (const std::runtime_error &error) {
                co_return QLatin1StringView(error.what()) == QLatin1StringView("kaputt");
            }
            co_return false;
        };
        // The card's answer hands the exception on to its caller, and the card is no longer busy
        // afterwards.
        QVERIFY(QCoro::waitFor(passedOn()));
        QVERIFY(!card.busy());
    }

    void readOnlyCardRunsNothing()
    {
        // Without an action the card shows no buttons even though answerable is set, and answer
        // returns false without turning busy.
        RequestCardState card({.answerable = true}, {}, {});
        QVERIFY(!card.showsButtons());
        QVERIFY(!QCoro::waitFor(card.answer(QStringLiteral("up"))));
        QVERIFY(!card.busy());
    }

    // The bubble's card in its view: texts, buttons, and a double click that sends one answer.
    void viewSendsOneAnswer()
    {
        const QString path = QStringLiteral("/api/event-rsvp/ride-requests/r1/action");
        // The test server holds its reply to this POST until releaseHeld, keeping the card busy
        // while the further clicks arrive.
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = path,
                                .status = 200,
                                .body = QJsonObject{},
                                .held = true});
        MessageBubbleState &bubble = makeBubble(
            {.message = cardMessage(QStringLiteral("ride_request_card"), {{"requestId", "r1"},
                                                                          {"targetUserId", "me"},
                                                                          {"requestType", "seat_offer"},
                                                                          {"requesterName", "Kim"},
                                                                          {"eventId", "7"},
                                                                          {"eventTitle", "Punk im Park"},
                                                                          {"locationName", "Bunker"},
                                                                          {"locationCity", "Berlin"}}),
             .myUserId = QStringLiteral("me")});
        show(bubble.card());
        QCOMPARE(text("eventTitle"), QStringLiteral("Punk im Park"));
        // Location name and city are joined with a middle dot.
        QCOMPARE(text("eventLocationText"), QStringLiteral("Bunker · Berlin"));
        // The badge's text sits on its first child item, not on the badge itself.
        QCOMPARE(findItem(*m_view, QStringLiteral("eventBadge"))->childItems().first()->property("text"),
                 QStringLiteral("Sitzplatz-Angebot"));
        QCOMPARE(text("requestTitleLine"), QStringLiteral("Kim bietet dir einen Sitzplatz an"));
        // Both detail line and pill are hidden: ride faces have no detail line, and an answerable
        // one shows buttons instead of a pill.
        QVERIFY(!findItem(*m_view, QStringLiteral("requestDetailLine"))->isVisible());
        QVERIFY(!findItem(*m_view, QStringLiteral("requestPill"))->isVisible());
        QQuickItem *primary = findItem(*m_view, QStringLiteral("requestPrimaryButton"));
        QQuickItem *secondary = findItem(*m_view, QStringLiteral("requestSecondaryButton"));
        QCOMPARE(primary->property("text"), QStringLiteral("Sitzplatz annehmen"));
        QCOMPARE(secondary->property("text"), QStringLiteral("Ablehnen"));
        // Both buttons are laid out at the same width.
        QCOMPARE(primary->width(), secondary->width());
        keepPicture(*m_view, QStringLiteral("30-ride-card"));

        // The first click disables the primary button while the reply is held; the next primary
        // and secondary clicks must not send a second request.
        clickItem(*m_view, primary);
        QVERIFY(!primary->isEnabled());
        clickItem(*m_view, primary);
        clickItem(*m_view, secondary);
        // One request reached the server before release, releaseHeld reports one held reply freed,
        // and the card then enables its buttons again.
        QTRY_COMPARE(m_server.requests(path).size(), 1);
        QCOMPARE(m_server.releaseHeld(), 1);
        QTRY_VERIFY(primary->isEnabled());
        const QJsonArray requests = m_server.requests(path);
        QCOMPARE(requests.size(), 1);
        // The primary button of a seat offer posts the accept action as the request body.
        QCOMPARE(requests.first()[u"body"].toObject(), (QJsonObject{{"action", "accept"}}));
    }

    void viewShowsThePillOfAReadOnlyCard()
    {
        MessageBubbleState &bubble =
            makeBubble({.message = cardMessage(
                            QStringLiteral("ticket_offer_card"),
                            {{"status", "accepted"}, {"requestedCount", 3}, {"pricePerTicketEur", "12,5"}}),
                        .myUserId = QStringLiteral("me")});
        show(bubble.card());
        // The count 3 and price 12,5 show in both lines, and as a sold card it shows its pill and
        // hides the buttons.
        QCOMPARE(text("requestTitleLine"), QStringLiteral("3 Tickets an Jemand verkauft"));
        QCOMPARE(text("requestDetailLine"), QStringLiteral("3 Tickets • 12,50 EUR pro Ticket"));
        QVERIFY(findItem(*m_view, QStringLiteral("requestPill"))->isVisible());
        QVERIFY(!findItem(*m_view, QStringLiteral("requestPrimaryButton"))->isVisible());
        QCOMPARE(findItem(*m_view, QStringLiteral("requestPill"))->childItems().first()->property("text"),
                 QStringLiteral("Bereits abgeschlossen"));
        // With no location name or city in the body the location row is hidden.
        QVERIFY(!findItem(*m_view, QStringLiteral("eventLocation"))->isVisible());
        keepPicture(*m_view, QStringLiteral("30-ticket-card"));
    }

private:
    // The bubble is kept in m_bubble so it outlives the call and is torn down in cleanup after the
    // view; each call replaces the previous one.
    MessageBubbleState &makeBubble(MessageBubbleState::Inputs inputs)
    {
        m_bubble = std::make_unique<MessageBubbleState>(
            std::move(inputs), MessageBubbleState::Dependencies{.cards = m_cards.get()});
        return *m_bubble;
    }
    // Each call builds a new view with its own warnings collector, loads cardView with the card as
    // its card property at 380 by 400, and waits until the window is shown.
    void show(RequestCardState *card)
    {
        m_view = std::make_unique<QQuickView>();
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        QVERIFY(
            showQml(*m_view, cardView, {{QStringLiteral("card"), QVariant::fromValue(card)}}, {380, 400}));
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    QString text(const char *objectName)
    {
        QQuickItem *item = findItem(*m_view, QLatin1StringView(objectName));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    // Shared by all tests and reset by init before each one.
    TestServer m_server;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<CardActionService> m_cards;
    // Window of the view tests; the other tests leave it empty.
    std::unique_ptr<QQuickView> m_view;
    // Collects the view engine's QML warnings for cleanup's check.
    std::unique_ptr<QmlWarnings> m_warnings;
    // Bubble from makeBubble, kept until cleanup destroys it after the view.
    std::unique_ptr<MessageBubbleState> m_bubble;
};

// QTEST_MAIN provides a full application, which the view tests need to open windows.
QTEST_MAIN(TestRequestCards)
#include "tst_request_cards.moc"
