#include "utils/html_decoder.h"

#include <QTest>

class TestHtmlDecoder : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data()
    {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("absent") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QString();
        QTest::newRow("ampersand between words")
            << std::optional<QString>(u"Rock &amp; Roll"_qs) << u"Rock & Roll"_qs;
        QTest::newRow("decimal") << std::optional<QString>(u"B&#228;r"_qs) << u"Bär"_qs;
        QTest::newRow("hexadecimal lower") << std::optional<QString>(u"B&#xe4;r"_qs) << u"Bär"_qs;
        QTest::newRow("hexadecimal upper") << std::optional<QString>(u"B&#xE4;r"_qs) << u"Bär"_qs;
        QTest::newRow("capital X is no reference") << std::optional<QString>(u"&#XE4;"_qs) << u"&#XE4;"_qs;
        QTest::newRow("hex letters beyond F stay") << std::optional<QString>(u"&#xG1;"_qs) << u"&#xG1;"_qs;
        QTest::newRow("amp then lt") << std::optional<QString>(u"&amp;lt;"_qs) << u"<"_qs;
        QTest::newRow("numeric 38 then amp") << std::optional<QString>(u"&#38;amp;"_qs) << u"&"_qs;
        QTest::newRow("case-sensitive names")
            << std::optional<QString>(u"&AMP; &Amp;"_qs) << u"&AMP; &Amp;"_qs;
        QTest::newRow("unknown names stay") << std::optional<QString>(u"&hearts;"_qs) << u"&hearts;"_qs;
        QTest::newRow("german letters")
            << std::optional<QString>(u"&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig;"_qs) << u"ÄÖÜäöüß"_qs;
        QTest::newRow("typography") << std::optional<QString>(u"&ndash;&mdash;&hellip;&euro;&nbsp;&trade;"_qs)
                                    << u"–—…€\u00A0™"_qs;
        QTest::newRow("quotes") << std::optional<QString>(
                                       u"&lsquo;a&rsquo; &ldquo;b&rdquo; &quot;c&quot; &apos;"_qs)
                                << u"‘a’ “b” \"c\" '"_qs;
        QTest::newRow("astral code point") << std::optional<QString>(u"&#128512;"_qs) << u"😀"_qs;
        QTest::newRow("beyond unicode stays") << std::optional<QString>(u"&#1114112;"_qs) << u"&#1114112;"_qs;
        QTest::newRow("lone surrogate stays") << std::optional<QString>(u"&#xD800;"_qs) << u"&#xD800;"_qs;
        QTest::newRow("too long to read stays")
            << std::optional<QString>(u"&#99999999999999999999999;"_qs) << u"&#99999999999999999999999;"_qs;
    }

    void decodes()
    {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, expected);
        QCOMPARE(decodeHtml(input), expected);
    }
};

QTEST_GUILESS_MAIN(TestHtmlDecoder)
#include "tst_html_decoder.moc"
