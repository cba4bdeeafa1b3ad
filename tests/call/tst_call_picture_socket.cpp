/*
 * Tests CallPictureSocket, a WebSocket server that hands out its own address. A client sends
 * binary messages made of a four-byte little-endian header length, a JSON header and the pixel
 * bytes. The largest allowed frame must arrive through pictureArrived as the track id, the header
 * map and the pixels, and the page must be answered with a text message and stay connected. A
 * client on a guessed path, or a second client while a page is connected, gets disconnected. A
 * message one pixel row too large closes the page's socket with the too-much-data close code. Each
 * test creates its own socket server.
 */
#include "call_picture_socket.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QtEndian>

#include <memory>

namespace {

// One message as the call page sends it: the header's length (little-endian), the header, the pixels.
QByteArray pageMessage(const QByteArray &header, qsizetype pixelBytes)
{
    // The four uninitialized bytes are overwritten with the length; for example, a 100-byte header
    // gives 64 00 00 00.
    QByteArray message(4, Qt::Uninitialized);
    qToLittleEndian(quint32(header.size()), message.data());
    return message + header + QByteArray(pixelBytes, '\x7f');
}

// A 640 by 640 RGBA frame has a row stride of 640 × 4 = 2560 bytes.
const QByteArray frameHeader =
    R"({"trackId":"TR_v1","format":"RGBA","width":640,"height":640,"layout":[{"offset":0,"stride":2560}]})";

} // namespace

// The road of the call page's frames: only the page told the address gets in, one at a time, and
// no message is larger than a frame of the largest tile.
class TestCallPictureSocket : public QObject
{
    Q_OBJECT

private slots:
    void largestFrameArrivesAndIsAnswered();
    void strangersAreTurnedAway_data();
    void strangersAreTurnedAway();
    void oversizedMessageClosesTheSocket();

private:
    // A client connected to `address`; null when the connection did not open.
    std::unique_ptr<QWebSocket> connected(const QString &address)
    {
        // The spy exists before open(), so a quick connection is not missed. The test waits at
        // most 5 seconds.
        auto socket = std::make_unique<QWebSocket>();
        QSignalSpy opened(socket.get(), &QWebSocket::connected);
        socket->open(QUrl(address));
        if (!opened.wait(5000))
            return nullptr;
        return socket;
    }
};

void TestCallPictureSocket::largestFrameArrivesAndIsAnswered()
{
    CallPictureSocket pictures;
    QVERIFY(!pictures.address().isEmpty());
    std::unique_ptr<QWebSocket> page = connected(pictures.address());
    QVERIFY(page);
    QSignalSpy arrived(&pictures, &CallPictureSocket::pictureArrived);
    QSignalSpy answered(page.get(), &QWebSocket::textMessageReceived);
    // Multiplying in qsizetype keeps the largestSide × largestSide × 4 bytes of an RGBA frame from
    // overflowing int.
    const qsizetype pixelBytes =
        qsizetype(CallPictureSocket::largestSide) * CallPictureSocket::largestSide * 4;
    page->sendBinaryMessage(pageMessage(frameHeader, pixelBytes));
    // The text answer is awaited first; by then the frame has been reported once, with its track
    // id, header map and pixels as signal arguments 0, 1 and 2.
    QVERIFY(answered.wait(5000));
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived[0][0].toString(), QStringLiteral("TR_v1"));
    QCOMPARE(arrived[0][1].toMap().value(QStringLiteral("width")).toInt(), 640);
    QCOMPARE(arrived[0][2].toByteArray().size(), pixelBytes);
    QCOMPARE(page->state(), QAbstractSocket::ConnectedState);
}

void TestCallPictureSocket::strangersAreTurnedAway_data()
{
    QTest::addColumn<bool>("secretKnown");
    QTest::addColumn<bool>("pageConnected");
    // The first row uses a guessed path with no page connected. The second row uses the right
    // address while a page is already connected.
    QTest::newRow("without the secret") << false << false;
    QTest::newRow("a second page") << true << true;
}

void TestCallPictureSocket::strangersAreTurnedAway()
{
    QFETCH(bool, secretKnown);
    QFETCH(bool, pageConnected);
    CallPictureSocket pictures;
    std::unique_ptr<QWebSocket> page;
    if (pageConnected) {
        page = connected(pictures.address());
        QVERIFY(page);
    }
    QUrl address(pictures.address());
    if (!secretKnown)
        address.setPath(QStringLiteral("/guessed"));
    QWebSocket stranger;
    QSignalSpy closed(&stranger, &QWebSocket::disconnected);
    stranger.open(address);
    // Either kind of stranger must be disconnected within 5 seconds.
    QVERIFY(closed.wait(5000));
    QSignalSpy arrived(&pictures, &CallPictureSocket::pictureArrived);
    // The connected page must still deliver a frame after the stranger was turned away.
    if (page) {
        page->sendBinaryMessage(pageMessage(frameHeader, 16));
        QTRY_COMPARE(arrived.size(), 1);
    }
}

void TestCallPictureSocket::oversizedMessageClosesTheSocket()
{
    CallPictureSocket pictures;
    std::unique_ptr<QWebSocket> page = connected(pictures.address());
    QVERIFY(page);
    QSignalSpy arrived(&pictures, &CallPictureSocket::pictureArrived);
    QSignalSpy closed(page.get(), &QWebSocket::disconnected);
    // A pixel row more than the largest frame.
    const qsizetype pixelBytes =
        qsizetype(CallPictureSocket::largestSide + 1) * CallPictureSocket::largestSide * 4;
    // The header is filled with spaces to the largest allowed header length, so only the pixel
    // part is over the limit.
    page->sendBinaryMessage(pageMessage(QByteArray(CallPictureSocket::largestHeader, ' '), pixelBytes));
    QVERIFY(closed.wait(5000));
    // The page is closed with the WebSocket close code for too much data, and no picture is
    // reported.
    QCOMPARE(page->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QCOMPARE(arrived.size(), 0);
}

QTEST_GUILESS_MAIN(TestCallPictureSocket)
#include "tst_call_picture_socket.moc"
