/*
 * Tests the ticket offers of one event against a TestServer double that records each request and
 * can be told the next answer per path and method. init resets the double, builds a
 * RootViewFixture signed in as Alice on /events, and creates an EventTicketOffersState for event
 * 101 with a 300 ms save timeout. cleanup answers any open dialog with no and flushes posted
 * events before and after dropping the state, then drops the fixture and fails on any contract
 * failure the double reports. Cases call load, upsert, markOfferSold, deleteOffer and
 * contactSeller directly or through the sheet and count-choice methods, then check snack texts,
 * request bodies and router locations.
 */
#include "chat_rest_fixture.h"
#include "models/ticket_offer.h"
#include "root_view_fixture.h"
#include "screens/events/event_ticket_offers.h"
#include "screens/events/ticket_offer_sheet.h"
#include "test_server.h"
#include "utils/euro_text.h"
#include "utils/ticket_transfer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// List, save and remove all go to this path, while mark-sold and request append a suffix; the 101
// matches the id of stahlkappe().
const QString offersPath = QStringLiteral("/api/event-ticket-offers/101");
// Shows up URL-encoded after returnTo in the chat routes that a request opens.
const QString slug = QStringLiteral("stahlkappe-rotz-und-wasser-2030-06-14");

// The event sent with saves and requests; a save body carries only its date, 2030-06-14, and a
// request body the full 2030-06-14T20:00:00.000.
Event stahlkappe()
{
    Event event;
    event.id = QStringLiteral("101");
    event.title = QStringLiteral("Stahlkappe + Rotz & Wasser");
    event.slug = slug;
    event.date = EventDate::parse(u"2030-06-14T20:00:00");
    event.flyerPath = QStringLiteral("/images/flyer-101.png");
    event.locationName = QStringLiteral("Kulturbunker Ost");
    return event;
}

// Total equals available and the display name equals the user id, so sortOrder can name sellers by
// id; only price, count, mutual friends and activity vary.
QJsonObject offerRow(const QString &user, double price, int available, int mutual, bool active)
{
    return QJsonObject{{"event_id", "101"},
                       {"user_id", user},
                       {"display_name", user},
                       {"transfer_method", "on_site"},
                       {"price_eur", price},
                       {"ticket_count_total", available},
                       {"ticket_count_available", available},
                       {"mutual_friends_count", mutual},
                       {"has_activity", active},
                       {"is_mine", false}};
}

// Display names in list order, which is the order the state sorted them into.
QStringList sellersOf(const QList<TicketOffer> &offers)
{
    QStringList sellers;
    for (const TicketOffer &offer : offers)
        sellers.append(offer.displayName);
    return sellers;
}

} // namespace

// The event page's ticket offers against the test double: how rows read and sort, the own offer
// and its sheet, saving, selling and removing it, and asking a seller up to the direct chat.
class TestTicketOffers : public QObject
{
    Q_OBJECT

private slots:
    // The double starts once here and is reset before each case in init.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl());
        m_shell->signIn(ChatRestFixture::aliceToken);
        // Starting on /events lets cases tell from the location whether an action navigated.
        m_shell->router.go(QStringLiteral("/events"));
        // .event is a callable that returns the event on demand, not a stored value.
        m_offers = std::make_unique<EventTicketOffersState>(EventTicketOffersState::Dependencies{
            .api = EventsApi(m_shell->server),
            .chat = m_shell->chat,
            .preferences = &m_shell->preferences,
            .router = m_shell->router,
            .snackBars = m_shell->snackBars,
            .dialogs = m_shell->dialogs,
            .stationWebsiteUrl = QStringLiteral("https://station.example"),
            .slug = slug,
            .event = [] { return std::optional<Event>(stahlkappe()); },
            .saveTimeout = 300ms});
    }

    void cleanup()
    {
        // Answers a warning still open, so its wait ends before the hosts go.
        while (m_shell->dialogs.open())
            m_shell->dialogs.answer(m_shell->dialogs.currentId(), false);
        // Posted events are delivered before the state goes and again before the fixture goes, so
        // queued work of the state runs while the objects it references still exist.
        QCoreApplication::sendPostedEvents();
        m_offers.reset();
        QCoreApplication::sendPostedEvents();
        m_shell.reset();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void rowsRead_data();
    void rowsRead();
    void labels_data();
    void labels();
    void loadListsOthersInOrder();
    void sortOrder_data();
    void sortOrder();
    void withoutTokenTheListEmpties();
    void ownOfferWithNoTicketLeft();
    void sheetStartsFromTheOwnOffer();
    void sheetCountStaysInRange();
    void sheetRefusesPrices_data();
    void sheetRefusesPrices();
    void saveSendsTheOfferAndShowsItAtOnce();
    void saveFailures_data();
    void saveFailures();
    void markSoldAndRemove();
    void countSheetsStayBounded();
    void changeFailures_data();
    void changeFailures();
    void withoutTokenChangesSendNothing();
    void askingGoesToTheSellersChat();
    void singleTicketSkipsTheCountSheet();
    void requestWithoutChatIdAsksForTheDirectChat();
    void requestFailures_data();
    void requestFailures();

private:
    // Loads the offers of event 101 and waits until the whole load has finished.
    void load() { QCoro::waitFor(m_offers->load(QStringLiteral("101"))); }
    QString snack() const { return m_shell->snackBars.text(); }
    // Body of the newest request to path, or an empty object when none was made.
    QJsonObject lastBody(const QString &path)
    {
        const QJsonArray requests = m_server.requests(path);
        return requests.isEmpty() ? QJsonObject() : requests.last()[u"body"].toObject();
    }
    // Offers `count` tickets as Alice at the double and loads the list.
    void ownOffer(int count)
    {
        const TicketOfferInput input{
            .transferMethod = QStringLiteral("on_site"), .pricePerTicket = 12.5, .ticketCount = count};
        QCoro::waitFor(m_offers->upsert(stahlkappe(), input));
        // Two requests on the offers path, the save POST and the reload it triggers; the reload
        // adds Alice's row to the double's three, which gives four offers.
        QTRY_COMPARE(m_server.requests(offersPath).size(), 2);
        QTRY_VERIFY(m_offers->hasOwnOffer() && m_offers->offers().size() == 4);
        m_shell->snackBars.dismiss();
    }

    TestServer m_server;
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<EventTicketOffersState> m_offers;
};

void TestTicketOffers::rowsRead_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("mine");

    // Text numbers are read with a comma decimal and a trimmed "YES " counts as true. A missing or
    // unreadable count reads as 1 and a missing or unreadable price as 0. Decimal counts are cut,
    // so 2.9 gives 2 and " 3,7 " gives 3. A missing total stays 1 even when available is 2.
    QTest::newRow("texts and numbers") << QJsonObject{{"price_eur", "12,5"},
                                                      {"ticket_count_available", "2"},
                                                      {"has_activity", "YES "},
                                                      {"is_mine", 1}}
                                       << 12.5 << 2 << 1 << true << true;
    QTest::newRow("nothing given") << QJsonObject{} << 0.0 << 1 << 1 << false << false;
    QTest::newRow("decimal counts cut") << QJsonObject{{"ticket_count_available", 2.9},
                                                       {"ticket_count_total", " 3,7 "},
                                                       {"has_activity", 0},
                                                       {"is_mine", "no"}}
                                        << 0.0 << 2 << 3 << false << false;
    QTest::newRow("unreadable") << QJsonObject{{"price_eur", "gratis"},
                                               {"ticket_count_available", "viele"},
                                               {"has_activity", QJsonArray{true}}}
                                << 0.0 << 1 << 1 << false << false;
}

void TestTicketOffers::rowsRead()
{
    QFETCH(QJsonObject, row);
    QFETCH(double, price);
    QFETCH(int, available);
    QFETCH(int, total);
    QFETCH(bool, active);
    QFETCH(bool, mine);

    // A numeric user id is read as the text "42".
    row.insert(QStringLiteral("user_id"), 42);
    const TicketOffer offer = TicketOffer::fromJson(row);
    QCOMPARE(offer.priceEur, price);
    QCOMPARE(offer.ticketCountAvailable, available);
    QCOMPARE(offer.ticketCountTotal, total);
    QCOMPARE(offer.hasActivity, active);
    QCOMPARE(offer.isMine, mine);
    QCOMPARE(offer.mutualFriendsCount, 0);
    QCOMPARE(offer.userId, QStringLiteral("42"));
    // A row with no avatar field has no avatar URL at all, not an empty one.
    QCOMPARE(offer.avatarUrl, std::nullopt);
}

void TestTicketOffers::labels_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("label");

    // Known transfer methods map to German labels, and an unknown one is shown as its raw value.
    QTest::newRow("on site") << "on_site"
                             << "Vor Ort";
    QTest::newRow("pickup") << "pickup_home"
                            << "Abholung zu Hause";
    QTest::newRow("post") << "post"
                          << "Postversand";
    QTest::newRow("digital") << "digital"
                             << "Digital";
    QTest::newRow("unknown") << "taube"
                             << "taube";
}

void TestTicketOffers::labels()
{
    QFETCH(QString, method);
    QFETCH(QString, label);
    QCOMPARE(ticketTransferLabel(method), label);
}

void TestTicketOffers::loadListsOthersInOrder()
{
    load();
    const QJsonArray requests = m_server.requests(offersPath);
    // The load is a single GET that carries Alice's token as a Bearer header.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()[u"headers"][u"authorization"].toString(),
             QStringLiteral("Bearer ") + ChatRestFixture::aliceToken);
    // The double serves three offers, none of them Alice's.
    QCOMPARE(m_offers->offers().size(), 3);
    QVERIFY(!m_offers->hasOwnOffer());
    QCOMPARE(m_offers->ticketButtonText(), QStringLiteral("Ticket anbieten"));
    // Bernd is active; Kalle has no ticket left.
    QCOMPARE(sellersOf(m_offers->otherOffers()), (QStringList{"Bernd", "Jule"}));
    const QVariantMap bernd = m_offers->otherOfferRows().first().toMap();
    // The detail line joins count, transfer label and price with a comma decimal and two places,
    // so 12.5 becomes 12,50; the count is singular for one ticket.
    QCOMPARE(bernd.value("detailLine").toString(),
             QStringLiteral("2 Tickets • Vor Ort • 12,50 EUR pro Ticket"));
    QCOMPARE(bernd.value("mutualText").toString(), QStringLiteral("3 gemeinsame Kontakte"));
    QCOMPARE(bernd.value("active").toBool(), true);
    // The avatar path is resolved against the station website URL given in init.
    QCOMPARE(bernd.value("avatarUrl").toString(),
             QStringLiteral("https://station.example/uploads/avatars/bernd.png"));
    const QVariantMap jule = m_offers->otherOfferRows().last().toMap();
    QCOMPARE(jule.value("detailLine").toString(),
             QStringLiteral("1 Ticket • Postversand • 10,00 EUR pro Ticket"));
    // Jule's row has no mutual-contact text and shows the first letter of the name as its initial.
    QCOMPARE(jule.value("mutualText").toString(), QString());
    QCOMPARE(jule.value("initial").toString(), QStringLiteral("J"));
}

void TestTicketOffers::sortOrder_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QStringList>("order");

    // Activity outranks mutual friends, since "a" with 9 loses to the active "b"; mutual friends
    // outrank price, a lower price comes first, and at equal price more tickets come first. Rows
    // with no ticket left and entries that are not objects are dropped.
    QTest::newRow("active first") << QJsonArray{offerRow("a", 5, 1, 9, false), offerRow("b", 50, 1, 0, true)}
                                  << QStringList{"b", "a"};
    QTest::newRow("more mutual friends")
        << QJsonArray{offerRow("a", 5, 1, 1, true), offerRow("b", 50, 1, 2, true)} << QStringList{"b", "a"};
    QTest::newRow("cheaper") << QJsonArray{offerRow("a", 10, 1, 0, false), offerRow("b", 8, 1, 0, false)}
                             << QStringList{"b", "a"};
    QTest::newRow("more tickets") << QJsonArray{offerRow("a", 8, 1, 0, false), offerRow("b", 8, 3, 0, false)}
                                  << QStringList{"b", "a"};
    QTest::newRow("none left, not an object")
        << QJsonArray{offerRow("a", 8, 0, 0, false), QJsonValue(7), offerRow("b", 8, 3, 0, false)}
        << QStringList{"b"};
}

void TestTicketOffers::sortOrder()
{
    QFETCH(QJsonArray, rows);
    QFETCH(QStringList, order);
    // The next request to offersPath gets these rows in place of the double's own list.
    m_server.setNextAnswer({.path = offersPath, .body = rows});
    load();
    QCOMPARE(sellersOf(m_offers->otherOffers()), order);
}

void TestTicketOffers::withoutTokenTheListEmpties()
{
    load();
    QCOMPARE(m_offers->offers().size(), 3);
    // Without a token the load empties the list and sends no request, so the count stays at the
    // first load's one.
    m_shell->preferences.remove(QStringLiteral("chat_jwt"));
    load();
    QVERIFY(m_offers->offers().isEmpty());
    QCOMPARE(m_server.requests(offersPath).size(), 1);

    // A failed load keeps the list.
    m_shell->signIn(ChatRestFixture::aliceToken);
    // This reload fills the three offers again, so the failing load that follows has a list to
    // keep.
    load();
    m_server.setNextAnswer({.path = offersPath, .status = 500, .body = QJsonObject{}});
    load();
    QCOMPARE(m_offers->offers().size(), 3);
}

void TestTicketOffers::ownOfferWithNoTicketLeft()
{
    QJsonObject own = offerRow(ChatRestFixture::aliceId, 0, 0, 0, true);
    own.insert("ticket_count_total", 2);
    own.insert("is_mine", true);
    // Alice's own row has 0 of 2 tickets left and a price of 0, and the other row is free too.
    m_server.setNextAnswer({.path = offersPath, .body = QJsonArray{own, offerRow("b", 0, 1, 0, false)}});
    load();
    QVERIFY(m_offers->hasOwnOffer());
    QCOMPARE(m_offers->ticketButtonText(), QStringLiteral("Ticket bearbeiten"));
    // A zero price reads "zu verschenken" in place of a per-ticket price, and with 0 available the
    // offer cannot be marked as sold.
    QCOMPARE(m_offers->ownOfferLine(),
             QStringLiteral("Angebot: 0 von 2 verfügbar • Vor Ort • zu verschenken"));
    QVERIFY(!m_offers->canMarkSold());
    QCOMPARE(m_offers->otherOfferRows().first().toMap().value("detailLine").toString(),
             QStringLiteral("1 Ticket • Vor Ort • zu verschenken"));

    // The sheet starts at 0 tickets, which the plus button raises.
    m_offers->editOffer();
    TicketOfferSheetState *sheet = m_offers->offerSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->count(), 0);
    QCOMPARE(sheet->priceText(), QStringLiteral("0,00"));
    // At a count of 0 the minus button is off.
    QVERIFY(!sheet->canDecrease());
    sheet->increase();
    QCOMPARE(sheet->count(), 1);
    m_offers->closeOfferSheet();
}

void TestTicketOffers::sheetStartsFromTheOwnOffer()
{
    // With no own offer the sheet starts at on_site, one ticket and 0,00.
    m_offers->editOffer();
    QPointer<TicketOfferSheetState> fresh = m_offers->offerSheet();
    QCOMPARE(fresh->transferMethod(), QStringLiteral("on_site"));
    QCOMPARE(fresh->count(), 1);
    QCOMPARE(fresh->priceText(), QStringLiteral("0,00"));
    m_offers->closeOfferSheet();
    // Closing the sheet sets offerSheet() back to null.
    QCOMPARE(m_offers->offerSheet(), nullptr);

    QJsonObject own = offerRow(ChatRestFixture::aliceId, 7.5, 3, 0, true);
    own.insert("transfer_method", "post");
    own.insert("is_mine", true);
    m_server.setNextAnswer({.path = offersPath, .body = QJsonArray{own}});
    load();
    m_offers->editOffer();
    TicketOfferSheetState *sheet = m_offers->offerSheet();
    QCOMPARE(sheet->transferMethod(), QStringLiteral("post"));
    // In the drop-down, index 1 is pickup_home, 2 is post and 3 is digital.
    QCOMPARE(sheet->methodIndex(), 2);
    QCOMPARE(sheet->count(), 3);
    QCOMPARE(sheet->priceText(), QStringLiteral("7,50"));
    // An empty choice of the drop-down is "on_site".
    sheet->chooseMethod(-1);
    QCOMPARE(sheet->transferMethod(), QStringLiteral("on_site"));
    sheet->chooseMethod(3);
    QCOMPARE(sheet->transferMethod(), QStringLiteral("digital"));
    m_offers->closeOfferSheet();
}

void TestTicketOffers::sheetCountStaysInRange()
{
    m_offers->editOffer();
    TicketOfferSheetState *sheet = m_offers->offerSheet();
    // The count stays within 1 to 20: decreasing at 1 keeps 1, and 25 increases stop at 20 with
    // canIncrease false.
    sheet->decrease();
    QCOMPARE(sheet->count(), 1);
    for (int i = 0; i < 25; ++i)
        sheet->increase();
    QCOMPARE(sheet->count(), 20);
    QVERIFY(!sheet->canIncrease());
    sheet->decrease();
    QCOMPARE(sheet->count(), 19);
    m_offers->closeOfferSheet();
}

void TestTicketOffers::sheetRefusesPrices_data()
{
    QTest::addColumn<QString>("text");
    // Negative, non-numeric, NaN, infinite and blank prices are all refused.
    QTest::newRow("negative") << "-1";
    QTest::newRow("letters") << "abc";
    QTest::newRow("nan") << "nan";
    QTest::newRow("inf") << "inf";
    QTest::newRow("empty") << " ";
}

void TestTicketOffers::sheetRefusesPrices()
{
    QFETCH(QString, text);
    m_offers->editOffer();
    TicketOfferSheetState *sheet = m_offers->offerSheet();
    sheet->setPriceText(text);
    // A refused price shows the snack, keeps the same sheet open and sends nothing; processEvents
    // gives any queued request the chance to reach the double before the check.
    sheet->save();
    QCOMPARE(snack(), QStringLiteral("Bitte einen gültigen Preis eingeben."));
    QCOMPARE(m_offers->offerSheet(), sheet);
    QCoreApplication::processEvents();
    QVERIFY(m_server.requests(offersPath).isEmpty());
    m_offers->closeOfferSheet();
}

void TestTicketOffers::saveSendsTheOfferAndShowsItAtOnce()
{
    load();
    // The reload is held, and answers without the offer: what shows before it is the saved row.
    m_server.setNextAnswer({.path = offersPath, .body = QJsonArray{}, .held = true});
    m_offers->editOffer();
    TicketOfferSheetState *sheet = m_offers->offerSheet();
    // Index 1 is pickup_home; " 7,5 " is trimmed and read as 7.5; one increase from the default 1
    // gives 2 tickets.
    sheet->chooseMethod(1);
    sheet->setPriceText(QStringLiteral(" 7,5 "));
    sheet->increase();
    sheet->save();
    // Saving closes the sheet at once, before the server has answered.
    QCOMPARE(m_offers->offerSheet(), nullptr);
    QTRY_VERIFY(m_offers->hasOwnOffer());
    const QJsonArray posts = m_server.requests(offersPath);
    // Request 0 is the first load and request 1 the POST, whose body carries only the date part of
    // the event.
    QCOMPARE(posts.at(1)[u"method"].toString(), QStringLiteral("POST"));
    QCOMPARE(posts.at(1)[u"body"].toObject(), (QJsonObject{{"transferMethod", "pickup_home"},
                                                           {"priceEur", 7.5},
                                                           {"ticketCount", 2},
                                                           {"eventDate", "2030-06-14"}}));
    QCOMPARE(snack(), QStringLiteral("Ticketangebot gespeichert"));
    // The row shown right after saving is built locally, with display name "Du" and both tickets
    // available.
    QCOMPARE(m_offers->ownOffer()->displayName, QStringLiteral("Du"));
    QCOMPARE(m_offers->ownOfferLine(),
             QStringLiteral("Angebot: 2 von 2 verfügbar • Abholung zu Hause • 7,50 EUR pro Ticket"));
    QCOMPARE(m_offers->offers().size(), 4);
    // The third request is the held reload; releasing it lets its empty list replace the local
    // row, and no further request follows.
    QTRY_COMPARE(m_server.requests(offersPath).size(), 3);
    QCOMPARE(m_server.releaseHeld(), 1);
    QTRY_VERIFY(m_offers->offers().isEmpty());
    QCOMPARE(m_server.requests(offersPath).size(), 3);
}

void TestTicketOffers::saveFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("text");

    // A 503 with no JSON puts the status into the text, and a 400 shows the server's error field.
    // The 3000 ms delay is beyond init's 300 ms save timeout. A 200 with a body that is not JSON
    // still counts as saved.
    QTest::newRow("503, no JSON") << 503 << QJsonValue() << "Bad Gateway" << 0
                                  << "Ticketangebot konnte nicht gespeichert werden (Server 503)";
    QTest::newRow("server text") << 400 << QJsonValue(QJsonObject{{"error", "Zu teuer"}}) << QString() << 0
                                 << "Zu teuer";
    QTest::newRow("time-out") << 200 << QJsonValue(QJsonObject{}) << QString() << 3000
                              << "Server antwortet nicht rechtzeitig. Bitte erneut versuchen.";
    QTest::newRow("200, no JSON") << 200 << QJsonValue() << "ok" << 0 << "Ticketangebot gespeichert";
}

void TestTicketOffers::saveFailures()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QString, raw);
    QFETCH(int, delayMs);
    QFETCH(QString, text);

    // Tied to POST, so only the save gets this answer and a reload is answered normally.
    m_server.setNextAnswer({.method = "POST",
                            .path = offersPath,
                            .status = status,
                            .body = body,
                            .raw = raw,
                            .delayMs = delayMs});
    const TicketOfferInput input{
        .transferMethod = QStringLiteral("post"), .pricePerTicket = 5, .ticketCount = 1};
    QCoro::waitFor(m_offers->upsert(stahlkappe(), input));
    QCOMPARE(snack(), text);
    QVERIFY(!m_offers->hasOwnOffer());
    // Only a save loads the list again.
    const bool saved = status == 200 && delayMs == 0;
    // A save makes two requests, the POST and one reload, and the reload brings the double's three
    // offers with no own offer among them. A failed save leaves one request and an empty list,
    // because nothing was loaded before.
    QTRY_COMPARE(m_server.requests(offersPath).size(), saved ? 2 : 1);
    QTRY_COMPARE(m_offers->offers().size(), saved ? 3 : 0);
}

void TestTicketOffers::markSoldAndRemove()
{
    ownOffer(3);
    QVERIFY(m_offers->canMarkSold());
    m_offers->markSold();
    // With 3 tickets available there is one choice line per count, from 1 to 3.
    QCOMPARE(m_offers->countChoices(),
             (QStringList{"1 Ticket als verkauft markieren", "2 Tickets als verkauft markieren",
                          "3 Tickets als verkauft markieren"}));
    // Closing the sheet without a choice does nothing.
    m_offers->closeCountSheet();
    QCoreApplication::processEvents();
    QVERIFY(m_server.requests(offersPath + QStringLiteral("/mark-sold")).isEmpty());

    m_offers->markSold();
    // chooseCount takes a zero-based index: index 1 marks 2 tickets as sold, sends soldCount 2 and
    // closes the choices.
    m_offers->chooseCount(1);
    QVERIFY(m_offers->countChoices().isEmpty());
    QTRY_COMPARE(snack(), QStringLiteral("2 Tickets als verkauft markiert"));
    QCOMPARE(lastBody(offersPath + QStringLiteral("/mark-sold")), (QJsonObject{{"soldCount", 2}}));
    // The reload shows 3 - 2 = 1 ticket left of 3.
    QTRY_COMPARE(m_offers->ownOffer()->ticketCountAvailable, 1);
    QCOMPARE(m_offers->ownOfferLine(),
             QStringLiteral("Angebot: 1 von 3 verfügbar • Vor Ort • 12,50 EUR pro Ticket"));
    m_shell->snackBars.dismiss();

    // Removing leaves the double's three other offers.
    m_offers->removeOffer();
    QTRY_COMPARE(snack(), QStringLiteral("Ticketangebot entfernt"));
    QTRY_VERIFY(!m_offers->hasOwnOffer());
    QCOMPARE(m_offers->offers().size(), 3);
}

void TestTicketOffers::changeFailures_data()
{
    QTest::addColumn<bool>("removing");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");

    const QString removeFailed = QStringLiteral("Ticketangebot konnte nicht entfernt werden");
    const QString removeNetwork = QStringLiteral("Netzwerkfehler beim Entfernen des Ticketangebots");
    const QString soldFailed = QStringLiteral("Verkauf konnte nicht markiert werden");
    const QString soldNetwork = QStringLiteral("Netzwerkfehler beim Markieren als verkauft");
    // A JSON object shows its error text, or the generic failure when it has none, and a raw
    // "null" also gets the generic failure. HTML or a JSON array counts as a network error.
    QTest::newRow("remove, server text")
        << true << QJsonValue(QJsonObject{{"error", "Nein"}}) << QString() << "Nein";
    QTest::newRow("remove, no text") << true << QJsonValue(QJsonObject{}) << QString() << removeFailed;
    QTest::newRow("remove, null") << true << QJsonValue() << "null" << removeFailed;
    QTest::newRow("remove, HTML") << true << QJsonValue() << "<html>" << removeNetwork;
    QTest::newRow("remove, a list") << true << QJsonValue(QJsonArray{1}) << QString() << removeNetwork;
    QTest::newRow("sold, server text")
        << false << QJsonValue(QJsonObject{{"error", "Schon weg"}}) << QString() << "Schon weg";
    QTest::newRow("sold, no text") << false << QJsonValue(QJsonObject{}) << QString() << soldFailed;
    QTest::newRow("sold, HTML") << false << QJsonValue() << "<html>" << soldNetwork;
}

void TestTicketOffers::changeFailures()
{
    QFETCH(bool, removing);
    QFETCH(QJsonValue, body);
    QFETCH(QString, raw);
    QFETCH(QString, text);

    // DELETE goes to offersPath itself and mark-sold to a sub-path, so offersPath records 1
    // request when removing (the DELETE) and 0 when marking as sold.
    const QString path = removing ? offersPath : offersPath + QStringLiteral("/mark-sold");
    m_server.setNextAnswer({.method = removing ? QStringLiteral("DELETE") : QStringLiteral("POST"),
                            .path = path,
                            .status = 500,
                            .body = body,
                            .raw = raw});
    if (removing)
        QCoro::waitFor(m_offers->deleteOffer(stahlkappe()));
    else
        QCoro::waitFor(m_offers->markOfferSold(stahlkappe(), 1));
    QCOMPARE(snack(), text);
    // A failed change loads nothing.
    QCOMPARE(m_server.requests(offersPath).size(), removing ? 1 : 0);
}

void TestTicketOffers::withoutTokenChangesSendNothing()
{
    m_shell->preferences.remove(QStringLiteral("chat_jwt"));
    // Without a token, remove and mark-sold return quietly and stay on /events, while a save and
    // asking a seller send the member to /oauth-login; no request reaches the double.
    QCoro::waitFor(m_offers->deleteOffer(stahlkappe()));
    QCoro::waitFor(m_offers->markOfferSold(stahlkappe(), 1));
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events"));

    const TicketOfferInput input{
        .transferMethod = QStringLiteral("post"), .pricePerTicket = 5, .ticketCount = 1};
    QCoro::waitFor(m_offers->upsert(stahlkappe(), input));
    QCOMPARE(m_shell->router.location(), QStringLiteral("/oauth-login"));
    // Back on /events, so the redirect made by the contact call can be seen on its own.
    m_shell->router.go(QStringLiteral("/events"));
    QCoro::waitFor(m_offers->contactSeller(stahlkappe(), TicketOffer{.userId = ChatRestFixture::berndId}));
    QCOMPARE(m_shell->router.location(), QStringLiteral("/oauth-login"));
    QVERIFY(!m_shell->dialogs.open());
    QVERIFY(m_server.requests().isEmpty());
}

// A count from the server far beyond what an offer holds builds sheets of at most 20 entries.
void TestTicketOffers::countSheetsStayBounded()
{
    // The total comes as a number and the available count as text, both far beyond 20.
    const QJsonObject own{{"event_id", "101"},
                          {"user_id", ChatRestFixture::aliceId},
                          {"display_name", "Du"},
                          {"transfer_method", "on_site"},
                          {"price_eur", 5},
                          {"ticket_count_total", 2000000000},
                          {"ticket_count_available", "2000000000"},
                          {"is_mine", true}};
    QJsonObject other = own;
    other.insert("user_id", ChatRestFixture::berndId);
    other.insert("display_name", "Bernd");
    other.insert("is_mine", false);
    m_server.setNextAnswer({.path = offersPath, .body = QJsonArray{own, other}});
    load();
    QVERIFY(m_offers->hasOwnOffer());
    m_offers->markSold();
    // maxCount caps both the mark-sold choices and the request choices at 20 lines.
    QCOMPARE(m_offers->countChoices().size(), TicketOfferSheetState::maxCount);
    QCOMPARE(m_offers->countChoices().last(), QStringLiteral("20 Tickets als verkauft markieren"));
    m_offers->closeCountSheet();
    // Index 0 is Bernd's row, the only other offer here.
    m_offers->requestTickets(0);
    QCOMPARE(m_offers->countChoices().size(), TicketOfferSheetState::maxCount);
    QCOMPARE(m_offers->countChoices().last(), QStringLiteral("20 Tickets anfragen"));
}

void TestTicketOffers::askingGoesToTheSellersChat()
{
    load();
    // Index 0 of the other offers is Bernd with 2 tickets, so there are two choices.
    m_offers->requestTickets(0);
    QCOMPARE(m_offers->countChoices(), (QStringList{"1 Ticket anfragen", "2 Tickets anfragen"}));
    // Index 1 asks for 2 tickets, and a warning dialog comes before any request.
    m_offers->chooseCount(1);
    QTRY_VERIFY(m_shell->dialogs.open());
    QCOMPARE(m_shell->dialogs.title(), QStringLiteral("Vorsicht beim Ticketkauf"));
    QCOMPARE(
        m_shell->dialogs.text(),
        QStringLiteral("Kaufe Tickets nur von szenebekannten Menschen. Im Zweifel lieber die Finger davon "
                       "lassen.\n\nBesonders vorsichtig sein, wenn es keine gemeinsamen Freunde oder keine "
                       "erkennbare Aktivität des Anbieters in der App gibt."));
    QCOMPARE(m_shell->dialogs.cancelLabel(), QStringLiteral("Abbrechen"));
    QCOMPARE(m_shell->dialogs.confirmLabel(), QStringLiteral("Trotzdem 2 Tickets anfragen"));
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), true);

    QTRY_VERIFY(m_shell->router.location().startsWith(QStringLiteral("/chat/")));
    // The request carries the event's title, slug, flyer path, full date and location name; the
    // city is empty because stahlkappe() sets none.
    QCOMPARE(lastBody(offersPath + QStringLiteral("/request")),
             (QJsonObject{{"sellerUserId", ChatRestFixture::berndId},
                          {"ticketCount", 2},
                          {"eventTitle", "Stahlkappe + Rotz & Wasser"},
                          {"eventSlug", slug},
                          {"eventFlyerUrl", "/images/flyer-101.png"},
                          {"eventDate", "2030-06-14T20:00:00.000"},
                          {"locationName", "Kulturbunker Ost"},
                          {"locationCity", ""}}));
    // The double answers the direct chat it made for Alice and Bernd.
    QVERIFY2(m_shell->router.location().startsWith(QStringLiteral("/chat/chat-direct-")) &&
                 m_shell->router.location().endsWith(
                     QStringLiteral("?chatType=direct&title=Bernd&returnTo=%2Fevents%2F") + slug),
             qPrintable(m_shell->router.location()));
    // The double's answer to the request already names a chat, so the direct-chat endpoint is
    // never called.
    QVERIFY(m_server.requests(QStringLiteral("/api/chats/direct")).isEmpty());
}

void TestTicketOffers::singleTicketSkipsTheCountSheet()
{
    load();
    // Jule offers one ticket.
    m_offers->requestTickets(1);
    // One ticket skips the choices and opens the warning directly; declining sends nothing and
    // stays on /events.
    QVERIFY(m_offers->countChoices().isEmpty());
    QTRY_VERIFY(m_shell->dialogs.open());
    QCOMPARE(m_shell->dialogs.confirmLabel(), QStringLiteral("Trotzdem 1 Ticket anfragen"));
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), false);
    QCoreApplication::processEvents();
    QVERIFY(m_server.requests(offersPath + QStringLiteral("/request")).isEmpty());
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events"));
}

void TestTicketOffers::requestWithoutChatIdAsksForTheDirectChat()
{
    load();
    // A 201 without a chat id makes the state ask /api/chats/direct for a chat with Jule, and that
    // answer's numeric chat_id 42 goes into the route.
    m_server.setNextAnswer({.method = "POST",
                            .path = offersPath + QStringLiteral("/request"),
                            .status = 201,
                            .body = QJsonObject{}});
    m_server.setNextAnswer({.method = "POST",
                            .path = QStringLiteral("/api/chats/direct"),
                            .body = QJsonObject{{"chat_id", 42}}});
    m_offers->requestTickets(1);
    QTRY_VERIFY(m_shell->dialogs.open());
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), true);
    QTRY_COMPARE(m_shell->router.location(),
                 QStringLiteral("/chat/42?chatType=direct&title=Jule&returnTo=%2Fevents%2F") + slug);
    QCOMPARE(lastBody(QStringLiteral("/api/chats/direct")),
             (QJsonObject{{"targetUserId", ChatRestFixture::juleId}}));
}

void TestTicketOffers::requestFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QJsonValue>("directBody");
    QTest::addColumn<QString>("text");

    // An error text from the request is shown as it is, and empty chat ids from both the request
    // and the direct chat give the generic failure. A chatId nested under data is accepted; that
    // row's empty expected text marks it as a success.
    const QString failed = QStringLiteral("Direktchat konnte nicht geöffnet werden");
    QTest::newRow("server text") << 409 << QJsonValue(QJsonObject{{"error", "Ausverkauft"}}) << QJsonValue()
                                 << "Ausverkauft";
    QTest::newRow("no chat anywhere") << 200 << QJsonValue(QJsonObject{{"chatId", ""}})
                                      << QJsonValue(QJsonObject{{"chatId", ""}}) << failed;
    QTest::newRow("chat under data") << 200
                                     << QJsonValue(QJsonObject{{"data", QJsonObject{{"chatId", "c-7"}}}})
                                     << QJsonValue() << QString();
}

void TestTicketOffers::requestFailures()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QJsonValue, directBody);
    QFETCH(QString, text);

    load();
    m_server.setNextAnswer(
        {.method = "POST", .path = offersPath + QStringLiteral("/request"), .status = status, .body = body});
    // The direct-chat answer is set only for rows that give one.
    if (!directBody.isUndefined() && !directBody.isNull())
        m_server.setNextAnswer(
            {.method = "POST", .path = QStringLiteral("/api/chats/direct"), .body = directBody});
    // The task starts before the dialog is answered, because contactSeller waits on that answer;
    // the last other offer is Jule's.
    QCoro::Task<> asking = m_offers->contactSeller(stahlkappe(), m_offers->otherOffers().last());
    QTRY_VERIFY(m_shell->dialogs.open());
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), true);
    QCoro::waitFor(std::move(asking));
    if (text.isEmpty()) {
        QCOMPARE(m_shell->router.location(),
                 QStringLiteral("/chat/c-7?chatType=direct&title=Jule&returnTo=%2Fevents%2F") + slug);
        return;
    }
    QCOMPARE(snack(), text);
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events"));
}

QTEST_MAIN(TestTicketOffers)
#include "tst_ticket_offers.moc"
