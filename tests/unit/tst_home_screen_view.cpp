#include "app/app_context.h"
#include "app_rsvp.h"
#include "home_feed_fixture.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// The double's "now": its drinks are from the hour before, its events ahead.
const QDateTime doubleNow(QDate(2030, 6, 10), QTime(18, 0), Qt::UTC);

// The home feed as the shell's centre shows it, in the program's dark controls.
const QByteArray homeView = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root

    required property HomeScreenState page

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    HomeScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

void collectTexts(QQuickItem *parent, QStringList &texts)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        const QVariant text = child->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts.append(text.toString());
        collectTexts(child, texts);
    }
}

// Every text the window shows.
QStringList shownTexts(QQuickWindow &window)
{
    QStringList texts;
    collectTexts(window.contentItem(), texts);
    return texts;
}

} // namespace

// The home feed on screen against the test double: the filled sections, the empty hints and
// the friend badge. Any QML warning fails.
class TestHomeScreenView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The event tiles' singletons read the app-wide holders.
        QVERIFY2(m_home.start(), qPrintable(m_home.fx.server.errorText()));
        m_tileServer =
            std::make_unique<AppServer>(AppContext::network(), nullptr, m_home.fx.server.baseUrl());
        installAppRsvp(*m_tileServer, nullptr);
    }

    void init() { QVERIFY(m_home.init()); }

    void cleanup()
    {
        if (m_warnings)
            QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
        m_view.reset();
        m_warnings.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_home.cleanup();
    }

    void showsTheFilledSections()
    {
        QVERIFY(show(doubleNow));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("MITFAHR-ANFRAGEN")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("Tresen-Session")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("+1")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("Jule")));
        const QStringList texts = shownTexts(*m_view);
        QVERIFY(texts.contains(QStringLiteral("Gerade kein Streamer live")));
        QVERIFY(!texts.contains(QStringLiteral("Gerade trinkt niemand")));
        keepShot(*m_view, QStringLiteral("34-home-view"));
    }

    // Signed out with nobody drinking and no event: every section's hint.
    void anEmptyFeedShowsTheHints()
    {
        m_home.signOut();
        m_home.fx.server.setNextAnswer({.path = QStringLiteral("/api/beer-checkins"), .body = QJsonArray()});
        m_home.fx.server.setNextAnswer({.path = QStringLiteral("/api/events"),
                                        .body = QJsonObject{{QStringLiteral("events"), QJsonArray()}}});
        QVERIFY(show(doubleNow));
        for (const char *hint : {"Gerade kein Streamer live", "Keine aktiven Events", "Gerade trinkt niemand",
                                 "Keine Trinker in den letzten 24h"})
            QTRY_VERIFY2(shownTexts(*m_view).contains(QString::fromUtf8(hint)), hint);
        const QStringList texts = shownTexts(*m_view);
        QVERIFY(!texts.contains(QStringLiteral("MITFAHR-ANFRAGEN")));
        QVERIFY(!texts.contains(QStringLiteral("+0")));
    }

private:
    bool show(QDateTime now)
    {
        HomeScreenState &page = m_home.open(now);
        m_view = std::make_unique<QQuickView>();
        setUpQml(*m_view->engine());
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        return showQml(*m_view, homeView, {{QStringLiteral("page"), QVariant::fromValue(&page)}},
                       QSize(1000, 1400));
    }

    HomeFeedFixture m_home;
    std::unique_ptr<AppServer> m_tileServer;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
};

QTEST_MAIN(TestHomeScreenView)
#include "tst_home_screen_view.moc"
