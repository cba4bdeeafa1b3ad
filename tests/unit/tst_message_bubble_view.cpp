/*
 * Loads the QML message bubble and media gallery pages into a QQuickView, driven by prepared state
 * objects, and checks the named items, emitted signals and grabbed pixels. initTestCase starts the
 * local test server, then builds AppServer and ApiClient on it and installs the radio, before any
 * test runs. Each test then builds a MessageBubbleState through makeBubble, or builds a
 * MediaGalleryState. It loads the page with that state as a property and finds items by
 * objectName. Most tests attach QmlWarnings to the view's engine and fail if it caught anything.
 * The server, network manager, API client, preferences and radio handler are members shared by
 * every test.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "app/app_context.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "fake_video_player.h"
#include "memory_preferences.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/bubble/message_bubble.h"
#include "widgets/bubble/message_previews.h"
#include "widgets/gallery_video.h"
#include "widgets/media_gallery.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

// The page gets this as its listWidth property and show() also uses it as the window width, so the
// bubble lays out in a window exactly as wide as the list it is told about.
constexpr int listWidth = 540;

// The sender "u2" is someone other than the user. The creation time is built from a local
// QDateTime at 09:05, so the meta line reads "09:05" in the tests that compare it.
ChatMessage message(const QString &type, const QString &body = {})
{
    ChatMessage m;
    m.id = QStringLiteral("m1");
    m.senderId = QStringLiteral("u2");
    m.senderName = QStringLiteral("Bert");
    m.type = type;
    m.body = body;
    m.createdAt =
        UtcTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 3, 13), QTime(9, 5)).toMSecsSinceEpoch());
    return m;
}

QString textOf(QQuickItem *item)
{
    // A missing item gives "<missing>" instead of a null dereference, so a failed lookup shows up
    // as a text mismatch in QCOMPARE.
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Where a text item shows the link `href`, scanning its first line.
std::optional<QPointF> linkPosition(QQuickItem *text, const QString &href)
{
    // This assumes the first text line covers y = 10.
    const qreal y = 10;
    // The scan steps 2 px at a time, so a link narrower than that can be missed. It returns the
    // first hit, in scene coordinates, so the caller can click the view there.
    for (qreal x = 1; x < text->width(); x += 2) {
        QString found;
        // This calls the QML Text's linkAt(x, y) by name. It returns the href under that point, or
        // an empty string.
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, found), Q_ARG(qreal, x),
                                  Q_ARG(qreal, y));
        if (found == href)
            return text->mapToScene(QPointF(x, y));
    }
    return std::nullopt;
}

} // namespace

// The bubble and gallery views on prepared states: what they show and what a click or a drag does.
class TestMessageBubbleView : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: baseUrl is only valid after start(), and ApiClient keeps a reference to
    // the AppServer. Because m_appServer is declared before m_api, it is destroyed after it.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // The gallery's radio button reads the radio through the app-wide container.
        installRadio(*m_api, m_radioHandler, &m_preferences, m_server.baseUrl());
    }

    // Steps are horizontal offsets from the press point, each one a separate move. A drag to 59 px
    // gives no reply and 60 px gives one. Going to 70 and back to 40 still replies, so reaching
    // the threshold once is enough. A deleted message does not move at all.
    void swipeToReply_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("reply");
        QTest::newRow("59 px") << QList<int>{30, 59} << false << false;
        QTest::newRow("60 px") << QList<int>{30, 60} << false << true;
        QTest::newRow("right 70, left 30") << QList<int>{30, 70, 40} << false << true;
        QTest::newRow("deleted") << QList<int>{30, 70} << true << false;
    }
    void swipeToReply()
    {
        QFETCH(QList<int>, steps);
        QFETCH(bool, deleted);
        QFETCH(bool, reply);
        ChatMessage m = message(QStringLiteral("text"), QStringLiteral("hallo"));
        if (deleted)
            m.deletedState = QStringLiteral("user_deleted");
        // Designated initializers leave every other Inputs field at its default.
        auto bubble = makeBubble({.message = m});
        QSignalSpy replies(bubble.get(), &MessageBubbleState::replyRequested);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, bubble.get()));
        QQuickItem *item = findItem(view, QStringLiteral("bubble"));
        // The drag starts at the bubble's centre. restX is its resting left edge in scene
        // coordinates, the reference both for "moved" and for "came back".
        const QPoint start = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        const qreal restX = item->mapToScene(QPointF(0, 0)).x();
        QTest::mousePress(&view, Qt::LeftButton, {}, start);
        // Each step is a separate move event, so the drag handling sees the intermediate
        // positions, not a jump.
        for (const int step : steps)
            QTest::mouseMove(&view, start + QPoint(step, 0));
        if (deleted)
            QCOMPARE(item->mapToScene(QPointF(0, 0)).x(), restX);
        else
            QVERIFY(item->mapToScene(QPointF(0, 0)).x() > restX);
        // The release happens where the last move ended; the reply signal is checked right after
        // it.
        QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(steps.last(), 0));
        QCOMPARE(replies.size(), reply ? 1 : 0);
        // Returning to rest need not be immediate, so the position is polled until it matches.
        QTRY_COMPARE(item->mapToScene(QPointF(0, 0)).x(), restX);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // Five grouped images give four tiles, and the fifth shows as "+1" (5 − 4) on an overflow
    // label.
    void fiveImagesShowFourTilesWithPlusOne()
    {
        QList<ChatMessage> run;
        for (int i = 0; i < 5; ++i) {
            // A picture the double serves: a failing address would warn whenever its answer came.
            ChatMessage photo = message(QStringLiteral("image"));
            photo.id = QStringLiteral("p%1").arg(i);
            photo.mediaUrl = picture();
            run.append(photo);
        }
        // The first message stands for the group, and imageGroup carries all five.
        auto bubble = makeBubble({.message = run.first(), .imageGroup = run});
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, bubble.get()));
        QCOMPARE(findItems(view.contentItem(), QStringLiteral("gridTile")).size(), 4);
        // Several overflow labels can exist. Only the visible ones are collected, so exactly one
        // "+1" must be shown.
        const QList<QQuickItem *> overflow = findItems(view.contentItem(), QStringLiteral("gridOverflow"));
        QStringList shown;
        for (QQuickItem *label : overflow) {
            if (label->isVisible())
                shown.append(textOf(label));
        }
        QCOMPARE(shown, QStringList{QStringLiteral("+1")});
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void picturesTakeTheBubblesCorners_data()
    {
        QTest::addColumn<bool>("isMe");
        QTest::newRow("others'") << false;
        QTest::newRow("own") << true;
    }
    // A solid green 400×400 file is used, so any pixel inside the picture is plainly green and any
    // pixel clipped by a rounded corner is not.
    void picturesTakeTheBubblesCorners()
    {
        QFETCH(bool, isMe);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("green.png"));
        QImage green(400, 400, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(path));
        ChatMessage photo = message(QStringLiteral("image"));
        // Uploaded, and at hand as a file.
        photo.mediaUrl = picture();
        photo.localPath = path;
        // Giving the size up front lets the bubble size the picture before the file is decoded.
        photo.mediaWidth = 400;
        photo.mediaHeight = 400;
        auto bubble = makeBubble({.message = photo, .isMe = isMe});
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, bubble.get()));
        // The software renderer (the offscreen platform's) draws no layer effects.
        QVERIFY2(view.rendererInterface()->graphicsApi() != QSGRendererInterface::Software,
                 "needs an OpenGL renderer: run in an X display");
        // Status 1 is QML Image.Ready. The corner checks are meaningless until the picture has
        // loaded.
        QTRY_COMPARE(findItem(view, QStringLiteral("tileImage"))->property("status").toInt(), 1);
        QQuickItem *picture = findItem(view, QStringLiteral("bubbleImage"));
        // The picture's rectangle in scene coordinates; every isGreen offset is measured from it.
        const QRectF box(picture->mapToScene({0, 0}), picture->size());
        // A negative dx or dy counts from the right or bottom edge: for example, dx = −3 samples
        // at box.right() − 3. Coordinates are scaled by devicePixelRatio because grabWindow
        // returns physical pixels. The colour bounds allow for blending.
        const auto isGreen = [&view, &box](qreal dx, qreal dy) {
            const QImage shot = view.grabWindow();
            const qreal ratio = view.devicePixelRatio();
            const QPointF at((dx < 0 ? box.right() + dx : box.left() + dx) * ratio,
                             (dy < 0 ? box.bottom() + dy : box.top() + dy) * ratio);
            const QColor seen = shot.pixelColor(at.toPoint());
            return seen.green() > 150 && seen.red() < 80 && seen.blue() < 80;
        };
        // Polling the centre first makes sure the picture has been drawn before any corner is
        // tested.
        QTRY_VERIFY(isGreen(box.width() / 2, box.height() / 2));
        // Round by 16 at three corners: two pixels in along both edges lies outside the arc.
        QVERIFY(!isGreen(2, 2));
        QVERIFY(!isGreen(-3, 2));
        // The sender's bottom corner is round by 4 only.
        QCOMPARE(isGreen(isMe ? -3 : 2, -3), true);
        QCOMPARE(isGreen(isMe ? 2 : -3, -3), false);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // Bodies use the @[name|id] markup. The tapped column holds the expected mentionTapped
    // arguments joined by "|". Without an id, both the href and the id fall back to the name. In a
    // direct chat the link exists, but tapping it emits nothing.
    void mentionTaps_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("groupChat");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QStringList>("tapped");
        QTest::newRow("with id") << QStringLiteral("@[Anna|u1] hallo") << true
                                 << QStringLiteral("lumtra://u1") << QStringList{QStringLiteral("Anna|u1")};
        QTest::newRow("without id") << QStringLiteral("@[Anna] hallo") << true
                                    << QStringLiteral("lumtra://Anna")
                                    << QStringList{QStringLiteral("Anna|Anna")};
        QTest::newRow("direct chat") << QStringLiteral("@[Anna|u1] hallo") << false
                                     << QStringLiteral("lumtra://u1") << QStringList{};
    }
    void mentionTaps()
    {
        QFETCH(QString, body);
        QFETCH(bool, groupChat);
        QFETCH(QString, href);
        QFETCH(QStringList, tapped);
        // mentionsTappable follows the chat type here, so the "direct chat" row turns both off
        // together.
        auto bubble = makeBubble({.message = message(QStringLiteral("text"), body),
                                  .chatType = groupChat ? QStringLiteral("group") : QStringLiteral("direct"),
                                  .mentionsTappable = groupChat});
        QStringList taps;
        // Recording name|id in one string lets a single QCOMPARE check both arguments and the
        // number of taps.
        connect(bubble.get(), &MessageBubbleState::mentionTapped, this,
                [&](const QString &name, const QString &id) { taps.append(name + QLatin1Char('|') + id); });
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, bubble.get()));
        QQuickItem *text = findItem(view, QStringLiteral("bodyText"));
        QVERIFY(text);
        // linkPosition scans up to the item's width, so a zero width would find nothing. The test
        // waits for layout first.
        QTRY_VERIFY(text->width() > 0);
        const std::optional<QPointF> at = linkPosition(text, href);
        QVERIFY(at);
        QTest::mouseClick(&view, Qt::LeftButton, {}, at->toPoint());
        QCOMPARE(taps, tapped);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // The loop runs once for a pending message and once for a sent one. Both share the same edited
    // time, reactions and own reaction.
    void metaLineAndChips()
    {
        ChatMessage m = message(QStringLiteral("text"), QStringLiteral("hallo"));
        m.editedAt = m.createdAt;
        m.reactions.set(QStringLiteral("👍"), 2);
        m.reactions.set(QStringLiteral("🔥"), 1);
        m.myReaction = QStringLiteral("👍");
        for (const bool pending : {true, false}) {
            auto bubble = makeBubble({.message = m, .isMe = true, .isPending = pending});
            QSignalSpy reactionTaps(bubble.get(), &MessageBubbleState::reactionTapped);
            QQuickView view;
            QmlWarnings warnings(*view.engine());
            QVERIFY(show(view, bubble.get()));
            // The edited mark and the time are separate items. Their texts joined must read
            // exactly "bearbeitet • 09:05".
            QCOMPARE(textOf(findItem(view, QStringLiteral("editedMark"))) +
                         textOf(findItem(view, QStringLiteral("metaTime"))),
                     QStringLiteral("bearbeitet • 09:05"));
            // Exactly one of the two status marks exists, depending on isPending.
            QVERIFY(findItem(view, pending ? QStringLiteral("pendingMark") : QStringLiteral("sentMark")));
            QVERIFY(!findItem(view, pending ? QStringLiteral("sentMark") : QStringLiteral("pendingMark")));
            // There are two reactions, so there must be two chips. In this case the first is 👍 and
            // the last is 🔥, the order in which they were set.
            const QList<QQuickItem *> labels = findItems(view.contentItem(), QStringLiteral("reactionLabel"));
            QCOMPARE(labels.size(), 2);
            QCOMPARE(textOf(labels.first()), QStringLiteral("👍\u2009"
                                                            "2"));
            // Clicking the 🔥 chip must report 🔥, not the user's own 👍.
            clickItem(view, labels.last());
            QCOMPARE(reactionTaps.size(), 1);
            QCOMPARE(reactionTaps.first().first().toString(), QStringLiteral("🔥"));
            QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        }
    }

    // "user_gone" keeps the body, shown in goneBody, and adds a note to the time. The two removal
    // states show a notice instead, with no body and no time suffix.
    void deletedStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("time");
        QTest::newRow("user_gone") << QStringLiteral("user_gone") << QString() << QStringLiteral("**alt**")
                                   << QStringLiteral("09:05 • (Konto gelöscht)");
        QTest::newRow("user_deleted")
            << QStringLiteral("user_deleted") << QStringLiteral("Nachricht gelöscht") << QString()
            << QStringLiteral("09:05");
        QTest::newRow("moderation") << QStringLiteral("moderation_removed")
                                    << QStringLiteral("Durch Moderation entfernt") << QString()
                                    << QStringLiteral("09:05");
    }
    void deletedStates()
    {
        QFETCH(QString, state);
        QFETCH(QString, notice);
        QFETCH(QString, body);
        QFETCH(QString, time);
        ChatMessage m = message(QStringLiteral("text"), QStringLiteral("**alt**"));
        m.deletedState = state;
        // It is a group chat, so the sender name would normally be shown; this lets the senderName
        // check see it hidden.
        auto bubble = makeBubble({.message = m, .chatType = QStringLiteral("group")});
        QSignalSpy presses(bubble.get(), &MessageBubbleState::longPressed);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, bubble.get()));
        QCOMPARE(textOf(findItem(view, QStringLiteral("metaTime"))), time);
        QCOMPARE(findItem(view, QStringLiteral("goneBody"))->isVisible(), !body.isEmpty());
        if (!body.isEmpty())
            QCOMPARE(textOf(findItem(view, QStringLiteral("goneBody"))), body);
        QCOMPARE(findItem(view, QStringLiteral("deletedNotice"))->isVisible(), !notice.isEmpty());
        // The sender name shows only when there is no deletion notice.
        QCOMPARE(findItem(view, QStringLiteral("senderName"))->isVisible(), notice.isEmpty());
        QQuickItem *item = findItem(view, QStringLiteral("bubble"));
        // A right click on a deleted bubble must not emit longPressed, in all three states.
        QTest::mouseClick(&view, Qt::RightButton, {}, item->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(presses.size(), 0);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // One message per content type, each in its own view; this test attaches no QmlWarnings.
    void contentShapes()
    {
        ChatMessage image = message(QStringLiteral("image"), QStringLiteral("Am Strand"));
        image.mediaUrl = picture();
        ChatMessage video = message(QStringLiteral("video"), QStringLiteral("Konzert"));
        video.mediaUrl = QStringLiteral("http://127.0.0.1:9/v.mp4");
        ChatMessage voice = message(QStringLiteral("voice"), QStringLiteral("[0.5]"));
        voice.localPath = QStringLiteral("/tmp/upload.m4a");
        const ChatMessage card = message(QStringLiteral("ride_request_card"), QStringLiteral("kein JSON"));

        {
            auto bubble = makeBubble({.message = image});
            QQuickView view;
            QVERIFY(show(view, bubble.get()));
            QQuickItem *picture = findItem(view, QStringLiteral("bubbleImage"));
            // The image has no media size, so the picture comes out square.
            QCOMPARE(picture->width(), picture->height());
            QQuickItem *caption = findItem(view, QStringLiteral("bodyText"));
            // The caption starts at least 6 px below the picture's bottom edge.
            QVERIFY(caption->mapToScene({0, 0}).y() >= picture->mapToScene({0, picture->height()}).y() + 6);
        }
        {
            auto bubble = makeBubble({.message = video});
            QQuickView view;
            QVERIFY(show(view, bubble.get()));
            QCOMPARE(textOf(findItem(view, QStringLiteral("mediaRowLabel"))), QStringLiteral("Video"));
            // A video shows only the "Video" row label; its body "Konzert" is not shown as text.
            QVERIFY(!findItem(view, QStringLiteral("bodyText")));
        }
        {
            auto bubble = makeBubble({.message = voice});
            QQuickView view;
            QVERIFY(show(view, bubble.get()));
            // A voice message with only a local path shows the label "Audio…".
            QCOMPARE(textOf(findItem(view, QStringLiteral("mediaRowLabel"))), QStringLiteral("Audio…"));
        }
        {
            auto bubble = makeBubble({.message = card});
            QQuickView view;
            QVERIFY(show(view, bubble.get()));
            // A card whose body is not JSON gets no request card and falls back to plain body
            // text.
            QVERIFY(!findItem(view, QStringLiteral("requestCard")));
            QCOMPARE(textOf(findItem(view, QStringLiteral("bodyText"))).contains(QStringLiteral("kein JSON")),
                     true);
        }
    }

    // A direct chat hides the call button, so its glyph and colour are unused there. A group shows
    // the phone glyph in the text colour, and during a call the equalizer glyph in the success
    // colour.
    void galleryTopBar_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("call");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QColor>("color");
        QTest::newRow("direct") << false << false << QString() << QColor();
        QTest::newRow("group") << true << false << AppIcons::phone() << AppTheme::text();
        QTest::newRow("group in a call") << true << true << AppIcons::equalizer() << AppTheme::success();
    }
    void galleryTopBar()
    {
        QFETCH(bool, group);
        QFETCH(bool, call);
        MediaItem blank{.mediaUrl = picture(), .type = QStringLiteral("image")};
        auto gallery =
            std::make_unique<MediaGalleryState>(MediaGalleryState::Inputs{.items = {blank},
                                                                          .chatTitle = QStringLiteral("Punx"),
                                                                          .isGroupChat = group,
                                                                          .callActive = call},
                                                nullptr);
        QSignalSpy calls(gallery.get(), &MediaGalleryState::voiceCallRequested);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(showView(view, QStringLiteral("widgets/MediaGalleryPage.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(gallery.get())}}, {900, 600}));
        QCOMPARE(textOf(findItem(view, QStringLiteral("gallerySender"))), QStringLiteral("Punx"));
        QQuickItem *callButton = findItem(view, QStringLiteral("galleryCall"));
        QCOMPARE(callButton->isVisible(), group);
        if (group) {
            QQuickItem *icon = findItem(view, QStringLiteral("callIcon"));
            // QTEST compares against the named data column of the current row.
            QTEST(icon->property("glyph").toString(), "glyph");
            QTEST(icon->property("iconColor").value<QColor>(), "color");
            clickItem(view, callButton);
            QCOMPARE(calls.size(), 1);
        }
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // FakeVideoPlayer records each player it creates in `made`. This lets the test start the clip
    // and then see whether leaving the page stopped it.
    void galleryPausesAVideoSwipedAway()
    {
        FakeVideoPlayer videos;
        MediaItem clip{.mediaUrl = QStringLiteral("http://127.0.0.1:9/v.mp4"),
                       .type = QStringLiteral("video")};
        MediaItem photo{.mediaUrl = picture(), .type = QStringLiteral("image")};
        auto gallery =
            std::make_unique<MediaGalleryState>(MediaGalleryState::Inputs{.items = {clip, photo}}, &videos);
        QQuickView view;
        QVERIFY(showView(view, QStringLiteral("widgets/MediaGalleryPage.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(gallery.get())}}, {900, 600}));
        // Only the video item gets a player, so exactly one must be made.
        QTRY_COMPARE(videos.made.size(), 1);
        // The play button becomes enabled only later, so clicking before that would do nothing.
        QTRY_VERIFY(findItem(view, QStringLiteral("videoPlay"))->isEnabled());
        clickItem(view, findItem(view, QStringLiteral("videoPlay")));
        QVERIFY(videos.made.first()->playing);
        view.requestActivate();
        // On this page Key_Left takes the gallery from index 0 to index 1; the key events need the
        // active window.
        QTest::keyClick(&view, Qt::Key_Left);
        QTRY_COMPARE(gallery->currentIndex(), 1);
        // The first entry may be null once its player is gone, so a destroyed player passes as
        // well as a paused one.
        QVERIFY(!videos.made.first() || !videos.made.first()->playing);
    }

    void aZoomedPictureMovesWithADrag_data()
    {
        QTest::addColumn<bool>("gallery");
        QTest::newRow("full-screen viewer") << false;
        QTest::newRow("gallery") << true;
    }
    // The 1600×900 picture is wider than the 900×600 view. The state holds it twice, so the
    // gallery has a second page to move to.
    void aZoomedPictureMovesWithADrag()
    {
        QFETCH(bool, gallery);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wide.png"));
        QImage picture(1600, 900, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        const MediaItem item{.localPath = path, .type = QStringLiteral("image")};
        auto state =
            std::make_unique<MediaGalleryState>(MediaGalleryState::Inputs{.items = {item, item}}, nullptr);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        if (gallery) {
            QVERIFY(showView(view, QStringLiteral("widgets/MediaGalleryPage.qml"),
                             {{QStringLiteral("state"), QVariant::fromValue(state.get())}}, {900, 600}));
        } else {
            QVERIFY(showView(view, QStringLiteral("widgets/FullscreenImageViewerPage.qml"),
                             {{QStringLiteral("imageUrl"), QUrl::fromLocalFile(path).toString()}},
                             {900, 600}));
        }
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The gallery may hold several zoomImage items. The one shown is the visible item whose
        // centre lies inside the 900-px-wide window.
        const auto shown = [&view]() -> QQuickItem * {
            for (QQuickItem *image : findItems(view.contentItem(), QStringLiteral("zoomImage"))) {
                const QPointF centre = image->mapToScene({image->width() / 2, image->height() / 2});
                if (image->isVisible() && centre.x() > 0 && centre.x() < 900)
                    return image;
            }
            return nullptr;
        };
        // Status 1 is QML Image.Ready. Both the item lookup and the load are polled.
        QTRY_VERIFY(shown() && shown()->property("status").toInt() == 1);
        QQuickItem *image = shown();
        // Decoded at the size shown, and fitting the view.
        QCOMPARE(image->width(), 900.0 * view.devicePixelRatio());
        const qreal fit = image->scale();
        QCOMPARE(image->width() * fit, 900.0);

        // Each notch is one wheel event of ±120 angle units, the usual size of one wheel step. The
        // sign of steps picks the direction.
        const auto wheel = [&view](QPointF at, int steps) {
            for (int step = 0; step < std::abs(steps); ++step) {
                QWheelEvent event(at, view.mapToGlobal(at.toPoint()), QPoint(),
                                  QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(&view, &event);
            }
        };
        // Ten intermediate moves make the drag look continuous, so the drag handling does not see
        // a single jump.
        const auto drag = [&view](QPointF from, QPointF to) {
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from.toPoint());
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(&view, (from + (to - from) * step / 10.0).toPoint());
            QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to.toPoint());
        };

        // The wheel zooms about the pointer: the picture's point under it stays there.
        const QPointF pointer(600, 300);
        // This is the picture-local point under the pointer before zooming; after four notches it
        // must map back to within 1 px of the pointer.
        const QPointF under = image->mapFromScene(pointer);
        wheel(pointer, 4);
        QVERIFY(image->scale() > fit * 1.5);
        QVERIFY((image->mapToScene(under) - pointer).manhattanLength() < 1);

        // A drag moves the zoomed picture, and the gallery stays on its page.
        const QPointF before = image->position();
        drag({450, 300}, {350, 250});
        // A drag of (−100, −50) must move the zoomed picture by exactly that much, without
        // changing the page.
        QTRY_COMPARE(image->position(), before + QPointF(-100, -50));
        QCOMPARE(state->currentIndex(), 0);

        if (gallery) {
            // Back at the fitting scale a drag pages; a tap still toggles the overlay.
            wheel(pointer, -12);
            QVERIFY(image->scale() <= fit);
            // The tap is compared with the overlay's state before it, so it works whichever way
            // the overlay started.
            const bool overlay = state->overlayVisible();
            clickItem(view, image);
            QTRY_COMPARE(state->overlayVisible(), !overlay);
            // At the fitting scale, a 500 px rightward drag moves to page 1 instead of panning.
            drag({300, 300}, {800, 300});
            QTRY_COMPARE(state->currentIndex(), 1);
        }
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // Escape must request closing on both pages. Key events only arrive once the window is active,
    // hence the waits.
    void escapeCloses()
    {
        auto gallery = std::make_unique<MediaGalleryState>(
            MediaGalleryState::Inputs{.items = {{.mediaUrl = picture(), .type = QStringLiteral("image")}}},
            nullptr);
        QSignalSpy closes(gallery.get(), &MediaGalleryState::closeRequested);
        QQuickView galleryView;
        QVERIFY(showView(galleryView, QStringLiteral("widgets/MediaGalleryPage.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(gallery.get())}}, {900, 600}));
        galleryView.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&galleryView));
        QTest::keyClick(&galleryView, Qt::Key_Escape);
        QCOMPARE(closes.size(), 1);

        QQuickView viewer;
        QVERIFY(showView(viewer, QStringLiteral("widgets/FullscreenImageViewerPage.qml"),
                         {{QStringLiteral("imageUrl"), picture()}}, {900, 600}));
        // The viewer is a plain QML root object, so its signal is spied by its SIGNAL() signature.
        QSignalSpy viewerCloses(viewer.rootObject(), SIGNAL(closeRequested()));
        viewer.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QTest::keyClick(&viewer, Qt::Key_Escape);
        QCOMPARE(viewerCloses.size(), 1);
    }

private:
    // A picture the double serves.
    QString picture() const { return m_server.baseUrl() + QStringLiteral("/media/files/a.png"); }

    // Every bubble uses the MessagePreviews singleton and the same chat server host.
    std::unique_ptr<MessageBubbleState> makeBubble(MessageBubbleState::Inputs inputs)
    {
        return std::make_unique<MessageBubbleState>(
            std::move(inputs),
            MessageBubbleState::Dependencies{.previews = &MessagePreviews::instance(),
                                             .chatServerHost = QStringLiteral("chat.example")});
    }

    // Returns false if the page fails to load. Otherwise it waits until the window is exposed, so
    // item geometry is settled before the test reads it.
    bool show(QQuickView &view, MessageBubbleState *bubble)
    {
        if (!showView(view, QStringLiteral("widgets/bubble/MessageBubble.qml"),
                      {{QStringLiteral("state"), QVariant::fromValue(bubble)},
                       {QStringLiteral("listWidth"), listWidth}},
                      {listWidth, 400}))
            return false;
        return QTest::qWaitForWindowExposed(&view);
    }

    // Started in initTestCase and kept for the whole run. picture() and the AppServer depend on
    // its baseUrl.
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_preferences;
    // The handler gets a fake stream player, so the radio wired up in initTestCase produces no
    // real audio.
    RadioAudioHandler m_radioHandler{std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua"))};
};

QTEST_MAIN(TestMessageBubbleView)
#include "tst_message_bubble_view.moc"
