/*
 * Checks the card data records parsed from chat message bodies, BubbleCard deciding which answers
 * the current user may give, and answers sent through CardActionService and AppServer to a local
 * TestServer. The server starts once for the whole class; each test then resets the server, the
 * in-memory preferences and the list of error texts. cleanup() fails a test if the server recorded
 * any contract failures. Error texts reach the test through the showError callback given to each
 * MessageBubbleState, which appends to m_shown.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "memory_preferences.h"
#include "models/ride_request_card_data.h"
#include "models/ticket_offer_card_data.h"
#include "models/ticket_review_card_data.h"
#include "services/events/card_action_service.h"
#include "test_server.h"
#include "widgets/bubble/bubble_card.h"
#include "widgets/bubble/message_bubble.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// signIn() stores this as chat_jwt, and requests must carry it as a Bearer authorization header.
const QString alice = QStringLiteral("test-token-alice");

// The body object is serialized as compact JSON into message.body, the form the card parsers read.
ChatMessage cardMessage(const QString &type, const QJsonObject &body)
{
    ChatMessage message;
    message.id = QStringLiteral("m1");
    message.type = type;
    message.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return message;
}

} // namespace

// The card records read from message bodies, who may answer a card, and the answers at the app
// server with what the user sees of them.
class TestCardActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        // AppServer gets the in-memory preferences, which is where signIn() puts the token.
        m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
    }
    // Runs before every test, so no recorded request, stored token or shown error carries over
    // from another test.
    void init()
    {
        m_server.reset();
        m_preferences.clear();
        m_shown.clear();
    }
    // Runs after every test, so a request that broke the server's contract fails the test that
    // sent it.
    void cleanup()
    {
        QVERIFY2(m_server.contractFailures().isEmpty(), QJsonDocument(m_server.contractFailures()).toJson());
    }

    // Fields the bodies omit must fall back to defaults: ride status "pending", offer status
    // "pending_seller" and an empty event id.
    void recordsReadTheirFieldsAndDefaults()
    {
        const auto ride = RideRequestCardData::fromMessageBody(
            QStringLiteral(R"({"requestId":7,"eventSlug":"punk-night","targetUserId":"u2"})"));
        QVERIFY(ride);
        // A numeric requestId of 7 is read as the string "7".
        QCOMPARE(ride->requestId, QStringLiteral("7"));
        QCOMPARE(ride->status, QStringLiteral("pending"));
        QVERIFY(ride->isPending());
        QCOMPARE(ride->event.id, QString());
        QCOMPARE(ride->event.slug, QStringLiteral("punk-night"));
        QCOMPARE(ride->targetUserId, QStringLiteral("u2"));

        // A JSON null eventSlug must give std::nullopt, not an empty string.
        const auto offer = TicketOfferCardData::fromMessageBody(
            QStringLiteral(R"({"requestId":"r","status":"offered","buyerUserId":"b","eventSlug":null})"));
        QVERIFY(offer);
        QVERIFY(offer->isOffered());
        QVERIFY(!offer->isPendingSeller());
        QCOMPARE(offer->event.slug, std::nullopt);
        QCOMPARE(offer->buyerUserId, QStringLiteral("b"));
        // An empty object still parses, with the status defaulting to "pending_seller".
        QCOMPARE(TicketOfferCardData::fromMessageBody(QStringLiteral("{}"))->status,
                 QStringLiteral("pending_seller"));

        // A missing reviewerUserId reads as an empty QString.
        const auto review =
            TicketReviewCardData::fromMessageBody(QStringLiteral(R"({"status":"submitted"})"));
        QVERIFY(review);
        QVERIFY(!review->isPending());
        QCOMPARE(review->reviewerUserId, QString());
    }

    // JSON that is not an object gives the card's message; a body that is no JSON gives the JSON
    // reader's own.
    void recordsRefuseBodiesThatAreNoObject_data()
    {
        // isJson marks bodies that parse as JSON but are not an object; the rest do not parse at
        // all.
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("isJson");
        QTest::newRow("list") << QStringLiteral("[1]") << true;
        QTest::newRow("empty list") << QStringLiteral("[]") << true;
        QTest::newRow("number") << QStringLiteral("42") << true;
        QTest::newRow("text") << QStringLiteral("Fahrt?") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("open object") << QStringLiteral("{") << false;
    }
    void recordsRefuseBodiesThatAreNoObject()
    {
        QFETCH(QString, body);
        QFETCH(bool, isJson);
        // For JSON that is not an object the error must equal the card's own message exactly. For
        // other text it must be a non-empty message that does not start with "Invalid", which
        // tells it apart from the card messages.
        const auto expect = [isJson](const QString &error, const char *cardMessage) {
            return isJson ? error == QLatin1StringView(cardMessage)
                          : !error.isEmpty() && !error.startsWith(QLatin1StringView("Invalid"));
        };
        // One error string is reused for all three parsers, so each parser must write its own
        // message for the checks after it to pass.
        QString error;
        QVERIFY(!RideRequestCardData::fromMessageBody(body, &error));
        QVERIFY2(expect(error, "Invalid request card payload"), qPrintable(error));
        QVERIFY(!TicketOfferCardData::fromMessageBody(body, &error));
        QVERIFY2(expect(error, "Invalid ticket offer payload"), qPrintable(error));
        QVERIFY(!TicketReviewCardData::fromMessageBody(body, &error));
        QVERIFY2(expect(error, "Invalid ticket review payload"), qPrintable(error));
    }

    // Each row gives the card type, the body, the current user's id, the two answer actions
    // expected (empty when the card is not answerable) and the expected eventTarget.
    void whoMayAnswer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("eventTarget");
        const QString ride = QStringLiteral("ride_request_card");
        const QString offer = QStringLiteral("ticket_offer_card");
        const QString review = QStringLiteral("ticket_review_card");
        QTest::newRow("ride target") << ride << QJsonObject{{"targetUserId", "u1"}, {"eventId", "5"}}
                                     << QStringLiteral("u1") << QStringList{"accept", "decline"} << "5";
        QTest::newRow("ride other") << ride << QJsonObject{{"targetUserId", "u1"}} << QStringLiteral("u2")
                                    << QStringList{} << QString();
        QTest::newRow("ride answered") << ride << QJsonObject{{"targetUserId", "u1"}, {"status", "accepted"}}
                                       << QStringLiteral("u1") << QStringList{} << QString();
        // An empty targetUserId with an empty current user must not count as a match, so the card
        // stays unanswerable.
        QTest::newRow("ride without me")
            << ride << QJsonObject{{"targetUserId", ""}} << QString() << QStringList{} << QString();
        // " s " still matches seller "s", and a non-blank eventSlug "x" is chosen as the event
        // target over eventId.
        QTest::newRow("seller") << offer
                                << QJsonObject{{"sellerUserId", "s"}, {"eventSlug", "x"}, {"eventId", "5"}}
                                << QStringLiteral(" s ") << QStringList{"seller_accept", "seller_decline"}
                                << "x";
        // The blank eventSlug " " makes the event target fall back to eventId "5".
        QTest::newRow("buyer") << offer
                               << QJsonObject{{"status", "offered"},
                                              {"buyerUserId", "b"},
                                              {"eventSlug", " "},
                                              {"eventId", "5"}}
                               << QStringLiteral("b") << QStringList{"buyer_accept", "buyer_decline"} << "5";
        // With no status the offer defaults to "pending_seller", so the buyer has nothing to
        // answer yet.
        QTest::newRow("buyer while seller asked") << offer << QJsonObject{{"buyerUserId", "b"}}
                                                  << QStringLiteral("b") << QStringList{} << QString();
        QTest::newRow("reviewer") << review << QJsonObject{{"reviewerUserId", "r"}} << QStringLiteral("r")
                                  << QStringList{"up", "down"} << QString();
        QTest::newRow("reviewed") << review << QJsonObject{{"reviewerUserId", "r"}, {"status", "submitted"}}
                                  << QStringLiteral("r") << QStringList{} << QString();
    }
    // given stays empty unless the card is answerable, so an unanswerable card compares equal to
    // an empty values list.
    void whoMayAnswer()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, body);
        QFETCH(QString, me);
        QFETCH(QStringList, values);
        QFETCH(QString, eventTarget);
        const std::optional<BubbleCard> card = BubbleCard::fromMessage(cardMessage(type, body), me);
        QVERIFY(card);
        QStringList given;
        // Both actions are read only here, so an answerable card must expose exactly the primary
        // and secondary pair.
        if (card->face.answerable)
            given = {card->face.primaryAction, card->face.secondaryAction};
        QCOMPARE(given, values);
        QCOMPARE(card->eventTarget, eventTarget);
    }

    // makeBubble uses requestId "a/b", so every expected path has the slash percent-encoded as %2F
    // inside one path segment.
    void requestsReachTheServer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("ride") << QStringLiteral("ride_request_card") << QStringLiteral("accept")
                              << QStringLiteral("/api/event-rsvp/ride-requests/a%2Fb/action")
                              << QJsonObject{{"action", "accept"}};
        QTest::newRow("ticket") << QStringLiteral("ticket_offer_card") << QStringLiteral("seller_decline")
                                << QStringLiteral("/api/event-ticket-offers/requests/a%2Fb/action")
                                << QJsonObject{{"action", "seller_decline"}};
        // Review answers post a "rating" field, while ride and ticket answers post "action".
        QTest::newRow("review") << QStringLiteral("ticket_review_card") << QStringLiteral("down")
                                << QStringLiteral("/api/event-ticket-offers/requests/a%2Fb/review")
                                << QJsonObject{{"rating", "down"}};
    }
    // The bubble reads the token signIn() stored and sends the answer for its card type.
    void requestsReachTheServer()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        signIn();
        const auto bubble = makeBubble(type);
        // waitFor runs the event loop until answer() finishes, and busy() must be false again once
        // it returns true.
        QVERIFY(QCoro::waitFor(bubble->card()->answer(value)));
        QVERIFY(!bubble->card()->busy());
        // Exactly one request reaches the path, with the expected JSON body, the Bearer token and
        // a JSON content type. A successful answer shows no error.
        const QJsonArray requests = m_server.requests(path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()[u"body"].toObject(), body);
        QCOMPARE(requests.first()[u"headers"][u"authorization"].toString(),
                 QStringLiteral("Bearer ") + alice);
        QCOMPARE(requests.first()[u"headers"][u"content-type"].toString(),
                 QStringLiteral("application/json"));
        QVERIFY(m_shown.isEmpty());
    }

    // No signIn() here, so with no token cardAction must fail without sending any request and
    // without showing an error.
    void withoutTokenNothingIsSentOrShown()
    {
        const auto bubble = makeBubble(QStringLiteral("ride_request_card"));
        QVERIFY(!QCoro::waitFor(bubble->cardAction(QStringLiteral("accept"))));
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(m_shown.isEmpty());
    }

    // The service built in makeBubble times out after 300 ms. A 3000 ms delay therefore fails even
    // with status 200 and shows the network error text for that card type.
    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("shown");
        const QString ride = QStringLiteral("ride_request_card");
        const QString review = QStringLiteral("ticket_review_card");
        QTest::newRow("server's reason")
            << ride << 403 << QJsonValue(QJsonObject{{"error", "x"}}) << 0 << QStringLiteral("x");
        // A 500 with no body falls back to the ride card's generic failure text.
        QTest::newRow("no body") << ride << 500 << QJsonValue() << 0
                                 << QStringLiteral("Aktion fehlgeschlagen");
        // A null "error" field is not used as a reason, so the review card's own failure text
        // appears.
        QTest::newRow("null reason") << review << 409 << QJsonValue(QJsonObject{{"error", QJsonValue::Null}})
                                     << 0 << QStringLiteral("Bewertung fehlgeschlagen");
        QTest::newRow("late ride") << ride << 200 << QJsonValue(QJsonObject{}) << 3000
                                   << QStringLiteral("Netzwerkfehler bei Anfrage-Aktion");
        QTest::newRow("late ticket") << QStringLiteral("ticket_offer_card") << 200
                                     << QJsonValue(QJsonObject{}) << 3000
                                     << QStringLiteral("Netzwerkfehler bei Ticket-Aktion");
        QTest::newRow("late review") << review << 200 << QJsonValue(QJsonObject{}) << 3000
                                     << QStringLiteral("Netzwerkfehler bei Bewertung");
    }
    // Each case expects the action to fail and exactly one error text, the one given for the case.
    void failuresShowTheirText()
    {
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        QFETCH(int, delayMs);
        QFETCH(QString, shown);
        signIn();
        // The path must be the one the bubble will post to for requestId r1, or the scripted
        // answer would not apply to it.
        const QString path = type == QLatin1StringView("ticket_review_card")
                                 ? QStringLiteral("/api/event-ticket-offers/requests/r1/review")
                             : type == QLatin1StringView("ticket_offer_card")
                                 ? QStringLiteral("/api/event-ticket-offers/requests/r1/action")
                                 : QStringLiteral("/api/event-rsvp/ride-requests/r1/action");
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = path,
                                .status = status,
                                .body = answer,
                                .delayMs = delayMs});
        const auto bubble = makeBubble(type, QStringLiteral("r1"));
        // Picks an answer that is valid for the card type, so the request is actually sent.
        const QString value = type == QLatin1StringView("ticket_review_card") ? QStringLiteral("up")
                              : type == QLatin1StringView("ticket_offer_card")
                                  ? QStringLiteral("seller_accept")
                                  : QStringLiteral("decline");
        // m_shown must hold exactly one text, so one failure shows no second message.
        QVERIFY(!QCoro::waitFor(bubble->cardAction(value)));
        QCOMPARE(m_shown, QStringList{shown});
    }

private:
    // Stores the token under chat_jwt in the in-memory preferences, where the AppServer built in
    // initTestCase reads it.
    void signIn() { m_preferences.setString(QStringLiteral("chat_jwt"), alice); }

    // Builds a new CardActionService with a 300 ms timeout on each call. The card's body names
    // "me" as target, seller and reviewer, so the card is answerable by the bubble's myUserId "me"
    // whatever its type.
    std::unique_ptr<MessageBubbleState> makeBubble(const QString &type,
                                                   const QString &requestId = QStringLiteral("a/b"))
    {
        m_cards = std::make_unique<CardActionService>(*m_appServer, 300ms);
        const QJsonObject body{{"requestId", requestId},
                               {"targetUserId", "me"},
                               {"sellerUserId", "me"},
                               {"reviewerUserId", "me"}};
        // showError appends to m_shown, so tests see exactly the texts the bubble chose to show.
        return std::make_unique<MessageBubbleState>(
            MessageBubbleState::Inputs{.message = cardMessage(type, body), .myUserId = QStringLiteral("me")},
            MessageBubbleState::Dependencies{
                .cards = m_cards.get(), .showError = [this](const QString &text) { m_shown.append(text); }});
    }

    TestServer m_server;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<CardActionService> m_cards;
    QStringList m_shown;
};

QTEST_MAIN(TestCardActions)
#include "tst_card_actions.moc"
