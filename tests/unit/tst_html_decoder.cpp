/*
 * Table-driven check of decodeHtml, which takes an optional string and returns a QString. Absent
 * and empty input both give an empty string. Known named references and numeric references in
 * decimal or lowercase-x hex are replaced, while unknown names, wrong case, uppercase X, bad hex
 * digits and out-of-range numbers stay exactly as written. Two rows show that an ampersand
 * produced by one reference can begin another reference that is then decoded as well.
 */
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
            << std::optional<QString>(QStringLiteral("Rock &amp; Roll")) << QStringLiteral("Rock & Roll");
        QTest::newRow("decimal") << std::optional<QString>(QStringLiteral("B&#228;r"))
                                 << QStringLiteral("Bär");
        QTest::newRow("hexadecimal lower")
            << std::optional<QString>(QStringLiteral("B&#xe4;r")) << QStringLiteral("Bär");
        QTest::newRow("hexadecimal upper")
            << std::optional<QString>(QStringLiteral("B&#xE4;r")) << QStringLiteral("Bär");
        QTest::newRow("capital X is no reference")
            << std::optional<QString>(QStringLiteral("&#XE4;")) << QStringLiteral("&#XE4;");
        QTest::newRow("hex letters beyond F stay")
            << std::optional<QString>(QStringLiteral("&#xG1;")) << QStringLiteral("&#xG1;");
        // "&amp;lt;" gives "<" and not "&lt;": the '&' produced by &amp; joins the following "lt;"
        // into a reference that is read in turn.
        QTest::newRow("amp then lt") << std::optional<QString>(QStringLiteral("&amp;lt;"))
                                     << QStringLiteral("<");
        // 38 is the decimal code of '&', so "&#38;amp;" first becomes "&amp;" and then a single
        // '&'.
        QTest::newRow("numeric 38 then amp")
            << std::optional<QString>(QStringLiteral("&#38;amp;")) << QStringLiteral("&");
        QTest::newRow("case-sensitive names")
            << std::optional<QString>(QStringLiteral("&AMP; &Amp;")) << QStringLiteral("&AMP; &Amp;");
        QTest::newRow("unknown names stay")
            << std::optional<QString>(QStringLiteral("&hearts;")) << QStringLiteral("&hearts;");
        QTest::newRow("german letters")
            << std::optional<QString>(QStringLiteral("&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig;"))
            << QStringLiteral("ÄÖÜäöüß");
        // &nbsp; must give U+00A0, a no-break space, and not an ordinary space.
        QTest::newRow("typography") << std::optional<QString>(
                                           QStringLiteral("&ndash;&mdash;&hellip;&euro;&nbsp;&trade;"))
                                    << QStringLiteral("–—…€\u00A0™");
        QTest::newRow("quotes") << std::optional<QString>(
                                       QStringLiteral("&lsquo;a&rsquo; &ldquo;b&rdquo; &quot;c&quot; &apos;"))
                                << QStringLiteral("‘a’ “b” \"c\" '");
        // 128512 lies beyond the 16-bit range, so the QString result holds it as a surrogate pair.
        QTest::newRow("astral code point")
            << std::optional<QString>(QStringLiteral("&#128512;")) << QStringLiteral("😀");
        // 1114112 is 0x110000, one past the highest Unicode code point, so the reference is left
        // unchanged.
        QTest::newRow("beyond unicode stays")
            << std::optional<QString>(QStringLiteral("&#1114112;")) << QStringLiteral("&#1114112;");
        // 0xD800 is a high surrogate, which is not a character on its own, so it is left as
        // written.
        QTest::newRow("lone surrogate stays")
            << std::optional<QString>(QStringLiteral("&#xD800;")) << QStringLiteral("&#xD800;");
        // The digits are far too many for any integer type, so the reference is left as written
        // rather than wrapped or cut.
        QTest::newRow("too long to read stays")
            << std::optional<QString>(QStringLiteral("&#99999999999999999999999;"))
            << QStringLiteral("&#99999999999999999999999;");
    }

    void decodes()
    {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, expected);
        QCOMPARE(decodeHtml(input), expected);
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHtmlDecoder)
#include "tst_html_decoder.moc"
