// GStreamer's headers come first: GLib names parameters "signals", which Qt defines as a keyword.
#include <gst/gst.h>

#include "services/gst_audio_stream_player.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// playbin's "flags": no video and no subtitles for a radio stream.
constexpr guint playVideo = 0x1;
constexpr guint playText = 0x4;

// Takes ownership of error and frees it; when error is null the fallback text is used.
QString errorText(GError *error, const char *fallback)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString::fromLatin1(fallback);
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

GstAudioStreamPlayer::GstAudioStreamPlayer(const StreamPlayerOptions &options, QObject *parent)
    : AudioStreamPlayer(parent), m_sourceSettings{options.userAgent.toUtf8(),
                                                  unsigned(options.silenceLimit.count())}
{
    // A single worker thread runs the state changes one after another, in call order, off the
    // caller's thread.
    m_worker.setMaxThreadCount(1);
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    // With no pipeline, m_pipeline stays null: setSource returns m_brokenReason, and stop and
    // clearSource do nothing.
    if (!playbin) {
        m_brokenReason = QStringLiteral("GStreamer has no playbin");
        return;
    }
    GError *error = nullptr;
    // The sink comes from the options' description; TRUE ghosts its unlinked pads so the bin can
    // serve as playbin's audio sink.
    GstElement *sink = gst_parse_bin_from_description(options.sink.toUtf8().constData(), TRUE, &error);
    if (!sink) {
        m_brokenReason =
            QStringLiteral("no audio output \"%1\": %2").arg(options.sink, errorText(error, "?"));
        gst_object_unref(playbin);
        return;
    }
    // Parsing can succeed and still leave a non-fatal error, which is freed here.
    if (error)
        g_error_free(error);
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    // Reading the flags first keeps playbin's other defaults and clears only video and subtitles.
    g_object_set(playbin, "flags", flags & ~(playVideo | playText), "audio-sink", sink, nullptr);
    // The callback gets the address of m_sourceSettings, a member that lives as long as the
    // pipeline.
    g_signal_connect(playbin, "source-setup", G_CALLBACK(&GstAudioStreamPlayer::setUpSource),
                     &m_sourceSettings);
    GstBus *bus = gst_element_get_bus(playbin);
    // The sync handler runs on GStreamer's threads; busMessage only forwards messages to this
    // object's thread.
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&GstAudioStreamPlayer::busMessage),
                             this, nullptr);
    gst_object_unref(bus);
    m_pipeline = playbin;
}

GstAudioStreamPlayer::~GstAudioStreamPlayer()
{
    // finishOpen first hands a pending setSource its error; waitForDone then ensures that no
    // worker task still uses the pipeline.
    finishOpen(QStringLiteral("the player was closed"));
    m_worker.waitForDone();
    if (!m_pipeline)
        return;
    // Joins GStreamer's threads: no message arrives after this.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(m_pipeline);
    // The handler is removed before the last reference goes, so it never sees a freed player.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

QCoro::Task<QString> GstAudioStreamPlayer::setSource(QUrl url)
{
    if (!m_pipeline)
        co_return QString(m_brokenReason);
    // A setSource still waiting gets an error before the new open takes its place.
    finishOpen(QStringLiteral("a newer source replaced this one"));
    auto open = std::make_shared<Open>();
    m_open = open;
    m_hasSource = true;
    // The uri is set from the NULL state; the PAUSED target prerolls without playing, and the
    // pipeline's ASYNC_DONE then completes the open.
    startRun(GST_STATE_NULL, url.toEncoded(), GST_STATE_PAUSED);
    setStates(ProcessingState::Loading, false);
    OpenAwaiter outcome{open};
    // Answers an empty text once the pipeline has prerolled, otherwise the reason given to
    // finishOpen.
    co_return co_await outcome;
}

void GstAudioStreamPlayer::play()
{
    if (!m_hasSource)
        return;
    // After an end, a failure or a stop the pipeline starts over.
    if (m_processingState == ProcessingState::Idle || m_processingState == ProcessingState::Completed) {
        startRun(GST_STATE_READY, std::nullopt, GST_STATE_PLAYING);
        setStates(ProcessingState::Loading, true);
        return;
    }
    // While the buffer is below 100 the pipeline only pauses; a later BUFFERING message at 100
    // switches it to PLAYING.
    requestState(m_bufferPercent < 100 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    setStates(m_processingState, true);
}

void GstAudioStreamPlayer::pause()
{
    // In Idle or Completed no state is requested; a later play starts a new run.
    if (m_processingState != ProcessingState::Idle && m_processingState != ProcessingState::Completed)
        requestState(GST_STATE_PAUSED);
    setStates(m_processingState, false);
}

void GstAudioStreamPlayer::stop()
{
    if (!m_pipeline)
        return;
    finishOpen(QStringLiteral("stopped"));
    // READY keeps the uri, and with no target the pipeline stays in READY.
    startRun(GST_STATE_READY, std::nullopt, std::nullopt);
    setStates(ProcessingState::Idle, false);
}

void GstAudioStreamPlayer::clearSource()
{
    if (!m_pipeline)
        return;
    finishOpen(QStringLiteral("the source was cleared"));
    m_hasSource = false;
    // An empty uri is set as null, which clears the pipeline's uri.
    startRun(GST_STATE_NULL, QByteArray(), std::nullopt);
    setStates(ProcessingState::Idle, false);
}

void GstAudioStreamPlayer::startRun(int reset, std::optional<QByteArray> uri, std::optional<int> target)
{
    // Run numbers discard stale messages: m_requestedRun becomes, say, 5 at once, and messages
    // queued from run 4 are handled while m_activeRun is still 4, so they are dropped until the
    // worker's queued assignment makes it 5.
    const quint64 run = ++m_requestedRun;
    m_prerolled = false;
    // A new run counts as fully buffered until a BUFFERING message says otherwise.
    m_bufferPercent = 100;
    // The extra reference keeps the pipeline alive while the task runs and is released at its end.
    GstElement *pipeline = GST_ELEMENT(gst_object_ref(m_pipeline));
    m_worker.start([this, pipeline, run, reset, uri = std::move(uri), target] {
        gst_element_set_state(pipeline, GstState(reset));
        if (uri)
            g_object_set(pipeline, "uri", uri->isEmpty() ? nullptr : uri->constData(), nullptr);
        // Every message of the runs before was posted by now.
        QMetaObject::invokeMethod(
            this, [this, run] { m_activeRun = run; }, Qt::QueuedConnection);
        if (target)
            gst_element_set_state(pipeline, GstState(*target));
        gst_object_unref(pipeline);
    });
}

void GstAudioStreamPlayer::requestState(int state)
{
    GstElement *pipeline = GST_ELEMENT(gst_object_ref(m_pipeline));
    m_worker.start([pipeline, state] {
        gst_element_set_state(pipeline, GstState(state));
        gst_object_unref(pipeline);
    });
}

// Runs on a GStreamer thread. Only five message types go on to handleMessage; every message is
// dropped from the bus, since it is handled here.
int GstAudioStreamPlayer::busMessage(GstBus *, GstMessage *message, void *player)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_BUFFERING:
    case GST_MESSAGE_ASYNC_DONE:
        break;
    default:
        return GST_BUS_DROP;
    }
    auto *self = static_cast<GstAudioStreamPlayer *>(player);
    // The shared_ptr holds a reference until the last copy of the queued lambda goes, then unrefs
    // the message.
    std::shared_ptr<GstMessage> held(gst_message_ref(message), &gst_message_unref);
    QMetaObject::invokeMethod(
        self, [self, held] { self->handleMessage(held.get()); }, Qt::QueuedConnection);
    return GST_BUS_DROP;
}

// Called for each new source element; only properties that the element's class has are set, so
// sources without them are left as they are.
void GstAudioStreamPlayer::setUpSource(GstElement *, GstElement *source, void *settings)
{
    const auto *wanted = static_cast<const SourceSettings *>(settings);
    GObjectClass *kind = G_OBJECT_GET_CLASS(source);
    if (g_object_class_find_property(kind, "user-agent"))
        g_object_set(source, "user-agent", wanted->userAgent.constData(), nullptr);
    if (g_object_class_find_property(kind, "timeout"))
        g_object_set(source, "timeout", wanted->silenceSeconds, nullptr);
    // A silent or dropped stream ends playback; it is not opened again behind the user's back.
    if (g_object_class_find_property(kind, "retries"))
        g_object_set(source, "retries", 0, nullptr);
}

void GstAudioStreamPlayer::handleMessage(GstMessage *message)
{
    if (m_activeRun != m_requestedRun)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        // ASYNC_DONE from child elements is ignored; only the pipeline's own message marks the
        // preroll.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            return;
        m_prerolled = true;
        if (m_open)
            qDebug() << "[AudioStream] ready to play";
        finishOpen(QString());
        // For example, a preroll reached with the buffer at 40 % reports Buffering rather than
        // Ready.
        setStates(m_bufferPercent < 100 ? ProcessingState::Buffering : ProcessingState::Ready, m_playing);
        return;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        const bool wasFull = m_bufferPercent >= 100;
        m_bufferPercent = percent;
        // While playing, the pipeline is only switched when the level crosses 100: 100 to 40
        // pauses, 40 to 70 does nothing, 70 to 100 plays.
        if (m_playing && wasFull != (percent >= 100))
            requestState(percent >= 100 ? GST_STATE_PLAYING : GST_STATE_PAUSED);
        if (percent < 100)
            setStates(ProcessingState::Buffering, m_playing);
        else
            setStates(m_prerolled ? ProcessingState::Ready : ProcessingState::Loading, m_playing);
        return;
    }
    case GST_MESSAGE_EOS:
        finishOpen(QStringLiteral("the stream ended"));
        setStates(ProcessingState::Completed, false);
        return;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *details = nullptr;
        gst_message_parse_error(message, &error, &details);
        const QString reason = errorText(error, "playback failed");
        qDebug().noquote() << "[AudioStream] error from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":"
                           << reason << "-" << details;
        g_free(details);
        fail(reason);
        return;
    }
    case GST_MESSAGE_WARNING: {
        // An automatic output that finds no sound device warns and plays into a silent stand-in:
        // nothing would be heard while the radio says it plays.
        GstObject *source = GST_MESSAGE_SRC(message);
        GstElementFactory *factory =
            GST_IS_ELEMENT(source) ? gst_element_get_factory(GST_ELEMENT(source)) : nullptr;
        // Warnings from any element other than autoaudiosink are ignored.
        if (!factory || qstrcmp(GST_OBJECT_NAME(factory), "autoaudiosink") != 0)
            return;
        GError *error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        const QString reason = QStringLiteral("no audio output: ") + errorText(error, "no sound device");
        qDebug().noquote() << "[AudioStream]" << reason;
        fail(reason);
        return;
    }
    default:
        return;
    }
}

void GstAudioStreamPlayer::fail(const QString &reason)
{
    finishOpen(reason);
    // A failed pipeline keeps its source; a later play starts it over.
    startRun(GST_STATE_READY, std::nullopt, std::nullopt);
    setStates(ProcessingState::Idle, false);
}

void GstAudioStreamPlayer::finishOpen(const QString &error)
{
    // Clearing m_open first makes every later finishOpen a no-op until the next setSource.
    const std::shared_ptr<Open> open = std::exchange(m_open, nullptr);
    if (!open)
        return;
    open->error = error;
    open->done = true;
    // Resumed from the event loop: the waiting caller never runs inside this player's methods.
    if (open->waiting) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [open] { open->waiting.resume(); }, Qt::QueuedConnection);
    }
}

void GstAudioStreamPlayer::setStates(ProcessingState processing, bool playing)
{
    // stateChanged is emitted only when either value really changes.
    if (processing == m_processingState && playing == m_playing)
        return;
    m_processingState = processing;
    m_playing = playing;
    emit stateChanged();
}
