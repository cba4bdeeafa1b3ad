#include "api/app_server.h"
#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "memory_preferences.h"
#include "test_server.h"

#include <QTest>

// The program's own calls and the road to the app server: token at call time, limits, result
// values.
class TestRequestHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init()
    {
        m_server.reset();
        m_preferences.clear();
    }

    void sendsTheStoredTokenAsBearer()
    {
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-alice"_qs);
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.status, 200);
        QCOMPARE(result.jsonBody[u"display_name"].toString(), u"Alice"_qs);
        const QJsonObject headers = m_server.requests(u"/api/me"_qs).first()[u"headers"].toObject();
        QCOMPARE(headers[u"authorization"].toString(), u"Bearer test-token-alice"_qs);
        QCOMPARE(headers[u"content-type"].toString(), u"application/json"_qs);
        QVERIFY(m_server.contractFailures().isEmpty());
    }

    void tokenIsReadAtCallTime()
    {
        RequestHelper requests(m_network, &m_preferences);
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-admin"_qs);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.jsonBody[u"display_name"].toString(), u"Kalle"_qs);
    }

    void missingTokenSkipsTheRequest_data()
    {
        QTest::addColumn<QVariant>("token");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
    }

    void missingTokenSkipsTheRequest()
    {
        QFETCH(QVariant, token);
        if (token.isValid())
            m_preferences.setValue(u"chat_jwt"_qs, token);
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QVERIFY(result.skipped);
        QVERIFY(!result.ok());
        QVERIFY(m_server.requests().isEmpty());
    }

    void refusedTokenIsAFailureWithItsStatus()
    {
        m_preferences.setString(u"chat_jwt"_qs, u"unknown-token"_qs);
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.status, 401);
        QVERIFY(!result.ok());
    }

    void deadlineEndsASlowCall()
    {
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-alice"_qs);
        m_server.setNextAnswer({.path = u"/api/me"_qs, .body = QJsonObject{}, .delayMs = 3000});
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me(), .deadline = 100ms}));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, u"Zeitüberschreitung der Anfrage"_qs);
    }

    void unreachableServerIsAFailure()
    {
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(
            requests.send({.url = QUrl(u"http://127.0.0.1:1/api/me"_qs), .authenticated = false}));
        QVERIFY(!result.ok());
        QCOMPARE(result.status, 0);
        QVERIFY(result.error.startsWith(u"Keine Verbindung zum Server"_qs));
    }

    void logNeverShowsTheToken()
    {
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-alice"_qs);
        RequestHelper requests(m_network, &m_preferences);
        QTest::failOnWarning(QRegularExpression(u"test-token-alice"_qs));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[HTTP\\] --> GET .*/api/me$"_qs));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[HTTP\\] <-- 200 GET .*/api/me$"_qs));
        QVERIFY(QCoro::waitFor(requests.send({.url = me()})).ok());
    }

    void answerAsValueOrError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<int>>("successStatus");
        QTest::addColumn<QString>("jsonError");
        QTest::addColumn<QString>("objectError");

        const std::optional<int> any2xx;
        QTest::newRow("object") << 200 << u"{\"a\": 1}"_qs << any2xx << QString() << QString();
        QTest::newRow("list") << 200 << u"[1]"_qs << any2xx << QString() << u"Unexpected response format"_qs;
        QTest::newRow("other 2xx") << 201 << u"{}"_qs << any2xx << QString() << QString();
        QTest::newRow("other 2xx where only 200 counts")
            << 201 << u"{}"_qs << std::optional(200) << u"Serverfehler 201"_qs << u"Serverfehler 201"_qs;
        QTest::newRow("server error")
            << 500 << u"{}"_qs << any2xx << u"Serverfehler 500"_qs << u"Serverfehler 500"_qs;
        QTest::newRow("broken JSON") << 200 << u"{nope"_qs << any2xx << u"Ungültige Antwort des Servers"_qs
                                     << u"Ungültige Antwort des Servers"_qs;
    }

    void answerAsValueOrError()
    {
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(std::optional<int>, successStatus);
        QFETCH(QString, jsonError);
        QFETCH(QString, objectError);

        m_preferences.setString(u"chat_jwt"_qs, u"test-token-alice"_qs);
        m_server.setNextAnswer({.path = u"/api/me"_qs, .status = status, .raw = raw});
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result =
            QCoro::waitFor(requests.send({.url = me(), .successStatus = successStatus}));
        const ApiResult<QJsonValue> json = result.json();
        const ApiResult<QJsonObject> object = result.object();
        QCOMPARE(json.ok(), jsonError.isEmpty());
        QCOMPARE(object.ok(), objectError.isEmpty());
        if (json.ok())
            QCOMPARE(json.value(), result.jsonBody);
        else
            QCOMPARE(json.error(), jsonError);
        if (object.ok())
            QCOMPARE(object.value(), result.jsonBody.toObject());
        else
            QCOMPARE(object.error(), objectError);
    }

    void skippedCallIsAFailure()
    {
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.json().error(), u"Nicht angemeldet"_qs);
        QCOMPARE(result.object().error(), u"Nicht angemeldet"_qs);
    }

    void appServerSendsBelowApiWithTheTokenOfTheMoment()
    {
        const AppServer server(m_network, &m_preferences, m_server.baseUrl());
        QCOMPARE(server.token(), std::nullopt);
        m_preferences.setString(u"chat_jwt"_qs, QString());
        QCOMPARE(server.token(), std::nullopt);
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-admin"_qs);
        QCOMPARE(server.token(), std::optional(u"test-token-admin"_qs));

        const QUrl url = server.url(u"/users/search"_qs, {{u"q"_qs, u"a b+c"_qs}});
        QCOMPARE(url.toEncoded(), (m_server.baseUrl() + u"/api/users/search?q=a%20b%2Bc"_qs).toUtf8());
        QVERIFY(QCoro::waitFor(server.send({.url = url})).ok());
        const QJsonObject request = m_server.requests(u"/api/users/search"_qs).first().toObject();
        QCOMPARE(request[u"query"][u"q"].toString(), u"a b+c"_qs);
        QCOMPARE(request[u"headers"][u"authorization"].toString(), u"Bearer test-token-admin"_qs);
        QVERIFY(m_server.contractFailures().isEmpty());
    }

    void pathSegmentsAndQueryValuesAreEncoded_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain slug") << u"punk-im-park_2030.v2"_qs << u"punk-im-park_2030.v2"_qs;
        QTest::newRow("kept marks") << u"a!b~c*d'e(f)"_qs << u"a!b~c*d'e(f)"_qs;
        QTest::newRow("slash question hash") << u"a/b?c#d"_qs << u"a%2Fb%3Fc%23d"_qs;
        QTest::newRow("blank plus umlaut") << u"a b+ä"_qs << u"a%20b%2B%C3%A4"_qs;
    }

    void pathSegmentsAndQueryValuesAreEncoded()
    {
        QFETCH(QString, segment);
        QFETCH(QString, encoded);
        QCOMPARE(encodePathSegment(segment), encoded);
        const QUrl url =
            buildUrl(u"http://h/api/"_qs, u"/x/"_qs + encodePathSegment(segment), {{u"q"_qs, u"1+1"_qs}});
        QCOMPARE(url.toEncoded(), (u"http://h/api/x/"_qs + encoded + u"?q=1%2B1"_qs).toUtf8());
    }

private:
    QUrl me() const { return QUrl(m_server.baseUrl() + u"/api/me"_qs); }

    TestServer m_server;
    QNetworkAccessManager m_network;
    MemoryPreferences m_preferences;
};

QTEST_GUILESS_MAIN(TestRequestHelper)
#include "tst_request_helper.moc"
