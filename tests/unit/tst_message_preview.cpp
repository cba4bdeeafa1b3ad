#include "models/chat_message.h"
#include "models/chat_message_preview.h"

#include <QTest>

using Text = std::optional<QString>;

namespace {

QString json(const char *text)
{
    return QString::fromUtf8(text);
}

ChatMessage message(const QString &type, const QString &body, const QString &senderName = u"Alice"_qs)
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

        ChatMessage deleted = message(u"voice"_qs, u"[0.1]"_qs);
        deleted.deletedState = u"user_gone"_qs;
        QTest::newRow("deleted, whatever type and state") << deleted << u"Nachricht gelöscht"_qs;
        ChatMessage deletedImage = message(u"image"_qs, u"Foto!"_qs);
        deletedImage.deletedState = u"moderation_removed"_qs;
        QTest::newRow("deleted image") << deletedImage << u"Nachricht gelöscht"_qs;
        QTest::newRow("voice") << message(u"voice"_qs, u"[]"_qs) << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("audio") << message(u"audio"_qs, u"song.mp3"_qs) << u"\U0001F3B5 Audiodatei"_qs;
        QTest::newRow("image with messy caption")
            << message(u"image"_qs, u"  Pogo im\n Park  "_qs) << u"\U0001F4F7 Pogo im Park"_qs;
        QTest::newRow("image without caption") << message(u"image"_qs, u""_qs) << u"\U0001F4F7 Foto"_qs;
        QTest::newRow("image with blank caption")
            << message(u"image"_qs, u" \u00A0 "_qs) << u"\U0001F4F7 Foto"_qs;
        QTest::newRow("video with caption")
            << message(u"video"_qs, u"Moshpit"_qs) << u"\U0001F3AC Moshpit"_qs;
        QTest::newRow("video without caption") << message(u"video"_qs, QString()) << u"\U0001F3AC Video"_qs;
        ChatMessage file = message(u"file"_qs, QString());
        file.fileName = u"flyer.pdf"_qs;
        QTest::newRow("file") << file << u"\U0001F4CE flyer.pdf"_qs;
        QTest::newRow("file without name") << message(u"file"_qs, u"irgendwas"_qs) << u"\U0001F4CE Datei"_qs;
        QTest::newRow("text with mention")
            << message(u"text"_qs, u"Hey @[Bob Marley|0d6f3b1e-2c4a-4b8e-9f7d-1a2b3c4d5e6f], kommst du?"_qs)
            << u"Hey @Bob Marley, kommst du?"_qs;
        QTest::newRow("mention without id")
            << message(u"text"_qs, u"@[Eve] und @[Bob|]"_qs) << u"@Eve und @Bob"_qs;
        QTest::newRow("system") << message(u"system"_qs, u"Bob ist beigetreten"_qs)
                                << u"Bob ist beigetreten"_qs;
        QTest::newRow("blank body") << message(u"text"_qs, u"  \n "_qs) << u"Nachricht"_qs;
        QTest::newRow("ticket offer card")
            << message(u"ticket_offer_card"_qs,
                       json(R"({"offerId":"o1","eventId":"e1","price":12.5,"status":"open"})"))
            << u"Spezielle Nachricht"_qs;
        QTest::newRow("beer chip")
            << message(u"beer_chip"_qs,
                       json(R"({"displayName":"Bob","drink":"beer","drinkSubtype":"pils","clientId":"c"})"))
            << u"\U0001F37A Bob: Pils"_qs;
        QTest::newRow("beer chip without name")
            << message(u"beer_chip"_qs, json(R"({"drink":"beer","clientId":"c"})"))
            << u"\U0001F37A Alice: Bier"_qs;
        QTest::newRow("beer chip, nobody named")
            << message(u"beer_chip"_qs, json(R"({"displayName":"  ","drink":"wine","drinkSubtype":"rot"})"),
                       u" "_qs)
            << u"\U0001F377 Jemand: Rotwein"_qs;
        QTest::newRow("unknown type") << message(u"sticker"_qs, u"hallo"_qs) << u"hallo"_qs;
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

        QTest::newRow("seat offer") << json(R"({"requestType":"seat_offer","requesterName":"Bob"})")
                                    << u"\U0001F697 Bob bietet einen Sitzplatz an"_qs;
        QTest::newRow("sleep") << json(R"({"requestType":"host_sleep_request","requesterName":"Bob"})")
                               << u"\U0001F6CF\uFE0F Bob fragt nach einem Schlafplatz"_qs;
        QTest::newRow("couch without requester") << json(R"({"requestType":"host_couch_request"})")
                                                 << u"\U0001F6CB\uFE0F Alice fragt nach einer Saufcouch"_qs;
        QTest::newRow("null requester") << json(R"({"requestType":"seat_request","requesterName":null})")
                                        << u"\U0001F697 Alice fragt nach einem Sitzplatz"_qs;
        QTest::newRow("no kind") << json(R"({"requesterName":"Eve"})")
                                 << u"\U0001F697 Eve fragt nach einem Sitzplatz"_qs;
        QTest::newRow("list") << json(R"([{"requestType":"seat_offer"}])")
                              << u"\U0001F697 Mitfahr-Anfrage"_qs;
        QTest::newRow("broken JSON") << json(R"({"requestType":)") << u"\U0001F697 Mitfahr-Anfrage"_qs;
        QTest::newRow("plain text") << u"Nimmt mich wer mit?"_qs << u"\U0001F697 Mitfahr-Anfrage"_qs;
    }

    void rideCards()
    {
        QFETCH(QString, body);
        QTEST(ChatMessagePreview::humanizeMessage(message(u"ride_request_card"_qs, body)), "preview");
    }

    void bodies_data()
    {
        QTest::addColumn<Text>("body");
        QTest::addColumn<Text>("sender");
        QTest::addColumn<QString>("preview");

        const auto text = [](const QString &value) { return Text(value); };
        QTest::newRow("absent") << Text() << Text() << u"Nachricht"_qs;
        QTest::newRow("no-break spaces only") << text(u"\u00A0\u00A0"_qs) << Text() << u"Nachricht"_qs;
        QTest::newRow("no-break space collapses")
            << text(u"Bis\u00A0 \u00A0gleich"_qs) << Text() << u"Bis gleich"_qs;
        QTest::newRow("quoted voice in plain text")
            << text(json(R"(Sag mal "VOICE" laut)")) << Text() << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("voice type") << text(json(R"({"type":"voice","url":"x"})")) << Text()
                                    << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("waveform key")
            << text(json(R"({"Waveform":[]})")) << Text() << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("level curve") << text(u"[0.1,0.25,0.5,0.75,1,0.3]"_qs) << Text()
                                     << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("short level curve") << text(u"[0.1, 0.2,  0.3]"_qs) << Text() << u"[0.1, 0.2, 0.3]"_qs;
        QTest::newRow("curve with a text")
            << text(json(R"([0.1,0.2,0.3,0.4,0.5,"x"])")) << Text() << json(R"([0.1,0.2,0.3,0.4,0.5,"x"])");
        QTest::newRow("samples") << text(json(R"({"samples":[0.5]})")) << Text()
                                 << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("null waveform falls to samples")
            << text(json(R"({"amps":null,"samples":[1,2]})")) << Text() << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("empty samples")
            << text(json(R"({"samples":[]})")) << Text() << u"Spezielle Nachricht"_qs;
        QTest::newRow("duration with audio") << text(json(R"({"durationMs":3000,"audio":true})")) << Text()
                                             << u"\U0001F3A4 Sprachnachricht"_qs;
        QTest::newRow("duration alone")
            << text(json(R"({"duration":3})")) << Text() << u"Spezielle Nachricht"_qs;
        QTest::newRow("image object") << text(json(R"({"type":"IMAGE"})")) << Text() << u"\U0001F4F7 Foto"_qs;
        QTest::newRow("audio object")
            << text(json(R"({"type":"audio"})")) << Text() << u"\U0001F3B5 Audiodatei"_qs;
        QTest::newRow("video object")
            << text(json(R"({"type":"video"})")) << Text() << u"\U0001F3AC Video"_qs;
        QTest::newRow("file object") << text(json(R"({"type":"file"})")) << Text() << u"\U0001F4CE Datei"_qs;
        QTest::newRow("drink chip with sender") << text(json(R"({"drink":"coffee","drinkSubtype":"latte"})"))
                                                << text(u"  Bob "_qs) << u"\u2615 Bob: Latte Macchiato"_qs;
        QTest::newRow("highlight before text")
            << text(json(R"({"text":"zweitens","highlight":"  erstens\n  wichtig "})")) << Text()
            << u"erstens wichtig"_qs;
        QTest::newRow("blank keys skipped")
            << text(json(R"({"text":"  ","title":"Titel @[Bob|u1]"})")) << Text() << u"Titel @Bob"_qs;
        QTest::newRow("number text") << text(json(R"({"message":42})")) << Text() << u"42"_qs;
        QTest::newRow("display name last")
            << text(json(R"({"displayName":"Eve","foo":1})")) << Text() << u"Eve"_qs;
        QTest::newRow("nothing known") << text(json(R"({"foo":1})")) << Text() << u"Spezielle Nachricht"_qs;
        QTest::newRow("broken JSON is text")
            << text(u"{\"text\": \"Hallo"_qs) << Text() << u"{\"text\": \"Hallo"_qs;
    }

    void bodies()
    {
        QFETCH(Text, body);
        QFETCH(Text, sender);
        QTEST(ChatMessagePreview::humanizeBody(body, sender), "preview");
    }
};

QTEST_GUILESS_MAIN(TestMessagePreview)
#include "tst_message_preview.moc"
