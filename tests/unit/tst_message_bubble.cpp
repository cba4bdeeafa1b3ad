/*
 * Drives the message bubble's rules through Qt Test without a window, mostly as data-driven pairs.
 * In each pair, a *_data slot fills a table of rows, and the slot of the same name fetches every
 * row and compares the result of one call. Small helpers build ChatMessage values with a fixed id,
 * sender and creation time. They also parse rendered HTML back through QTextDocument, so the
 * visible text and the link anchors can be compared. SwipeToReply and MessageBubbleState keep
 * state and are watched through QSignalSpy or connected lambdas, while link opening goes through a
 * RecordingUrlOpener so no browser starts.
 */
#include "models/chat_message.h"
#include "recording_url_opener.h"
#include "utils/external_link.h"
#include "utils/image_blur.h"
#include "widgets/bubble/bubble_content.h"
#include "widgets/bubble/bubble_media.h"
#include "widgets/bubble/bubble_meta.h"
#include "widgets/bubble/message_bubble.h"
#include "widgets/bubble/message_markdown.h"
#include "widgets/bubble/message_previews.h"
#include "widgets/bubble/swipe_to_reply.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using Kind = BubbleContent::Kind;

namespace {

// Passed to the bubble as chatServerHost; the linkRule rows build one installer URL on this host
// and one on another host, to see which of them becomes an update offer.
const QString chatHost = QStringLiteral("chat.example");

// Builds a message with the fields every row leans on: a fixed id, a sender name and a creation
// time, so that the meta texts can be compared against a known clock time.
ChatMessage message(const QString &type, const QString &body = {})
{
    ChatMessage m;
    m.id = QStringLiteral("m1");
    m.type = type;
    m.body = body;
    m.senderName = QStringLiteral("Anna");
    // Built from a local date and time and stored as milliseconds since the epoch; metaTexts
    // expects to see it back as 09:05.
    m.createdAt =
        UtcTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 3, 13), QTime(9, 5)).toMSecsSinceEpoch());
    return m;
}

// An empty url or localPath leaves that field at its default, so one helper makes messages with no
// source, a remote source, a local upload, or both.
ChatMessage media(const QString &type, const QString &url, const QString &localPath = {})
{
    ChatMessage m = message(type);
    if (!url.isEmpty())
        m.mediaUrl = url;
    if (!localPath.isEmpty())
        m.localPath = localPath;
    return m;
}

// The text of rendered rich text as it reads, without the invisible breaks in long words.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().remove(QChar(0x200B));
}

// (text, target) of links.
using Links = QList<QPair<QString, QString>>;

// The anchors of rendered rich text.
Links links(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    Links found;
    // Walks every fragment of every block, and a fragment is a run of one character format. A link
    // whose text mixed formats would therefore come back as several pairs, which is why the rows
    // expect alt text as one uniform piece.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                found.append({it.fragment().text(), format.anchorHref()});
        }
    }
    return found;
}

} // namespace

// Registers Kind with the meta-type system, so that QTest::addColumn<Kind> and QFETCH can store it
// in the variant-backed data table.
Q_DECLARE_METATYPE(Kind)

// The rules of a message bubble, without a window: what it shows, its links, its Markdown, its
// small texts and its swipe.
class TestMessageBubble : public QObject
{
    Q_OBJECT

private slots:
    // The rows expect a card type to need a JSON body, an image to need a non-file remote URL or a
    // local upload path, a group size of 2 to turn an image into a grid, and voice and audio to
    // share one kind.
    void contentRule_data()
    {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<int>("groupSize");
        QTest::addColumn<Kind>("kind");
        const QString web = QStringLiteral("https://media.example/a");
        QTest::newRow("ride card") << message(QStringLiteral("ride_request_card"), QStringLiteral("{}")) << 0
                                   << Kind::Card;
        // Same card type as the row above, but a body that is not JSON is expected to fall back to
        // plain text.
        QTest::newRow("card body no JSON")
            << message(QStringLiteral("ride_request_card"), QStringLiteral("Fahrt?")) << 0 << Kind::Text;
        QTest::newRow("review card") << message(QStringLiteral("ticket_review_card"), QStringLiteral("{}"))
                                     << 0 << Kind::Card;
        QTest::newRow("text") << message(QStringLiteral("text"), QStringLiteral("hallo")) << 0 << Kind::Text;
        QTest::newRow("image without source") << media(QStringLiteral("image"), {}) << 0 << Kind::Placeholder;
        // A file: URL is expected to count as no source at all, so the image shows a placeholder
        // instead.
        QTest::newRow("image from a file: URL")
            << media(QStringLiteral("image"), QStringLiteral("file:///etc/x")) << 0 << Kind::Placeholder;
        QTest::newRow("image") << media(QStringLiteral("image"), web) << 1 << Kind::Image;
        // No remote URL yet but a local path: an image still being uploaded is expected to show as
        // an image.
        QTest::newRow("uploading image")
            << media(QStringLiteral("image"), {}, QStringLiteral("/tmp/a.jpg")) << 0 << Kind::Image;
        QTest::newRow("grid") << media(QStringLiteral("image"), web) << 2 << Kind::ImageGrid;
        QTest::newRow("voice") << media(QStringLiteral("voice"), web) << 0 << Kind::Voice;
        QTest::newRow("audio") << media(QStringLiteral("audio"), web) << 0 << Kind::Voice;
        QTest::newRow("video") << media(QStringLiteral("video"), web) << 0 << Kind::Video;
        QTest::newRow("file") << media(QStringLiteral("file"), web) << 0 << Kind::File;
    }
    void contentRule()
    {
        QFETCH(ChatMessage, message);
        QFETCH(int, groupSize);
        QFETCH(Kind, kind);
        QCOMPARE(BubbleContent::kind(message, groupSize), kind);
    }

    // The placeholder line puts an emoji before a type word, or before the file name when one is
    // set. The row label uses its own words, and the image row expects the same word as a file.
    void placeholderAndRowTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("row");
        QTest::newRow("image") << QStringLiteral("image") << QString() << QStringLiteral("📷 Bild")
                               << QStringLiteral("Datei");
        QTest::newRow("video") << QStringLiteral("video") << QString() << QStringLiteral("🎬 Video")
                               << QStringLiteral("Video");
        QTest::newRow("voice") << QStringLiteral("voice") << QString() << QStringLiteral("🎵 Audiodatei")
                               << QStringLiteral("Audio…");
        QTest::newRow("named audio") << QStringLiteral("audio") << QStringLiteral("a.mp3")
                                     << QStringLiteral("🎵 a.mp3") << QStringLiteral("a.mp3");
        QTest::newRow("file") << QStringLiteral("file") << QString() << QStringLiteral("📎 Datei")
                              << QStringLiteral("Datei");
    }
    void placeholderAndRowTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, fileName);
        QFETCH(QString, placeholder);
        QFETCH(QString, row);
        ChatMessage m = message(type);
        // An empty fileName is expected to leave the generic type word in both texts.
        m.fileName = fileName;
        QCOMPARE(mediaPlaceholderLine(m), placeholder);
        QCOMPARE(mediaRowLabel(m), row);
    }

    // Each step changes one field, on the same message or on a fresh one, and checks isBareMedia,
    // imageCaption or isUploading, to see which fields change the rules.
    void onlyImagesHaveCaptionsAndBareMediaHugs()
    {
        ChatMessage image = media(QStringLiteral("image"), QStringLiteral("https://m/a"));
        QVERIFY(isBareMedia(image));
        // The caption is expected to come back trimmed, and having any caption makes the image no
        // longer bare.
        image.body = QStringLiteral("  Strand  ");
        QCOMPARE(imageCaption(image), QStringLiteral("Strand"));
        QVERIFY(!isBareMedia(image));
        ChatMessage video = media(QStringLiteral("video"), QStringLiteral("https://m/v"));
        video.body = QStringLiteral("Konzert");
        // A video's body yields an empty caption; in these checks only image bodies become
        // captions.
        QCOMPARE(imageCaption(video), QString());
        ChatMessage reply = media(QStringLiteral("video"), QStringLiteral("https://m/v"));
        // Being a reply is enough on its own for isBareMedia to be false, even without a caption.
        reply.replyToId = QStringLiteral("m0");
        QVERIFY(!isBareMedia(reply));
        QVERIFY(isUploading(media(QStringLiteral("image"), {}, QStringLiteral("/tmp/a.jpg"))));
        // Once a remote URL exists, the local path no longer means the message is uploading.
        QVERIFY(!isUploading(
            media(QStringLiteral("image"), QStringLiteral("https://m/a"), QStringLiteral("/tmp/a"))));
    }

    // Ratios are width over height, and the rows expect them held between 0.5 and 1.8. For
    // example, 4000/1000 = 4.0 becomes 1.8, 500/4000 = 0.125 becomes 0.5, and 1600/1000 = 1.6
    // passes through unchanged. An unknown size or a zero height gives 1.0.
    void aspectRatio_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<double>("ratio");
        QTest::newRow("unknown") << qint64(-1) << qint64(-1) << 1.0;
        QTest::newRow("zero height") << qint64(100) << qint64(0) << 1.0;
        QTest::newRow("landscape") << qint64(1600) << qint64(1000) << 1.6;
        QTest::newRow("panorama") << qint64(4000) << qint64(1000) << 1.8;
        QTest::newRow("tall") << qint64(500) << qint64(4000) << 0.5;
    }
    void aspectRatio()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(double, ratio);
        // A negative column value stands for a missing dimension and maps to std::nullopt, so both
        // the known and the unknown paths run from one table.
        const auto given = [](qint64 v) { return v < 0 ? std::nullopt : std::optional(v); };
        QCOMPARE(imageAspectRatio(given(width), given(height)), ratio);
    }

    // Up to four images show as that many tiles. Beyond four, four tiles show and the label counts
    // the rest: 5 images give +1, and 11 images give +7.
    void grid_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("2") << 2 << 2 << QString();
        QTest::newRow("4") << 4 << 4 << QString();
        QTest::newRow("5") << 5 << 4 << QStringLiteral("+1");
        QTest::newRow("11") << 11 << 4 << QStringLiteral("+7");
    }
    void grid()
    {
        QFETCH(int, count);
        QFETCH(int, tiles);
        QFETCH(QString, overflow);
        const ImageGridLayout layout = imageGridLayout(count);
        QCOMPARE(layout.tiles, tiles);
        QCOMPARE(layout.overflowLabel, overflow);
    }

    // Deltas go to dragBy one by one. The rows expect a reply once the drag has reached 60 to the
    // right (30 + 30 counts), even when a later leftward delta pulls it back. A drag of 59, or one
    // only to the left, gives no reply.
    void swipe_data()
    {
        QTest::addColumn<QList<double>>("deltas");
        QTest::addColumn<bool>("reply");
        QTest::newRow("59") << QList<double>{59} << false;
        QTest::newRow("60") << QList<double>{30, 30} << true;
        QTest::newRow("right 70, left 30") << QList<double>{70, -30} << true;
        QTest::newRow("left only") << QList<double>{-90} << false;
        QTest::newRow("far") << QList<double>{200} << true;
    }
    void swipe()
    {
        QFETCH(QList<double>, deltas);
        QFETCH(bool, reply);
        SwipeToReply swipe;
        QSignalSpy replies(&swipe, &SwipeToReply::replyRequested);
        for (const double delta : deltas)
            swipe.dragBy(delta);
        // Far drags are expected to be capped at maxOffset; this is checked before release,
        // because finish resets the offset.
        QVERIFY(swipe.offset() <= SwipeToReply::maxOffset);
        // finish is expected to emit replyRequested at most once and to snap the offset back to 0,
        // which are the two checks that follow.
        swipe.finish();
        QCOMPARE(replies.size(), reply ? 1 : 0);
        QCOMPARE(swipe.offset(), 0.0);
    }

    // A tap on the sender should open only where the bubble is tappable and the message is not
    // deleted in either way. senderTappable() is expected to report that combined answer, not the
    // flag passed in.
    void senderTap_data()
    {
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QString>("deletedState");
        QTest::addColumn<bool>("opens");
        QTest::newRow("group") << true << QString() << true;
        QTest::newRow("direct") << false << QString() << false;
        QTest::newRow("deleted by its sender") << true << QStringLiteral("user_deleted") << false;
        QTest::newRow("removed by moderation") << true << QStringLiteral("moderation_removed") << false;
    }

    void senderTap()
    {
        QFETCH(bool, tappable);
        QFETCH(QString, deletedState);
        QFETCH(bool, opens);
        ChatMessage tapped = message(QStringLiteral("text"), QStringLiteral("hallo"));
        if (!deletedState.isEmpty())
            tapped.deletedState = deletedState;
        // The designated initialisers set only message and senderTappable; the second argument is
        // left empty here, while linkRule fills it with callbacks, the URL opener and the host.
        MessageBubbleState bubble({.message = tapped, .senderTappable = tappable}, {});
        QSignalSpy taps(&bubble, &MessageBubbleState::senderTapped);
        bubble.tapSender();
        QCOMPARE(taps.size(), opens ? 1 : 0);
        QCOMPARE(bubble.senderTappable(), opens);
    }

    // For a deleted account the note goes into the time line and there is no body text. A message
    // deleted by its sender or removed by moderation shows a body text and a bare time. An unknown
    // state falls back to the deleted-message text.
    void metaTexts()
    {
        ChatMessage gone = message(QStringLiteral("text"), QStringLiteral("alt"));
        gone.deletedState = QStringLiteral("user_gone");
        QCOMPARE(BubbleMeta::deletedTimeLine(gone), QStringLiteral("09:05 • (Konto gelöscht)"));
        QCOMPARE(BubbleMeta::deletedText(QStringLiteral("user_gone")), QString());
        gone.deletedState = QStringLiteral("user_deleted");
        QCOMPARE(BubbleMeta::deletedTimeLine(gone), QStringLiteral("09:05"));
        QCOMPARE(BubbleMeta::deletedText(QStringLiteral("user_deleted")),
                 QStringLiteral("Nachricht gelöscht"));
        QCOMPARE(BubbleMeta::deletedText(QStringLiteral("moderation_removed")),
                 QStringLiteral("Durch Moderation entfernt"));
        QCOMPARE(BubbleMeta::deletedText(QStringLiteral("later_state")),
                 QStringLiteral("Nachricht gelöscht"));
        // The emoji and the count are expected to be joined by a thin space, U+2009.
        QCOMPARE(BubbleMeta::reactionChipLabel(QStringLiteral("👍"), 2), QStringLiteral("👍\u2009"
                                                                                       "2"));
    }

    void mentionsBecomeLinks_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("with id") << QStringLiteral("@[Anna|u1] hallo")
                                 << QStringLiteral("[@Anna](lumtra://u1) hallo");
        QTest::newRow("without id") << QStringLiteral("@[Anna]") << QStringLiteral("[@Anna](lumtra://Anna)");
        QTest::newRow("empty id") << QStringLiteral("@[Anna Lena|]")
                                  << QStringLiteral("[@Anna Lena](lumtra://Anna%20Lena)");
        QTest::newRow("id encoded") << QStringLiteral("@[B|a/b c]")
                                    << QStringLiteral("[@B](lumtra://a%2Fb%20c)");
        QTest::newRow("no name") << QStringLiteral("@[|u1]") << QStringLiteral("@[|u1]");
    }
    void mentionsBecomeLinks()
    {
        QFETCH(QString, body);
        QFETCH(QString, markdown);
        QCOMPARE(preprocessMessageBody(body), markdown);
    }

    void markdownRendering()
    {
        // The mention is expected to show as @ plus the name, with the id as the single link
        // target.
        const QString mention = renderMessageBody(QStringLiteral("@[Anna|u1] hallo"), false).html;
        QCOMPARE(plainText(mention), QStringLiteral("@Anna hallo"));
        QCOMPARE(links(mention), (QList<QPair<QString, QString>>{{"@Anna", "lumtra://u1"}}));
        // A single break stays a break; inside fenced code the text stays as typed.
        QCOMPARE(plainText(renderMessageBody(QStringLiteral("eins\nzwei"), true).html),
                 QStringLiteral("eins\nzwei"));
        // The fence lines vanish from the shown text, while the lines between them keep their
        // break.
        QCOMPARE(plainText(renderMessageBody(QStringLiteral("```\na\nb\n```"), true).html),
                 QStringLiteral("a\nb"));
        // Raw HTML shows as typed.
        QVERIFY(plainText(renderMessageBody(QStringLiteral("<b>fett</b>"), false).html)
                    .contains(QStringLiteral("<b>")));
    }

    // No picture is embedded: each Markdown image is expected to become a link whose text is its
    // alt text and whose target is its source, whatever the scheme, file: included.
    void picturesBecomeLinks_data()
    {
        QTest::addColumn<QString>("body");
        // (text, target) of each link shown.
        QTest::addColumn<Links>("shown");
        QTest::newRow("web") << QStringLiteral("Schau: ![Plakat](https://m.example/a.png)!")
                             << Links{{"Plakat", "https://m.example/a.png"}};
        // The importer hands formatted alt text over in parts.
        QTest::newRow("alt text in parts") << QStringLiteral("![das *neue* Plakat](m.example/a.png)")
                                           << Links{{"das neue Plakat", "m.example/a.png"}};
        QTest::newRow("side by side")
            << QStringLiteral("![a](https://m.example/1.png)![b](https://m.example/2.png)")
            << Links{{"a", "https://m.example/1.png"}, {"b", "https://m.example/2.png"}};
        QTest::newRow("local file") << QStringLiteral("![x](file:///etc/passwd)")
                                    << Links{{"x", "file:///etc/passwd"}};
        QTest::newRow("beside a link")
            << QStringLiteral("[Seite](https://s.example) ![Bild](https://m.example/b.png)")
            << Links{{"Seite", "https://s.example"}, {"Bild", "https://m.example/b.png"}};
        // The importer drops a picture without alt text.
        QTest::newRow("no alt text") << QStringLiteral("![](https://m.example/a.png)") << Links{};
    }
    void picturesBecomeLinks()
    {
        QFETCH(QString, body);
        QFETCH(Links, shown);
        const RenderedBody rendered = renderMessageBody(body, false);
        QVERIFY2(!rendered.html.contains(QStringLiteral("<img")), qPrintable(rendered.html));
        QCOMPARE(links(rendered.html), shown);
        // rendered.links holds (target, text) pairs, so the loop swaps them to match the (text,
        // target) order of the anchors taken from the HTML; both views must agree.
        Links tappable;
        for (const auto &[target, text] : rendered.links)
            tappable.append({text, target});
        QCOMPARE(tappable, shown);
    }

    void crowdedOrLongBodiesShowAsTyped_data()
    {
        QTest::addColumn<QString>("body");
        // The text shown when the body is not rendered as Markdown; empty when it is.
        QTest::addColumn<QString>("asTyped");
        // 128 repeats of *a give 256 characters holding 128 emphasis marks; the rows combine this
        // unit to reach or cross the bound on marks.
        const QString emphasis = QStringLiteral("*a").repeated(128);
        QTest::newRow("emphasis") << QStringLiteral("**fett** und _schief_") << QString();
        // Two units, 256 marks, are expected to render. The emphasis-run rows further down use
        // three units, 384 marks, and are refused even when the units sit in separate paragraphs,
        // so the count covers the whole body.
        QTest::newRow("marks up to the bound") << emphasis + QStringLiteral("\n\n") + emphasis << QString();
        // Fenced code is not parsed for marks.
        QTest::newRow("brackets in code")
            << QStringLiteral("```\n%1\n```").arg(QStringLiteral("f(a[1]);").repeated(60)) << QString();
        // Code has a limit of its own, above the one of text.
        QTest::newRow("more brackets in code")
            << QStringLiteral("~~~ c\n%1\n~~~").arg(QStringLiteral("f(a[1]);\n").repeated(120)) << QString();
        // 130 code lines are expected to pass the code limit that 120 lines stay under, so this
        // whole body shows as typed.
        const QString code = QStringLiteral("```\n%1```").arg(QStringLiteral("f(a[1]);\n").repeated(130));
        QTest::newRow("code beyond its limit") << code << code;
        // Lines a fence test can take for fences and the importer does not: what follows is text
        // and counts as such.
        for (const QString &start :
             {QStringLiteral("    ```\n"), QStringLiteral("``` a`b\n"), QStringLiteral("```\nx\n~~~\n```\n"),
              QStringLiteral("```\nx\n``` x\n```\n"), QStringLiteral("````\nx\n```\n````\n"),
              QStringLiteral("- a\n  ```\n"), QStringLiteral("```\nx\r```\r")}) {
            // Two units plus 100 characters add up to 306 marks after the start line. They are
            // expected to be refused, which places the text bound between 256 and 306, but only
            // when the text after a start line that merely looks like a fence is counted.
            const QString fooled = start + emphasis.repeated(2) + emphasis.left(100);
            // The row name replaces newlines with |, so each case reads on one line in the test
            // log. The expected text turns \r into \n and is trimmed, as the shown text reads.
            QTest::newRow(
                qPrintable(QStringLiteral("after ") + QString(start).replace(QLatin1Char('\n'), u'|')))
                << fooled << QString(fooled).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed();
        }
        // Every cell is a block: small tables show, large ones not.
        const QString row = QStringLiteral("| x | y | z |\n");
        // A header of three cells plus twelve rows of three cells gives 39 cells, which is
        // expected to render.
        QTest::newRow("small table") << QStringLiteral("| a | b | c |\n|---|---|---|\n") + row.repeated(12)
                                     << QString();
        // A header of two cells plus fifty rows of two cells gives 102 cells, which is expected to
        // be refused.
        const QString table = QStringLiteral("a|b\n-|-\n") + QStringLiteral("x|y\n").repeated(50);
        QTest::newRow("large table") << table << table.trimmed();
        QTest::newRow("emphasis run") << emphasis.repeated(3) << emphasis.repeated(3);
        const QString spread = (emphasis + QStringLiteral("\n\n")).repeated(3).trimmed();
        QTest::newRow("emphasis over paragraphs") << spread << spread;
        // 100 opening brackets, each closed by ](y), nest 100 levels deep; the row expects this to
        // be shown as typed.
        const QString brackets =
            QStringLiteral("[").repeated(100) + QStringLiteral("x") + QStringLiteral("](y)").repeated(100);
        QTest::newRow("nested brackets") << brackets << brackets;
        // Seventy mentions become seventy links after preprocessing and crowd the body past the
        // bound. The fallback shows each mention as @ plus the name, not in its raw @[...] form.
        QTest::newRow("mentions crowd the body")
            << QStringLiteral("@[Anna|u1] ").repeated(70) << QStringLiteral("@Anna ").repeated(70).trimmed();
        // Five hundred short paragraphs make a body that is refused for its length alone, with the
        // raw <b> kept as text.
        const QString raw = QStringLiteral("Moin <b>roh</b>\n\n").repeated(500);
        QTest::newRow("long body") << raw << raw.trimmed();
    }
    void crowdedOrLongBodiesShowAsTyped()
    {
        QFETCH(QString, body);
        QFETCH(QString, asTyped);
        const RenderedBody rendered = renderMessageBody(body, false);
        // The bound check is fed the same steps the renderer is expected to take: mentions
        // preprocessed, line breaks kept, then measured.
        QCOMPARE(withinMarkdownBounds(keepLineBreaks(preprocessMessageBody(body))), asTyped.isEmpty());
        if (asTyped.isEmpty()) {
            // When the body is rendered, the shown text must differ from the typed body, which
            // shows that markup was applied.
            QVERIFY(plainText(rendered.html).trimmed() != body.trimmed());
            return;
        }
        QCOMPARE(plainText(rendered.html).trimmed(), asTyped);
        // No links, and raw HTML stays text.
        QVERIFY(rendered.links.isEmpty());
        QVERIFY(!rendered.html.contains(QStringLiteral("href")));
        QVERIFY(!rendered.html.contains(QStringLiteral("<b>")));
    }

    // Each row gives the URLs that reach the opener, the update offers recorded as version and
    // URL, and the mentions tapped as name|id.
    void linkRule_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mentionsTappable");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QStringList>("mentions");
        const QStringList none;
        QTest::newRow("bare domain") << QStringLiteral("example.org") << QStringLiteral("x") << true
                                     << QStringList{"https://example.org"} << none << none;
        QTest::newRow("web") << QStringLiteral(" https://example.org/a?b=1 ") << QString() << true
                             << QStringList{"https://example.org/a?b=1"} << none << none;
        // An .apk on the chat host, written with an upper-case scheme and extension, is expected
        // to become an update offer instead of opening. The same file on another host opens as an
        // ordinary web link.
        QTest::newRow("installer") << QStringLiteral("HTTPS://%1/x.APK").arg(chatHost) << QString() << true
                                   << none << QStringList{"Direktlink https://chat.example/x.APK"} << none;
        QTest::newRow("installer elsewhere")
            << QStringLiteral("https://other.example/x.apk") << QString() << true
            << QStringList{"https://other.example/x.apk"} << none << none;
        // The file, smb, javascript and unknown custom schemes are expected to do nothing at all:
        // no opening, no offer, no mention.
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString() << true << none << none
                              << none;
        QTest::newRow("smb") << QStringLiteral("smb://x") << QString() << true << none << none << none;
        QTest::newRow("javascript") << QStringLiteral("javascript:x") << QString() << true << none << none
                                    << none;
        QTest::newRow("custom") << QStringLiteral("steam://run/1") << QString() << true << none << none
                                << none;
        QTest::newRow("mail") << QStringLiteral("mailto:a@b") << QString() << true
                              << QStringList{"mailto:a@b"} << none << none;
        QTest::newRow("empty target, text") << QString() << QStringLiteral("example.org") << true
                                            << QStringList{"https://example.org"} << none << none;
        QTest::newRow("nothing") << QStringLiteral(" ") << QString() << true << none << none << none;
        // The target is percent-decoded back to the id, and the leading @ is stripped from the
        // name.
        QTest::newRow("mention") << QStringLiteral("lumtra://a%2Fb") << QStringLiteral("@Anna") << true
                                 << none << none << QStringList{"Anna|a/b"};
        QTest::newRow("mention without id") << QStringLiteral("lumtra://") << QStringLiteral("@Anna") << true
                                            << none << none << QStringList{"Anna|"};
        // With mentionsTappable set to false, a mention link does nothing.
        QTest::newRow("mention, direct chat")
            << QStringLiteral("lumtra://u1") << QStringLiteral("@Anna") << false << none << none << none;
    }
    void linkRule()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(bool, mentionsTappable);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, updates);
        QFETCH(QStringList, mentions);
        RecordingUrlOpener opener;
        QStringList shownUpdates;
        // The showUpdate lambda records each offer as version, a space and the URL, to match the
        // updates column.
        MessageBubbleState bubble({.message = message(QStringLiteral("text"), QStringLiteral("x")),
                                   .mentionsTappable = mentionsTappable},
                                  {.urls = &opener,
                                   .showUpdate =
                                       [&](const UpdateInfo &info) {
                                           shownUpdates.append(info.version + QLatin1Char(' ') + info.url);
                                       },
                                   .chatServerHost = chatHost});
        QStringList tapped;
        // The lambda captures tapped by reference; the bubble is destroyed at the end of this
        // slot, which ends the connection before tapped goes out of scope.
        connect(&bubble, &MessageBubbleState::mentionTapped, this,
                [&](const QString &name, const QString &userId) {
                    tapped.append(name + QLatin1Char('|') + userId);
                });
        bubble.openLink(target, text);
        QStringList openedTexts;
        // std::as_const keeps the range-for from detaching the Qt container.
        for (const QUrl &url : std::as_const(opener.opened))
            openedTexts.append(url.toString());
        QCOMPARE(openedTexts, opened);
        QCOMPARE(shownUpdates, updates);
        QCOMPARE(tapped, mentions);
    }

    // Where no browser starts, the conversation says so instead of doing nothing.
    void linkWithoutBrowserSaysSo()
    {
        RecordingUrlOpener opener;
        // With opens set to false the recording opener reports failure but still records the URL,
        // so one URL is counted and the error text appears.
        opener.opens = false;
        QStringList errors;
        MessageBubbleState bubble({.message = message(QStringLiteral("text"), QStringLiteral("x"))},
                                  {.showError = [&](const QString &text) { errors.append(text); },
                                   .urls = &opener,
                                   .chatServerHost = chatHost});
        bubble.openLink(QStringLiteral("https://band.example/tour"), QStringLiteral("Tour"));
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(errors, QStringList{QStringLiteral("Kein Browser gefunden.")});
    }

    void externalLinksWithoutMail()
    {
        QCOMPARE(externalLinkUrl(QStringLiteral("mailto:a@b"), MailLinks::Refused), std::nullopt);
        QCOMPARE(externalLinkUrl(QStringLiteral("band.example/x"), MailLinks::Refused),
                 QUrl(QStringLiteral("https://band.example/x")));
    }

    void previewsAreKeptOnceAndLargeOnesIgnored()
    {
        MessagePreviews previews;
        // A 4×4 PNG built in memory gives real base64 image data without touching any file.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QString base64 = QString::fromLatin1(buffer.data().toBase64());
        const QString source = previews.sourceFor(base64);
        QVERIFY(source.startsWith(QStringLiteral("image://messagepreview/")));
        // Asking again must give the identical source, so one entry is kept for each distinct
        // text.
        QCOMPARE(previews.sourceFor(base64), source);
        // Text one character over maxTextSize, and empty text, are both expected to give an empty
        // source.
        QCOMPARE(previews.sourceFor(QString(MessagePreviews::maxTextSize + 1, QLatin1Char('A'))), QString());
        QCOMPARE(previews.sourceFor(QString()), QString());
    }

    void blurSpreadsAnEdge()
    {
        // A 64×8 image that is black on the left and white from column 32 onward gives one
        // vertical edge to blur.
        QImage image(64, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        for (int y = 0; y < 8; ++y)
            for (int x = 32; x < 64; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        // At column 32 the red channel is expected to be within 40 of 128. Columns 0 and 63 should
        // stay pure, while column 30, two pixels inside the black, should pick up some white.
        const QImage blurred = gaussianBlurred(image, 4);
        QCOMPARE(blurred.size(), image.size());
        // The edge turns into a ramp: grey at the edge, still pure far away.
        QVERIFY(qAbs(qRed(blurred.pixel(32, 4)) - 128) < 40);
        QCOMPARE(qRed(blurred.pixel(0, 4)), 0);
        QCOMPARE(qRed(blurred.pixel(63, 4)), 255);
        QVERIFY(qRed(blurred.pixel(30, 4)) > 0);
    }
};

QTEST_MAIN(TestMessageBubble)
#include "tst_message_bubble.moc"
