/*
 * Turns a call-page frame description (format, size and per-plane offset and stride) plus a byte
 * buffer into a QVideoFrame, or an invalid frame when they do not match. shapeOf builds that
 * description as the frame code reads it, and the data rows walk the accepted and refused shapes.
 * pixelsLandInTheirPlanes then checks that bytes are read through the given offsets and strides,
 * skipping row padding.
 */
#include "call_video_frame.h"

#include <QTest>

#include <limits>

namespace {

// Each pair in planes becomes one layout entry, {offset, stride}, in plane order; the first pair
// is the luma or only plane.
QVariantMap shapeOf(const QString &format, int width, int height, const QList<QPair<qint64, qint64>> &planes)
{
    QVariantList layout;
    for (const auto &[offset, stride] : planes)
        layout.append(QVariantMap{{QStringLiteral("offset"), offset}, {QStringLiteral("stride"), stride}});
    return {{QStringLiteral("format"), format},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("layout"), layout}};
}

} // namespace

// A frame of the call page becomes a video frame only when its shape fits its pixels and a tile.
class TestCallVideoFrame : public QObject
{
    Q_OBJECT

private slots:
    void shapeDecides_data();
    void shapeDecides();
    void pixelsLandInTheirPlanes();
};

// Each row pairs a shape with the number of pixel bytes handed over and whether a frame must come
// out.
void TestCallVideoFrame::shapeDecides_data()
{
    QTest::addColumn<QVariantMap>("shape");
    QTest::addColumn<qsizetype>("pixelBytes");
    QTest::addColumn<bool>("valid");
    // 4 × 4 I420: a 16-byte luma plane and two 4-byte chroma planes.
    const QList<QPair<qint64, qint64>> i420{{0, 4}, {16, 2}, {20, 2}};
    QTest::newRow("I420") << shapeOf(QStringLiteral("I420"), 4, 4, i420) << qsizetype(24) << true;
    // 3 RGBA pixels take 12 bytes, padded to a 16-byte stride; the second row starts at 16 and
    // needs 12, so 28 bytes suffice.
    QTest::newRow("RGBA, padded rows")
        << shapeOf(QStringLiteral("RGBA"), 3, 2, {{0, 16}}) << qsizetype(28) << true;
    // With its neighbour, this row puts the limit between 640 and 641 pixels: 640 × 4 = 2560 bytes
    // a row passes, 641 does not.
    QTest::newRow("largest tile") << shapeOf(QStringLiteral("RGBA"), 640, 640, {{0, 2560}})
                                  << qsizetype(640 * 2560) << true;
    QTest::newRow("wider than a tile")
        << shapeOf(QStringLiteral("RGBA"), 641, 1, {{0, 2564}}) << qsizetype(2564) << false;
    QTest::newRow("unknown format") << shapeOf(QStringLiteral("YUY2"), 2, 2, {{0, 4}}) << qsizetype(8)
                                    << false;
    // Width 3 cannot be halved evenly for the chroma planes, so the same layout is refused.
    QTest::newRow("odd I420") << shapeOf(QStringLiteral("I420"), 3, 4, i420) << qsizetype(24) << false;
    QTest::newRow("a plane missing") << shapeOf(QStringLiteral("I420"), 4, 4, {{0, 4}, {16, 2}})
                                     << qsizetype(24) << false;
    // One byte under the 24 the I420 layout above ends at.
    QTest::newRow("pixels short") << shapeOf(QStringLiteral("I420"), 4, 4, i420) << qsizetype(23) << false;
    // Two RGBA pixels need 8 bytes a row, but the stride gives only 4.
    QTest::newRow("stride below a row")
        << shapeOf(QStringLiteral("RGBA"), 2, 2, {{0, 4}}) << qsizetype(16) << false;
    QTest::newRow("negative offset") << shapeOf(QStringLiteral("RGBA"), 2, 2, {{-8, 8}}) << qsizetype(16)
                                     << false;
    // Times the rows, the stride wraps round to a small number.
    QTest::newRow("stride that overflows")
        << shapeOf(QStringLiteral("RGBA"), 2, 4, {{0, std::numeric_limits<qint64>::max() / 3 * 2}})
        << qsizetype(32) << false;
    // The offset plus the 8 bytes of a row passes the largest qint64.
    QTest::newRow("offset that overflows")
        << shapeOf(QStringLiteral("RGBA"), 2, 2, {{std::numeric_limits<qint64>::max() - 4, 8}})
        << qsizetype(16) << false;
}

void TestCallVideoFrame::shapeDecides()
{
    QFETCH(QVariantMap, shape);
    QFETCH(qsizetype, pixelBytes);
    QFETCH(bool, valid);
    // The bytes all hold the same value; only their count matters here.
    const QVideoFrame frame = videoFrameFrom(shape, QByteArray(pixelBytes, '\x40'));
    QCOMPARE(frame.isValid(), valid);
    // Only a valid frame has a size to check, and it must equal the width and height of the shape.
    if (valid)
        QCOMPARE(frame.size(), QSize(shape.value(QStringLiteral("width")).toInt(),
                                     shape.value(QStringLiteral("height")).toInt()));
}

void TestCallVideoFrame::pixelsLandInTheirPlanes()
{
    // 2 × 2 NV12: luma 1 2 / 3 4 in rows of 3 bytes, then one interleaved chroma pair.
    const QByteArray pixels("\x01\x02\xff\x03\x04\xff\x05\x06", 8);
    // The luma plane starts at 0 with 3-byte rows, so byte 2 is padding; the chroma plane starts
    // at 6.
    QVideoFrame frame = videoFrameFrom(shapeOf(QStringLiteral("NV12"), 2, 2, {{0, 3}, {6, 2}}), pixels);
    QVERIFY(frame.isValid());
    QCOMPARE(frame.pixelFormat(), QVideoFrameFormat::Format_NV12);
    QVERIFY(frame.map(QVideoFrame::ReadOnly));
    const uchar *luma = frame.bits(0);
    // Reading the second row through the frame's own line length keeps the test working whether or
    // not the frame keeps the padding byte.
    const int line = frame.bytesPerLine(0);
    QCOMPARE((QList<int>{luma[0], luma[1], luma[line], luma[line + 1]}), (QList<int>{1, 2, 3, 4}));
    QCOMPARE((QList<int>{frame.bits(1)[0], frame.bits(1)[1]}), (QList<int>{5, 6}));
    frame.unmap();
}

QTEST_GUILESS_MAIN(TestCallVideoFrame)
#include "tst_call_video_frame.moc"
