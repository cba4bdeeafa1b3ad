/*
 * Table-driven tests fix the preview text that ChatMessagePreview produces for chat messages. Each
 * pair follows the QtTest pattern: a _data slot declares columns and adds named rows, and the
 * matching slot runs once per row, comparing its result with the "preview" column. messages and
 * rideCards pass whole ChatMessage values to humanizeMessage. bodies calls humanizeBody with an
 * optional body and an optional sender, covering JSON payloads, voice detection and whitespace
 * handling.
 */
#include "models/chat_message.h"
#include "models/chat_message_preview.h"

#include <QTest>

using Text = std::optional<QString>;

namespace {

// Only converts a UTF-8 raw literal to QString, with no parsing, so JSON can be written unescaped
// and malformed rows reach the code under test unchanged.
QString json(const char *text)
{
    return QString::fromUtf8(text);
}

// Sets only type, body and sender, leaving other fields at their defaults, so rows that need
// deletedState or fileName set them afterwards. The default sender "Alice" is why several fallback
// rows expect Alice in the preview.
ChatMessage message(const QString &type, const QString &body,
                    const QString &senderName = QStringLiteral("Alice"))
{
    ChatMessage made;
    made.type = type;
    made.body = body;
    made.senderName = senderName;
    return made;
}

} // namespace

class TestMessagePreview : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<QString>("preview");

        // A voice type with a level-curve body still gets the deleted placeholder, so deletedState
        // is checked before type or body; both tested states give the same text.
        ChatMessage deleted = message(QStringLiteral("voice"), QStringLiteral("[0.1]"));
        deleted.deletedState = QStringLiteral("user_gone");
        QTest::newRow("deleted, whatever type and state") << deleted << QStringLiteral("Nachricht gelöscht");
        ChatMessage deletedImage = message(QStringLiteral("image"), QStringLiteral("Foto!"));
        deletedImage.deletedState = QStringLiteral("moderation_removed");
        QTest::newRow("deleted image") << deletedImage << QStringLiteral("Nachricht gelöscht");
        QTest::newRow("voice") << message(QStringLiteral("voice"), QStringLiteral("[]"))
                               << QStringLiteral("\U0001F3A4 Sprachnachricht");
        QTest::newRow("audio") << message(QStringLiteral("audio"), QStringLiteral("song.mp3"))
                               << QStringLiteral("\U0001F3B5 Audiodatei");
        // Leading and trailing whitespace is trimmed and the inner newline with spaces collapses
        // to one space.
        QTest::newRow("image with messy caption")
            << message(QStringLiteral("image"), QStringLiteral("  Pogo im\n Park  "))
            << QStringLiteral("\U0001F4F7 Pogo im Park");
        QTest::newRow("image without caption")
            << message(QStringLiteral("image"), QStringLiteral("")) << QStringLiteral("\U0001F4F7 Foto");
        // A caption of only no-break and ordinary spaces counts as blank, so the default image
        // label is used.
        QTest::newRow("image with blank caption")
            << message(QStringLiteral("image"), QStringLiteral(" \u00A0 "))
            << QStringLiteral("\U0001F4F7 Foto");
        QTest::newRow("video with caption") << message(QStringLiteral("video"), QStringLiteral("Moshpit"))
                                            << QStringLiteral("\U0001F3AC Moshpit");
        QTest::newRow("video without caption")
            << message(QStringLiteral("video"), QString()) << QStringLiteral("\U0001F3AC Video");
        // The file preview takes fileName, not body; the next row shows a non-empty body is
        // ignored when fileName is unset, giving the generic file label.
        ChatMessage file = message(QStringLiteral("file"), QString());
        file.fileName = QStringLiteral("flyer.pdf");
        QTest::newRow("file") << file << QStringLiteral("\U0001F4CE flyer.pdf");
        QTest::newRow("file without name") << message(QStringLiteral("file"), QStringLiteral("irgendwas"))
                                           << QStringLiteral("\U0001F4CE Datei");
        // Mention markup @[Name|id] shrinks to @Name, keeping spaces inside the name.
        QTest::newRow("text with mention")
            << message(QStringLiteral("text"),
                       QStringLiteral("Hey @[Bob Marley|0d6f3b1e-2c4a-4b8e-9f7d-1a2b3c4d5e6f], kommst du?"))
            << QStringLiteral("Hey @Bob Marley, kommst du?");
        // The id part may be missing entirely or empty and the mention still reduces to @Name.
        QTest::newRow("mention without id")
            << message(QStringLiteral("text"), QStringLiteral("@[Eve] und @[Bob|]"))
            << QStringLiteral("@Eve und @Bob");
        QTest::newRow("system") << message(QStringLiteral("system"), QStringLiteral("Bob ist beigetreten"))
                                << QStringLiteral("Bob ist beigetreten");
        // A text body of only whitespace falls back to the generic label rather than an empty
        // preview.
        QTest::newRow("blank body") << message(QStringLiteral("text"), QStringLiteral("  \n "))
                                    << QStringLiteral("Nachricht");
        // A JSON body with none of the keys the preview looks for yields the special-message
        // label.
        QTest::newRow("ticket offer card")
            << message(QStringLiteral("ticket_offer_card"),
                       json(R"({"offerId":"o1","eventId":"e1","price":12.5,"status":"open"})"))
            << QStringLiteral("Spezielle Nachricht");
        // displayName inside the body wins over the sender, and drink plus drinkSubtype pick the
        // label.
        QTest::newRow("beer chip")
            << message(QStringLiteral("beer_chip"),
                       json(R"({"displayName":"Bob","drink":"beer","drinkSubtype":"pils","clientId":"c"})"))
            << QStringLiteral("\U0001F37A Bob: Pils");
        // Without displayName the message sender Alice is used; without a subtype the drink alone
        // gives the label.
        QTest::newRow("beer chip without name")
            << message(QStringLiteral("beer_chip"), json(R"({"drink":"beer","clientId":"c"})"))
            << QStringLiteral("\U0001F37A Alice: Bier");
        // Blank displayName and a blank sender both fall through to the anonymous name, and the
        // wine/rot pair shows the label depends on drink and subtype together.
        QTest::newRow("beer chip, nobody named")
            << message(QStringLiteral("beer_chip"),
                       json(R"({"displayName":"  ","drink":"wine","drinkSubtype":"rot"})"),
                       QStringLiteral(" "))
            << QStringLiteral("\U0001F377 Jemand: Rotwein");
        // An unrecognised type shows the body text as it is.
        QTest::newRow("unknown type")
            << message(QStringLiteral("sticker"), QStringLiteral("hallo")) << QStringLiteral("hallo");
    }

    void messages()
    {
        QFETCH(ChatMessage, message);
        QTEST(ChatMessagePreview::humanizeMessage(message), "preview");
    }

    void rideCards_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("preview");

        // requestType selects the icon and phrase, and requesterName becomes the subject.
        QTest::newRow("seat offer") << json(R"({"requestType":"seat_offer","requesterName":"Bob"})")
                                    << QStringLiteral("\U0001F697 Bob bietet einen Sitzplatz an");
        QTest::newRow("sleep") << json(R"({"requestType":"host_sleep_request","requesterName":"Bob"})")
                               << QStringLiteral("\U0001F6CF\uFE0F Bob fragt nach einem Schlafplatz");
        // With no requesterName the sender from the message helper, Alice, is used instead.
        QTest::newRow("couch without requester")
            << json(R"({"requestType":"host_couch_request"})")
            << QStringLiteral("\U0001F6CB\uFE0F Alice fragt nach einer Saufcouch");
        // A JSON null requesterName is handled like a missing one.
        QTest::newRow("null requester") << json(R"({"requestType":"seat_request","requesterName":null})")
                                        << QStringLiteral("\U0001F697 Alice fragt nach einem Sitzplatz");
        // A missing requestType is treated like a seat request.
        QTest::newRow("no kind") << json(R"({"requesterName":"Eve"})")
                                 << QStringLiteral("\U0001F697 Eve fragt nach einem Sitzplatz");
        // A top-level array, unparseable JSON and plain text all give the generic ride label, so
        // only a JSON object is read.
        QTest::newRow("list") << json(R"([{"requestType":"seat_offer"}])")
                              << QStringLiteral("\U0001F697 Mitfahr-Anfrage");
        QTest::newRow("broken JSON") << json(R"({"requestType":)")
                                     << QStringLiteral("\U0001F697 Mitfahr-Anfrage");
        QTest::newRow("plain text") << QStringLiteral("Nimmt mich wer mit?")
                                    << QStringLiteral("\U0001F697 Mitfahr-Anfrage");
    }

    void rideCards()
    {
        QFETCH(QString, body);
        // Every row uses the helper's default sender, which the requester fallbacks rely on.
        QTEST(ChatMessagePreview::humanizeMessage(message(QStringLiteral("ride_request_card"), body)),
              "preview");
    }

    void bodies_data()
    {
        // std::optional lets rows tell an absent body or sender apart from an empty string.
        QTest::addColumn<Text>("body");
        QTest::addColumn<Text>("sender");
        QTest::addColumn<QString>("preview");

        const auto text = [](const QString &value) { return Text(value); };
        QTest::newRow("absent") << Text() << Text() << QStringLiteral("Nachricht");
        QTest::newRow("no-break spaces only")
            << text(QStringLiteral("\u00A0\u00A0")) << Text() << QStringLiteral("Nachricht");
        QTest::newRow("no-break space collapses")
            << text(QStringLiteral("Bis\u00A0 \u00A0gleich")) << Text() << QStringLiteral("Bis gleich");
        // A quoted VOICE inside plain, non-JSON text is enough to mark a voice message.
        QTest::newRow("quoted voice in plain text") << text(json(R"(Sag mal "VOICE" laut)")) << Text()
                                                    << QStringLiteral("\U0001F3A4 Sprachnachricht");
        QTest::newRow("voice type") << text(json(R"({"type":"voice","url":"x"})")) << Text()
                                    << QStringLiteral("\U0001F3A4 Sprachnachricht");
        // A capitalised Waveform key is still recognised.
        QTest::newRow("waveform key")
            << text(json(R"({"Waveform":[]})")) << Text() << QStringLiteral("\U0001F3A4 Sprachnachricht");
        // Six numbers count as a level curve; the next rows show three numbers, or numbers mixed
        // with a string, stay ordinary text.
        QTest::newRow("level curve") << text(QStringLiteral("[0.1,0.25,0.5,0.75,1,0.3]")) << Text()
                                     << QStringLiteral("\U0001F3A4 Sprachnachricht");
        QTest::newRow("short level curve")
            << text(QStringLiteral("[0.1, 0.2,  0.3]")) << Text() << QStringLiteral("[0.1, 0.2, 0.3]");
        QTest::newRow("curve with a text")
            << text(json(R"([0.1,0.2,0.3,0.4,0.5,"x"])")) << Text() << json(R"([0.1,0.2,0.3,0.4,0.5,"x"])");
        QTest::newRow("samples") << text(json(R"({"samples":[0.5]})")) << Text()
                                 << QStringLiteral("\U0001F3A4 Sprachnachricht");
        // A null waveform-like key does not end the search, so samples is still checked.
        QTest::newRow("null waveform falls to samples")
            << text(json(R"({"amps":null,"samples":[1,2]})")) << Text()
            << QStringLiteral("\U0001F3A4 Sprachnachricht");
        // An empty samples array is not voice evidence.
        QTest::newRow("empty samples")
            << text(json(R"({"samples":[]})")) << Text() << QStringLiteral("Spezielle Nachricht");
        // A duration counts only together with the audio flag; the next row shows duration alone
        // gives the special label.
        QTest::newRow("duration with audio") << text(json(R"({"durationMs":3000,"audio":true})")) << Text()
                                             << QStringLiteral("\U0001F3A4 Sprachnachricht");
        QTest::newRow("duration alone")
            << text(json(R"({"duration":3})")) << Text() << QStringLiteral("Spezielle Nachricht");
        // The type value matches regardless of case, so "IMAGE" maps to the image label.
        QTest::newRow("image object")
            << text(json(R"({"type":"IMAGE"})")) << Text() << QStringLiteral("\U0001F4F7 Foto");
        QTest::newRow("audio object")
            << text(json(R"({"type":"audio"})")) << Text() << QStringLiteral("\U0001F3B5 Audiodatei");
        QTest::newRow("video object")
            << text(json(R"({"type":"video"})")) << Text() << QStringLiteral("\U0001F3AC Video");
        QTest::newRow("file object") << text(json(R"({"type":"file"})")) << Text()
                                     << QStringLiteral("\U0001F4CE Datei");
        // With no displayName in the body, the sender is trimmed from "  Bob " to "Bob" for the
        // drink chip.
        QTest::newRow("drink chip with sender")
            << text(json(R"({"drink":"coffee","drinkSubtype":"latte"})")) << text(QStringLiteral("  Bob "))
            << QStringLiteral("\u2615 Bob: Latte Macchiato");
        // highlight wins over text even though text comes first in the JSON, so key priority does
        // not follow JSON order.
        QTest::newRow("highlight before text")
            << text(json(R"({"text":"zweitens","highlight":"  erstens\n  wichtig "})")) << Text()
            << QStringLiteral("erstens wichtig");
        // Blank values are skipped and the next key is tried; mention markup is stripped there
        // too.
        QTest::newRow("blank keys skipped") << text(json(R"({"text":"  ","title":"Titel @[Bob|u1]"})"))
                                            << Text() << QStringLiteral("Titel @Bob");
        // A numeric value is rendered as its decimal text.
        QTest::newRow("number text") << text(json(R"({"message":42})")) << Text() << QStringLiteral("42");
        // displayName is used only when no earlier text key matched.
        QTest::newRow("display name last")
            << text(json(R"({"displayName":"Eve","foo":1})")) << Text() << QStringLiteral("Eve");
        QTest::newRow("nothing known")
            << text(json(R"({"foo":1})")) << Text() << QStringLiteral("Spezielle Nachricht");
        // Unparseable JSON is shown verbatim as plain text.
        QTest::newRow("broken JSON is text")
            << text(QStringLiteral("{\"text\": \"Hallo")) << Text() << QStringLiteral("{\"text\": \"Hallo");
    }

    void bodies()
    {
        QFETCH(Text, body);
        QFETCH(Text, sender);
        QTEST(ChatMessagePreview::humanizeBody(body, sender), "preview");
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestMessagePreview)
#include "tst_message_preview.moc"
