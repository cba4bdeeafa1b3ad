/*
 * Tests MediaGalleryState, the state behind a media gallery. It covers when the gallery asks for
 * more items, how it keeps the shown item when its list is replaced, the top bar texts and
 * overlay, and the GalleryVideoState pages it creates over a FakeVideoPlayer. LoadMoreDouble
 * stands in for the load-more function: each call is counted and then waits until the test calls
 * answer, so the test decides when a load ends and with which list.
 */
#include "fake_video_player.h"
#include "utils/signal_awaiter.h"
#include "widgets/gallery_video.h"
#include "widgets/media_gallery.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// n goes into both the URL and the sender name so rows can be told apart; every item shares one
// creation time, whose formatted text topBarTexts checks.
MediaItem item(int n, const QString &type = QStringLiteral("image"))
{
    return {.mediaUrl = QStringLiteral("https://media.example/%1").arg(n),
            .type = type,
            .senderName = QStringLiteral("Sender %1").arg(n),
            .createdAt =
                UtcTime::fromMSecsSinceEpoch(QDateTime(QDate(2025, 3, 7), QTime(21, 4)).toMSecsSinceEpoch())};
}

// Numbers run from first to first + count - 1, so items(3, 20) gives items 20, 21 and 22.
QList<MediaItem> items(int count, int first = 0)
{
    QList<MediaItem> list;
    for (int i = first; i < first + count; ++i)
        list.append(item(i));
    return list;
}

// A load-more the test answers by hand.
class LoadMoreDouble : public QObject
{
    Q_OBJECT
public:
    // The returned function refers to this double, so the double must outlive every call the
    // gallery makes.
    MediaGalleryState::LoadMore function()
    {
        return [this]() -> QCoro::Task<QList<MediaItem>> {
            // Counted when the call starts, before it waits, so a test sees the request before
            // answering it.
            ++asked;
            // Suspends until answer emits answered, then hands that list to the gallery.
            const QList<MediaItem> result = co_await awaitSignal(this, &LoadMoreDouble::answered);
            co_return result;
        };
    }
    void answer(const QList<MediaItem> &list) { emit answered(list); }

    int asked = 0;

signals:
    void answered(QList<MediaItem> list);
};

} // namespace

// The gallery's own list, its position, loading more, the top bar's texts and the video pages.
class TestMediaGallery : public QObject
{
    Q_OBJECT

private slots:
    void loadsMoreOnlyOnTheLastTwoItemsOnce()
    {
        LoadMoreDouble more;
        MediaGalleryState gallery({.items = items(10), .loadMore = more.function()}, nullptr);
        // Checks that the list model's change signals stay consistent throughout the test.
        QAbstractItemModelTester tester(gallery.items());
        gallery.start();
        QCOMPARE(more.asked, 0);
        // Item 8 is the second to last of 10, the first one that asks for more.
        gallery.showItem(8);
        QCOMPARE(more.asked, 1);
        // A load is still pending, so showing the last item does not ask again.
        gallery.showItem(9);
        QCOMPARE(more.asked, 1);
        QCOMPARE(gallery.currentIndex(), 9);
        more.answer({});
        QTRY_VERIFY(!gallery.loadingMore());
        QCOMPARE(gallery.items()->rowCount(), 10);
        // The earlier load has ended, so reaching the last two items asks again.
        gallery.showItem(8);
        QCOMPARE(more.asked, 2);
        // Answered, so no load is left waiting when the test ends.
        more.answer({});
        QTRY_VERIFY(!gallery.loadingMore());
    }

    void aLongerAnswerKeepsTheSamePhoto()
    {
        LoadMoreDouble more;
        // Opened on a grid: its own three pictures, the chat's list comes back.
        MediaGalleryState gallery(
            {.items = {item(4), item(5), item(6)}, .initialIndex = 1, .loadMore = more.function()}, nullptr);
        QSignalSpy replaced(&gallery, &MediaGalleryState::itemsReplaced);
        gallery.start();
        // With three items and index 1 the gallery already stands within the last two, so start
        // asks at once.
        QCOMPARE(more.asked, 1);
        more.answer(items(12));
        QTRY_COMPARE(gallery.items()->rowCount(), 12);
        // item(5) sits at row 5 of the longer list, so the index follows the same photo from 1 to
        // 5.
        QCOMPARE(gallery.currentIndex(), 5);
        QCOMPARE(gallery.senderTitle(), QStringLiteral("Sender 5"));
        QCOMPARE(replaced.size(), 1);
    }

    void aShorterAnswerWithoutTheItemClamps()
    {
        LoadMoreDouble more;
        MediaGalleryState gallery({.items = items(10), .initialIndex = 9, .loadMore = more.function()},
                                  nullptr);
        gallery.start();
        // Items 20 to 22 do not contain item 9, so the index is clamped to the last row, 2.
        more.answer(items(3, 20));
        QTRY_COMPARE(gallery.currentIndex(), 2);
    }

    void topBarTexts()
    {
        MediaItem blank = item(1);
        blank.senderName = QStringLiteral("  ");
        // initialIndex 7 is past the two items and is clamped to 1.
        MediaGalleryState gallery(
            {.items = {item(0), blank}, .initialIndex = 7, .chatTitle = QStringLiteral("Punx")}, nullptr);
        QCOMPARE(gallery.currentIndex(), 1);
        // A sender name of only spaces falls back to the chat title.
        QCOMPARE(gallery.senderTitle(), QStringLiteral("Punx"));
        QCOMPARE(gallery.dateTime(), QStringLiteral("07.03.2025  21:04"));
        gallery.showItem(0);
        QCOMPARE(gallery.senderTitle(), QStringLiteral("Sender 0"));
    }

    void overlayFlipsAndReturnsOnPaging()
    {
        MediaGalleryState gallery({.items = items(3)}, nullptr);
        QVERIFY(gallery.overlayVisible());
        gallery.toggleOverlay();
        QVERIFY(!gallery.overlayVisible());
        gallery.toggleOverlay();
        QVERIFY(gallery.overlayVisible());
        gallery.toggleOverlay();
        // Hidden before paging; showing another item makes the overlay visible again.
        gallery.showItem(1);
        QVERIFY(gallery.overlayVisible());
    }

    void videoPlaysPausesAndRestarts()
    {
        FakeVideoPlayer videos;
        MediaGalleryState gallery({.items = {item(0, QStringLiteral("video")), item(1)}}, &videos);
        // Item 1 is an image, so there is no video state for it.
        QCOMPARE(gallery.createVideo(1), nullptr);
        std::unique_ptr<GalleryVideoState> video(gallery.createVideo(0));
        QVERIFY(video->ready());
        FakeVideoPlayback *player = videos.made.first();
        QCOMPARE(player->loads, QList<QUrl>{QUrl(QStringLiteral("https://media.example/0"))});
        // The source is loaded but nothing plays until the user presses play.
        QVERIFY(player->calls.isEmpty());
        video->playPause();
        QVERIFY(video->playing());
        // Swiped away while playing: paused.
        video->setActive(false);
        QVERIFY(!video->playing());
        // At the end, play seeks back to 0 before playing, which gives the "seek:0" call.
        player->position = player->duration;
        video->playPause();
        QCOMPARE(player->calls, (QStringList{"play", "pause", "seek:0", "play"}));
        // After the seek the position reads 0 against the fake's 30-second duration.
        QCOMPARE(video->timeText(), QStringLiteral("00:00 / 00:30"));
        video->release();
        // After release the first entry reads null: the player is gone.
        QVERIFY(!videos.made.first());
    }

    void videoWithoutAWebSourceMakesNoPlayer()
    {
        FakeVideoPlayer videos;
        MediaItem local = item(0, QStringLiteral("video"));
        local.mediaUrl = QStringLiteral("file:///etc/passwd");
        MediaGalleryState gallery({.items = {local}}, &videos);
        std::unique_ptr<GalleryVideoState> video(gallery.createVideo(0));
        // A file URL is not a web source, so no player is made and the page never becomes ready.
        QVERIFY(videos.made.isEmpty());
        QVERIFY(!video->ready());
    }
};

QTEST_MAIN(TestMediaGallery)
#include "tst_media_gallery.moc"
