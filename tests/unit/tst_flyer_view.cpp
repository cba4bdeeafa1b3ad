/*
 * Tests how the fullscreen flyer view shares its image. One test is a pure check of the file-name
 * and MIME-type helpers; the others run shareFlyer fully against the test server, a fake share
 * sheet and a real snack bar host. Each test builds a viewer with make and waits for shareFlyer to
 * finish. It then reads what the sheet recorded, the snack bar's text and error flag, and the
 * requests the server saw.
 */
#include "app/app_context.h"
#include "fake_share_sheet.h"
#include "navigation/snack_bar_host.h"
#include "screens/events/fullscreen_image_screen.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Every failure path shows this same snack bar text, flagged as an error.
const QString failureText = QStringLiteral("Flyer konnte nicht als Bild geteilt werden");
// The eight-byte PNG file signature, used to check that real image bytes reached the sheet.
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

// The flyer view's sharing against the test double: the file name and MIME rule, the download
// without authorisation, what the share sheet receives, and every failure's text.
class TestFlyerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        // Fresh fakes per test, so the sheet's call counter and the snack bar start empty.
        m_sheet = std::make_unique<FakeShareSheet>();
        m_snackBars = std::make_unique<SnackBarHost>();
    }

    void cleanup()
    {
        m_snackBars.reset();
        m_sheet.reset();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void fileNamesAndTypes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");

        // The file name is the last path segment, case kept and query dropped. The type follows
        // the extension case-insensitively. No extension gives image/jpeg; no path or a trailing
        // slash gives flyer.jpg and image/jpeg.
        QTest::newRow("png in capitals") << "https://site.example/images/FLYER.PNG"
                                         << "FLYER.PNG"
                                         << "image/png";
        QTest::newRow("webp") << "https://site.example/a/b.webp"
                              << "b.webp"
                              << "image/webp";
        QTest::newRow("gif, query left out") << "https://site.example/a.gif?v=2"
                                             << "a.gif"
                                             << "image/gif";
        QTest::newRow("jpeg") << "https://site.example/a.jpeg"
                              << "a.jpeg"
                              << "image/jpeg";
        QTest::newRow("no extension") << "https://site.example/flyer"
                                      << "flyer"
                                      << "image/jpeg";
        QTest::newRow("no path") << "https://site.example"
                                 << "flyer.jpg"
                                 << "image/jpeg";
        QTest::newRow("path ends in a slash") << "https://site.example/images/"
                                              << "flyer.jpg"
                                              << "image/jpeg";
    }

    void fileNamesAndTypes()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);

        QCOMPARE(FullscreenImageScreenState::fileNameOf(QUrl(url)), fileName);
        // mimeTypeFromUrl is fed the derived file name here, not the URL.
        QCOMPARE(FullscreenImageScreenState::mimeTypeFromUrl(fileName), mimeType);
    }

    void shareHandsTheFlyerToTheSheet()
    {
        auto viewer = make(flyerUrl(QStringLiteral("flyer-101.png")));
        // waitFor runs the coroutine to its end, so every result is settled before the checks.
        QCoro::waitFor(viewer->shareFlyer());

        QCOMPARE(m_sheet->calls, 1);
        QCOMPARE(m_sheet->files.size(), 1);
        QVERIFY(m_sheet->files.first().bytes.startsWith(pngSignature));
        QCOMPARE(m_sheet->files.first().mimeType, QStringLiteral("image/png"));
        // The caption given to make reaches the sheet unchanged as the share text.
        QCOMPARE(m_sheet->text, QStringLiteral("Punk im Keller\nDatum: Freitag, 14. Juni 2030"));
        QCOMPARE(m_snackBars->text(), QStringLiteral("geteilt"));
        QVERIFY(!m_snackBars->error());
        // A plain download: the station's web site gets no session token.
        const QJsonArray downloads = m_server.requests(QStringLiteral("/site/images/flyer-101.png"));
        QCOMPARE(downloads.size(), 1);
        // A header absent from the recorded request reads as undefined in the JSON.
        QVERIFY(downloads.first()[u"headers"][u"authorization"].isUndefined());
    }

    void failuresShowTheText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withSheet");
        QTest::addColumn<bool>("sheetAccepts");
        QTest::addColumn<int>("sheetCalls");

        // sheetCalls shows where each case stops: a failed download or a missing sheet before the
        // sheet is asked, a refusal after one call.
        QTest::newRow("flyer answers 404") << "fehlt.jpg" << true << true << 0;
        QTest::newRow("no share sheet") << "flyer-101.png" << false << true << 0;
        QTest::newRow("sheet refuses") << "flyer-101.png" << true << false << 1;
    }

    void failuresShowTheText()
    {
        QFETCH(QString, name);
        QFETCH(bool, withSheet);
        QFETCH(bool, sheetAccepts);
        QFETCH(int, sheetCalls);

        // Clearing the fake's confirmation makes the sheet refuse the share.
        if (!sheetAccepts)
            m_sheet->confirmation.reset();
        auto viewer = make(flyerUrl(name), withSheet);
        QCoro::waitFor(viewer->shareFlyer());
        QCOMPARE(m_sheet->calls, sheetCalls);
        QCOMPARE(m_snackBars->text(), failureText);
        QVERIFY(m_snackBars->error());
    }

    void addressThatIsNoneSendsNothing()
    {
        // Not a URL at all, so the view fails without ever calling the sheet.
        auto viewer = make(QStringLiteral("kein flyer"));
        QCoro::waitFor(viewer->shareFlyer());
        QCOMPARE(m_snackBars->text(), failureText);
        QCOMPARE(m_sheet->calls, 0);
    }

private:
    // The test server serves flyers under /site/images/.
    QString flyerUrl(const QString &name) const
    {
        return m_server.baseUrl() + QStringLiteral("/site/images/") + name;
    }
    // withSheet false passes no share sheet at all; the caption is the same for every test.
    std::unique_ptr<FullscreenImageScreenState> make(const QString &url, bool withSheet = true)
    {
        return std::make_unique<FullscreenImageScreenState>(
            FullscreenImageScreenState::Dependencies{.network = AppContext::network(),
                                                     .snackBars = *m_snackBars,
                                                     .shareSheet = withSheet ? m_sheet.get() : nullptr},
            url, QStringLiteral("Punk im Keller\nDatum: Freitag, 14. Juni 2030"));
    }

    TestServer m_server;
    std::unique_ptr<FakeShareSheet> m_sheet;
    std::unique_ptr<SnackBarHost> m_snackBars;
};

QTEST_MAIN(TestFlyerView)
#include "tst_flyer_view.moc"
