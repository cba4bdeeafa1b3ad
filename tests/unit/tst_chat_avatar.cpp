/*
 * Tests the chat avatar: the initials function, the content object that maps an address, a name
 * and a chat type to an image source, initials and a fallback icon, and QML views that load
 * pictures from a local test server. Each test gets a fresh cache in a new temporary folder; show
 * registers an avatar image provider over that cache on each view's engine. Loads are checked by
 * the picture's status, by pixels grabbed from the window, by the server's request counts and by
 * captured log lines.
 */
#include "app/app_context.h"
#include "build_settings.h"
#include "log_capture.h"
#include "qml_test_setup.h"
#include "services/media/avatar_image_cache.h"
#include "services/media/avatar_image_provider.h"
#include "test_server.h"
#include "theme/app_icons.h"
#include "utils/initials.h"
#include "utils/server_address.h"
#include "widgets/chat_avatar.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An avatar that the test shows and takes away; its inputs come from the root.
const QByteArray avatarView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    property var url
    property string name: "Anna Berg"
    property string type: "direct"
    property bool ring: false
    property bool shown: true

    Loader {
        active: root.shown
        sourceComponent: ChatAvatar {
            objectName: "avatar"
            avatarUrl: root.url
            name: root.name
            chatType: root.type
            radius: 20
            showRing: root.ring
        }
    }
}
)";

} // namespace

// The avatar: its initials and icons, the address it loads, and how it shows a picture, a
// missing one and one that fails.
class TestChatAvatar : public QObject
{
    Q_OBJECT

private slots:
    // The server starts once per run; init resets it before each test.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    // A new folder and cache for each test, so nothing a cache holds from one test affects the
    // next test's request counts.
    void init()
    {
        m_server.reset();
        m_cacheFolder = std::make_unique<QTemporaryDir>();
        m_cache = std::make_unique<AvatarImageCache>(
            AppContext::network(), AvatarImageCache::Settings{.folder = m_cacheFolder->path()});
    }

    // The cache goes before the folder it was given.
    void cleanup()
    {
        m_cache.reset();
        m_cacheFolder.reset();
    }

    // Words split on any whitespace; the first letters of the first and last words are
    // upper-cased, emoji, flags and accented letters are kept whole, and blank or empty names give
    // no initials.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");

        QTest::newRow("one word") << "berg"
                                  << "B";
        QTest::newRow("first and last of three, blanks around") << "  anna   maria berg "
                                                                << "AB";
        QTest::newRow("tabs and line breaks split too") << "anna\t\nberg"
                                                        << "AB";
        QTest::newRow("upper-cased beyond Latin")
            << QString::fromUtf8("ölaf ändersson") << QString::fromUtf8("ÖÄ");
        QTest::newRow("an emoji stays whole") << QString::fromUtf8("😀 Fan Club") << QString::fromUtf8("😀C");
        QTest::newRow("a flag stays whole") << QString::fromUtf8("🇩🇪 Punks") << QString::fromUtf8("🇩🇪P");
        QTest::newRow("an accent stays on its letter")
            << QString::fromUtf8("e\u0301mile zola") << QString::fromUtf8("E\u0301Z");
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void initials()
    {
        QFETCH(QString, name);
        QTEST(initialsOf(name), "initials");
    }

    // Blank names fall back to an icon chosen by chat type, with the person icon for an absent,
    // null or direct type. A blank or null address gives no source. An absolute address is trimmed
    // and percent-encoded whole after the provider prefix, and a site path is joined to the
    // built-in station website address with a slash.
    void content_data()
    {
        QTest::addColumn<QVariant>("avatarUrl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("chatType");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("icon");

        const QString person = AppIcons::account();
        QTest::newRow("blank group name: group icon")
            << QVariant() << " " << QVariant(QStringLiteral("group")) << ""
            << "" << AppIcons::accountMultiple();
        QTest::newRow("blank event name: calendar")
            << QVariant() << "" << QVariant(QStringLiteral("event")) << ""
            << "" << AppIcons::calendar();
        QTest::newRow("no type: person") << QVariant() << "" << QVariant() << ""
                                         << "" << person;
        QTest::newRow("null type: person") << QVariant() << "" << QVariant::fromValue(nullptr) << ""
                                           << "" << person;
        QTest::newRow("direct: person") << QVariant() << "" << QVariant(QStringLiteral("direct")) << ""
                                        << "" << person;
        QTest::newRow("blank address: no picture")
            << QVariant(QStringLiteral("   ")) << "Anna" << QVariant() << ""
            << "A" << person;
        QTest::newRow("null address: no picture")
            << QVariant::fromValue(nullptr) << "Anna" << QVariant() << ""
            << "A" << person;
        QTest::newRow("absolute address through the avatar provider")
            << QVariant(QStringLiteral(" HTTPS://cdn.example/a b.png?x=1&y=2 ")) << "Anna" << QVariant()
            << "image://avatars/HTTPS%3A%2F%2Fcdn.example%2Fa%20b.png%3Fx%3D1%26y%3D2"
            << "A" << person;
        QTest::newRow("site path on the station web site")
            << QVariant(QStringLiteral("uploads/a.png")) << "Anna" << QVariant()
            << "image://avatars/" + QString::fromLatin1(QUrl::toPercentEncoding(
                                        builtInServerAddress(BuildSettings::stationWebsiteUrl) +
                                        QStringLiteral("/uploads/a.png")))
            << "A" << person;
    }

    void content()
    {
        QFETCH(QVariant, avatarUrl);
        QFETCH(QString, name);
        QFETCH(QVariant, chatType);

        ChatAvatarContent content;
        content.setAvatarUrl(avatarUrl);
        content.setName(name);
        content.setChatType(chatType);
        QTEST(content.source().toString(QUrl::FullyEncoded), "source");
        QTEST(content.initials(), "initials");
        QTEST(content.fallbackIcon(), "icon");
    }

    // The ring makes the avatar 44 instead of 40 while the circle stays 40, so the circle sits (44
    // - 40) / 2 = 2 in from each edge, and 0 without the ring.
    void viewRingKeepsThePictureSize_data()
    {
        QTest::addColumn<bool>("ring");
        QTest::addColumn<qreal>("outer");
        QTest::newRow("with ring") << true << 44.0;
        QTest::newRow("without ring") << false << 40.0;
    }

    void viewRingKeepsThePictureSize()
    {
        QFETCH(bool, ring);
        QFETCH(qreal, outer);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, {{QStringLiteral("ring"), ring}}));
        QQuickItem *avatar = findItem(view, QStringLiteral("avatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->width(), outer);
        QCOMPARE(avatar->height(), outer);
        QQuickItem *circle = findItem(view, QStringLiteral("avatarCircle"));
        QCOMPARE(circle->width(), 40.0);
        QCOMPARE(circle->mapToItem(avatar, QPointF(0, 0)), QPointF((outer - 40) / 2, (outer - 40) / 2));
        QCOMPARE(findItem(view, QStringLiteral("avatarRing"))->isVisible(), ring);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void viewWithoutAddressLoadsNothing_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("blanks") << QVariant(QStringLiteral("   "));
    }

    void viewWithoutAddressLoadsNothing()
    {
        QFETCH(QVariant, url);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        // An invalid variant is left out of the properties entirely, so the root's url keeps its
        // unset default.
        QVariantMap properties;
        if (url.isValid())
            properties.insert(QStringLiteral("url"), url);
        QVERIFY(show(view, properties));
        QQuickItem *initials = findItem(view, QStringLiteral("avatarInitials"));
        QVERIFY(initials->isVisible());
        QCOMPARE(initials->property("text").toString(), QStringLiteral("AB"));
        QCOMPARE(findItem(view, QStringLiteral("avatarPicture"))->property("status").toInt(), statusNull);
        // With no address, not one request may reach the server.
        QCOMPARE(m_server.requests().size(), 0);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void viewShowsThePicture()
    {
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        const QString url = m_server.baseUrl() + QStringLiteral("/site/uploads/avatars/bernd.png");
        QVERIFY(show(view, {{QStringLiteral("url"), url}}));
        QQuickItem *picture = findItem(view, QStringLiteral("avatarPicture"));
        // The initials stand in while it loads.
        QVERIFY(findItem(view, QStringLiteral("avatarInitials"))->isVisible());
        QTRY_COMPARE(picture->property("status").toInt(), statusReady);
        QVERIFY(!findItem(view, QStringLiteral("avatarInitials"))->isVisible());
        // The picture fills the circle: red in the middle, nothing in the corner.
        const QImage shot = view.grabWindow();
        // The point (20, 20) is the centre of the 40 px circle, while (1, 1) lies outside the
        // circle and shows the black window colour set in show.
        const QPointF middle = picture->mapToScene(QPointF(20, 20));
        QCOMPARE(QColor(shot.pixel(middle.toPoint())).red() > 200, true);
        QCOMPARE(QColor(shot.pixel(picture->mapToScene(QPointF(1, 1)).toPoint())).red() < 50, true);
        QCOMPARE(m_server.requests(QStringLiteral("/site/uploads/avatars/bernd.png")).size(), 1);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void viewFailedPictureIsTriedOncePerAvatar()
    {
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        const QString path = QStringLiteral("/site/uploads/avatars/gone.txt");
        const QString url = m_server.baseUrl() + path;
        LogCapture capture;
        QVERIFY(
            show(view, {{QStringLiteral("url"), url}, {QStringLiteral("type"), QStringLiteral("group")}}));

        // Exactly one tagged error line, which names the chat type, the name and the address
        // twice.
        QTRY_COMPARE(capture.linesWithTag(QStringLiteral("[IMGDBG]")).size(), 1);
        QCOMPARE(capture.linesWithTag(QStringLiteral("[IMGDBG]")).first(),
                 QStringLiteral("[IMGDBG][avatar][error] chatType=group name=\"Anna Berg\" url=%1 "
                                "error=Avatar nicht ladbar: %1")
                     .arg(url));
        QCOMPARE(findItem(view, QStringLiteral("avatarPicture"))->property("status").toInt(), statusError);
        QVERIFY(findItem(view, QStringLiteral("avatarInitials"))->isVisible());

        // Other inputs change and the view redraws: the dead address is not asked again. A
        // picture loaded after that shows the server has seen everything sent before it.
        QQuickItem *root = view.rootObject();
        root->setProperty("name", QStringLiteral("Bernd"));
        view.update();
        QTRY_COMPARE(findItem(view, QStringLiteral("avatarInitials"))->property("text").toString(),
                     QStringLiteral("B"));
        QVERIFY(showsPicture(view, m_server.baseUrl() + QStringLiteral("/images/later.png")));
        QCOMPARE(m_server.requests(path).size(), 1);
        QCOMPARE(capture.linesWithTag(QStringLiteral("[IMGDBG]")).size(), 1);

        // A new avatar of the address tries once more.
        root->setProperty("shown", false);
        QTRY_VERIFY(!findItem(view, QStringLiteral("avatar")));
        root->setProperty("shown", true);
        QTRY_COMPARE(capture.linesWithTag(QStringLiteral("[IMGDBG]")).size(), 2);
        QCOMPARE(m_server.requests(path).size(), 2);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    static constexpr int statusNull = 0;
    static constexpr int statusReady = 2;
    static constexpr int statusError = 3;

    // Registers the provider on this view's engine, backed by the test's cache; the black window
    // colour makes the corner check meaningful.
    bool show(QQuickView &view, const QVariantMap &properties)
    {
        view.engine()->addImageProvider(QString::fromLatin1(AvatarImageProvider::providerId),
                                        new AvatarImageProvider(*m_cache));
        view.setColor(Qt::black);
        return showQml(view, avatarView, properties, {200, 200}) && QTest::qWaitForWindowExposed(&view);
    }

    // Shows a second avatar of `url` beside the first, until its picture is there.
    bool showsPicture(QQuickView &view, const QString &url)
    {
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Lumtra\nChatAvatar { name: \"X\"; radius: 10 }", QUrl());
        // The created avatar is deleted when this function returns, so it lives only until its
        // picture is ready or the wait gives up.
        std::unique_ptr<QObject> other(
            component.createWithInitialProperties({{QStringLiteral("avatarUrl"), url}}));
        auto *item = qobject_cast<QQuickItem *>(other.get());
        if (!item)
            return false;
        item->setParentItem(view.contentItem());
        // Looks for the picture item only among the avatar's grandchildren; if none is found, the
        // function returns false without waiting.
        QQuickItem *picture = nullptr;
        for (QQuickItem *child : item->childItems()) {
            for (QQuickItem *inner : child->childItems()) {
                if (inner->objectName() == QLatin1StringView("avatarPicture"))
                    picture = inner;
            }
        }
        return picture &&
               QTest::qWaitFor([picture] { return picture->property("status").toInt() == statusReady; });
    }

    TestServer m_server;
    std::unique_ptr<QTemporaryDir> m_cacheFolder;
    std::unique_ptr<AvatarImageCache> m_cache;
};

QTEST_MAIN(TestChatAvatar)
#include "tst_chat_avatar.moc"
