/*
 * Puts an MPRIS player on the session bus and checks it as a bus client would. The tests cover its
 * fixed properties, the metadata and playback status that RadioAudioHandler pushes through it, and
 * bus methods coming back as command signals. initTestCase activates m_controls and only then
 * hands it to m_handler. The slots run in declaration order, so describesThePlayer still sees
 * Stopped before anything plays. The helpers call over the test's own session connection and wait
 * with the event loop turning, because the player answers from this same thread.
 */
#include "fake_audio_streams.h"
#include "services/mpris_media_controls.h"
#include "services/radio/radio_audio_handler.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// The well-known name and object path the player is expected to take on the bus.
const QString service = QStringLiteral("org.mpris.MediaPlayer2.lumtra");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A client of its own on the session bus; its calls wait with the event loop running, since the
// player answers on this same thread.
QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
    return QCoro::waitFor(qCoro(pending).waitForFinished());
}

// Reads one property through org.freedesktop.DBus.Properties.Get. An error reply yields an invalid
// QVariant, which fails the comparison instead of reading an argument that is not there.
QVariant busProperty(const QString &interface, const QString &name)
{
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // Get wraps the value in a variant, so it is unwrapped once; containers such as Metadata still
    // arrive as a QDBusArgument that the caller streams out.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// What the bus announces through PropertiesChanged.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    ChangeListener()
    {
        // Matches only the player's service and path; the slot's signature has to match the
        // signal's arguments for Qt to deliver it.
        QDBusConnection::sessionBus().connect(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), this, SLOT(changed(QString, QVariantMap, QStringList)));
    }

    QList<QVariantMap> changes;

public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        // Only Player interface changes are kept, so root interface announcements cannot shift the
        // counts the tests compare.
        if (interface == playerInterface)
            changes << properties;
    }
};

} // namespace

// The MPRIS player on a private session bus (the test runs under dbus-run-session).
class TestMediaControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
        // An empty string means activation succeeded; any text is the error.
        QCOMPARE(QCoro::waitFor(m_controls.activate(QStringLiteral("de.vardel.lumtra.audio"),
                                                    QStringLiteral("Lumtra Radio"))),
                 QString());
        // Wired after activation, so every later handler update reaches a player that is already
        // on the bus.
        m_handler.useMediaControls(&m_controls);
    }

    void describesThePlayer_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Identity") << rootInterface << "Identity" << QVariant(QStringLiteral("Lumtra Radio"));
        QTest::newRow("DesktopEntry")
            << rootInterface << "DesktopEntry" << QVariant(QStringLiteral("de.vardel.lumtra"));
        QTest::newRow("CanQuit") << rootInterface << "CanQuit" << QVariant(false);
        QTest::newRow("CanRaise") << rootInterface << "CanRaise" << QVariant(false);
        QTest::newRow("HasTrackList") << rootInterface << "HasTrackList" << QVariant(false);
        QTest::newRow("CanPlay") << playerInterface << "CanPlay" << QVariant(true);
        QTest::newRow("CanPause") << playerInterface << "CanPause" << QVariant(true);
        QTest::newRow("CanControl") << playerInterface << "CanControl" << QVariant(true);
        QTest::newRow("CanGoNext") << playerInterface << "CanGoNext" << QVariant(false);
        QTest::newRow("CanGoPrevious") << playerInterface << "CanGoPrevious" << QVariant(false);
        QTest::newRow("CanSeek") << playerInterface << "CanSeek" << QVariant(false);
        // Stopped holds here only because this slot runs before any test starts playback.
        QTest::newRow("PlaybackStatus")
            << playerInterface << "PlaybackStatus" << QVariant(QStringLiteral("Stopped"));
    }

    void describesThePlayer()
    {
        QFETCH(QString, interface);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QCOMPARE(busProperty(interface, name), value);
    }

    // Empty texts show the home station; the track id is an object path outside /org/mpris.
    void metadataOfTheRadio()
    {
        // The art here is a local file URL; the check below shows it does not reach mpris:artUrl,
        // while the https address later does.
        m_handler.updateNowPlaying(QString(), QString(), QStringLiteral("file:///etc/passwd"));
        QVariantMap metadata;
        // Metadata arrives as a map inside a QDBusArgument and is streamed into a QVariantMap.
        busProperty(playerInterface, QStringLiteral("Metadata")).value<QDBusArgument>() >> metadata;
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("RADIO-KALVORY"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
                 QStringList{QStringLiteral("Oi! Punk & Ska")});
        const QString trackId =
            metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        QVERIFY2(trackId.endsWith(QStringLiteral("lumtra_radio")) &&
                     !trackId.startsWith(QStringLiteral("/org/mpris")),
                 qPrintable(trackId));
        QVERIFY(!metadata.contains(QStringLiteral("mpris:artUrl")));

        // Created after the first update, so only the second update's announcement is counted, and
        // exactly one must arrive.
        ChangeListener listener;
        m_handler.updateNowPlaying(QStringLiteral("Schicht im Schacht"), QStringLiteral("Stahlkappe"),
                                   QStringLiteral("https://x/c.png"));
        QTRY_COMPARE(listener.changes.size(), 1);
        QVariantMap announced;
        listener.changes.constFirst().value(QStringLiteral("Metadata")).value<QDBusArgument>() >> announced;
        QCOMPARE(announced.value(QStringLiteral("xesam:title")).toString(),
                 QStringLiteral("Schicht im Schacht"));
        QCOMPARE(announced.value(QStringLiteral("mpris:artUrl")).toString(),
                 QStringLiteral("https://x/c.png"));
    }

    void playbackStatusFollowsThePlayer()
    {
        ChangeListener listener;
        // setSource answers with an empty string on success, just as activate does.
        QCOMPARE(QCoro::waitFor(m_handler.setSource(QUrl(QStringLiteral("http://x/s.mp3")))), QString());
        m_handler.play();
        // Playing is polled, since it may arrive later; Paused and Stopped below are read straight
        // after their calls.
        QTRY_COMPARE(busProperty(playerInterface, QStringLiteral("PlaybackStatus")).toString(),
                     QStringLiteral("Playing"));
        m_handler.pause();
        QCOMPARE(busProperty(playerInterface, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));
        m_handler.stop();
        QCOMPARE(busProperty(playerInterface, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Stopped"));
        // Collects each announced PlaybackStatus in order. A change without that key adds an empty
        // string and so breaks the comparison.
        const auto announced = [&listener] {
            QStringList statuses;
            for (const QVariantMap &change : std::as_const(listener.changes))
                statuses << change.value(QStringLiteral("PlaybackStatus")).toString();
            return statuses;
        };
        // Loading counts as paused.
        QTRY_COMPARE(announced(), (QStringList{QStringLiteral("Paused"), QStringLiteral("Playing"),
                                               QStringLiteral("Paused"), QStringLiteral("Stopped")}));
    }

    void busMethodsBecomeCommands_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("Play") << "Play" << QStringList{QStringLiteral("play")};
        QTest::newRow("Pause") << "Pause" << QStringList{QStringLiteral("pause")};
        // PlayPause becomes click, and Next and Previous emit nothing, though their calls still
        // get a normal reply.
        QTest::newRow("PlayPause") << "PlayPause" << QStringList{QStringLiteral("click")};
        QTest::newRow("Stop") << "Stop" << QStringList{QStringLiteral("stop")};
        QTest::newRow("Next") << "Next" << QStringList();
        QTest::newRow("Previous") << "Previous" << QStringList();
    }

    void busMethodsBecomeCommands()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, commands);
        // Spies on the controls' own signal, so only the mapping from bus method to command is
        // checked.
        QSignalSpy spy(&m_controls, &MediaControls::command);
        // The spy is read without any wait, so the command must be emitted by the time the reply
        // comes back.
        QCOMPARE(call(playerInterface, method).type(), QDBusMessage::ReplyMessage);
        QStringList received;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            received << arguments.constFirst().toString();
        QCOMPARE(received, commands);
    }

    void volumeWritesDoNothing()
    {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                 {playerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2))});
        // The Set is accepted with a normal reply, yet Volume still reads 1.0.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(busProperty(playerInterface, QStringLiteral("Volume")).toDouble(), 1.0);
    }

    // m_controls already holds the plain name, so a second activation still succeeds and registers
    // the name plus .instance and the process id.
    void secondPlayerTakesAnInstanceName()
    {
        MprisMediaControls second;
        QCOMPARE(QCoro::waitFor(second.activate(QStringLiteral("de.vardel.lumtra.audio"),
                                                QStringLiteral("Lumtra Radio"))),
                 QString());
        const QString instance =
            service + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(instance).value());
    }

    void withoutABusActivationFailsAtOnce()
    {
        // An address whose socket path does not exist, so connecting cannot succeed.
        MprisMediaControls controls(QStringLiteral("unix:path=/nonexistent/lumtra-bus"));
        QElapsedTimer clock;
        clock.start();
        const QString error = QCoro::waitFor(controls.activate(QStringLiteral("x"), QStringLiteral("y")));
        QVERIFY(!error.isEmpty());
        // The failure must come within a second, not after a bus timeout; the elapsed time is
        // printed if it does not.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    // Declared before m_handler, so it is built first and destroyed last, outliving the handler
    // that keeps its address from useMediaControls.
    MprisMediaControls m_controls;
    RadioAudioHandler m_handler{std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua"))};
};

QTEST_GUILESS_MAIN(TestMediaControls)
#include "tst_media_controls.moc"
