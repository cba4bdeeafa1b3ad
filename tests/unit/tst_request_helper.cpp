#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "memory_preferences.h"
#include "test_server.h"

#include <QTest>

// The program's own authenticated calls: token at call time, limits, result values.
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
        QCOMPARE(result.json[u"display_name"].toString(), u"Alice"_qs);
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
        QCOMPARE(result.json[u"display_name"].toString(), u"Kalle"_qs);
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

    void cancellationEndsTheCall_data()
    {
        QTest::addColumn<bool>("beforeSend");
        QTest::newRow("before the send") << true;
        QTest::newRow("while the answer is awaited") << false;
    }

    void cancellationEndsTheCall()
    {
        QFETCH(bool, beforeSend);
        m_preferences.setString(u"chat_jwt"_qs, u"test-token-alice"_qs);
        m_server.setNextAnswer({.path = u"/api/me"_qs, .body = QJsonObject{}, .delayMs = 60000});
        RequestHelper requests(m_network, &m_preferences);
        RequestCancellation cancellation;
        // No deadline: only the cancellation can end the call before the late answer.
        RequestOptions options{.url = me(), .deadline = 0ms};
        options.cancellation = cancellation;
        if (beforeSend)
            cancellation.cancel();
        QCoro::Task<RequestResult> call = requests.send(options);
        if (!beforeSend) {
            QTRY_COMPARE(m_server.requests(u"/api/me"_qs).size(), 1);
            cancellation.cancel();
        }
        const RequestResult result = QCoro::waitFor(std::move(call));
        QCOMPARE(result.error, u"Anfrage abgebrochen"_qs);
        QVERIFY(!result.answered);
        if (beforeSend)
            QVERIFY(m_server.requests().isEmpty());
        else
            QTRY_VERIFY(m_server.requests(u"/api/me"_qs).first()[u"clientClosed"].toBool());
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
