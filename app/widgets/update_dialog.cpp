/*
 * Drives the forced-update dialog. downloadAndInstall starts one run coroutine, which streams the
 * installer into a single file under the data folder, checks it with the injected verify function
 * and hands it to the URL opener. State lives in m_progress, whose presence is what downloading
 * means, and in m_error and m_refused. Every change emits changed, so all QML properties reread.
 * Failures go through fail, which records the text and clears progress, so the button and Escape
 * work again.
 */
#include "widgets/update_dialog.h"

#include "api/owned_reply.h"
#include "api/reply_end.h"
#include "platform/app_folders.h"
#include "platform/platform_registry.h"
#include "platform/url_opener.h"
#include "utils/app_paths.h"
#include "utils/background_file_writer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cmath>

namespace {

QString downloadFailed(const QString &reason)
{
    return QStringLiteral("Download fehlgeschlagen:\n") + reason;
}

QString notStarted(const QString &reason)
{
    return QStringLiteral("Installation konnte nicht gestartet werden.\n") + reason;
}

} // namespace

UpdateDialogState::UpdateDialogState(UpdateInfo info, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_info(std::move(info)), m_deps(std::move(dependencies))
{}

QCoro::Task<QString> UpdateDialogState::refuseUnverified(QString path)
{
    Q_UNUSED(path);
    co_return QStringLiteral("Für Installationspakete gibt es auf diesem System keine Signaturprüfung.");
}

QString UpdateDialogState::text() const
{
    return QStringLiteral("Version %1 ist verfügbar.\nDu musst aktualisieren um fortzufahren.")
        .arg(m_info.version);
}

QString UpdateDialogState::progressText() const
{
    if (!m_progress)
        return {};
    // Zero covers both the moment before the first byte and a download without a known size, so
    // both read as connecting.
    if (*m_progress <= 0)
        return QStringLiteral("Verbinde...");
    // Progress 0.456 becomes "46 %"; lround rounds halves away from zero.
    return QStringLiteral("%1 %").arg(int(std::lround(*m_progress * 100)));
}

QString UpdateDialogState::buttonText() const
{
    return downloading() ? QStringLiteral("Lädt...") : QStringLiteral("Jetzt installieren");
}

QString UpdateDialogState::targetPath() const
{
    const QString folder = appDataFilePath(m_deps.folders, QStringLiteral("updates"));
    if (folder.isEmpty())
        return {};
    // The installer keeps its kind ("lumtra-update.apk"); one file, replaced by each download.
    const QString suffix = QFileInfo(QUrl(m_info.url).path()).suffix();
    // A URL path "/files/app.apk" gives suffix "apk" and "lumtra-update.apk"; a path without a
    // suffix gives the bare "lumtra-update".
    return QDir(folder).filePath(suffix.isEmpty() ? QStringLiteral("lumtra-update")
                                                  : QStringLiteral("lumtra-update.") + suffix);
}

void UpdateDialogState::downloadAndInstall()
{
    // The returned task is not awaited; the guard keeps a second click from starting a parallel
    // run on the same file.
    if (!downloading())
        run();
}

void UpdateDialogState::fail(const QString &error)
{
    m_error = error;
    m_progress.reset();
    emit changed();
}

QCoro::Task<> UpdateDialogState::run()
{
    qDebug() << "[UpdateChecker] _downloadAndInstall started";
    // Setting progress before the first await makes downloading true at once, so a repeated click
    // is ignored.
    m_progress = 0.0;
    m_error.clear();
    m_refused = false;
    emit changed();

    const QString path = targetPath();
    if (path.isEmpty()) {
        fail(downloadFailed(
            PlatformRegistry::missingServiceError(QString::fromLatin1(AppFolders::serviceName))));
        co_return;
    }

    // The dialog can be deleted during any await, so self is checked after each one before members
    // are touched.
    QPointer<UpdateDialogState> self(this);
    BackgroundFileWriter writer(path);
    const QString openError = co_await writer.open();
    if (!self)
        co_return;
    if (!openError.isEmpty()) {
        fail(downloadFailed(openError));
        co_return;
    }

    QNetworkRequest request{QUrl(m_info.url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    OwnedReply reply(m_deps.network.get(request));
    QNetworkReply *raw = reply.get();
    // The stall timer is restarted by each chunk. When it fires it aborts the reply, and the flag
    // tells that timeout apart from other errors once the reply ends.
    bool stalled = false;
    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, raw, [raw, &stalled] {
        stalled = true;
        raw->abort();
    });
    // Progress counts the bytes received against the announced size; without a size it stays 0.
    // (The reply's own progress signal is held back for the first moments of a transfer.)
    qint64 received = 0;
    // Drains whatever is buffered; it is called once more after the end to take the last bytes.
    // Receiving 3 MB of an announced 12 MB gives progress 0.25.
    auto takeData = [this, self, raw, &writer, &stall, &received] {
        const QByteArray chunk = raw->readAll();
        if (chunk.isEmpty())
            return;
        stall.start();
        writer.write(chunk);
        received += chunk.size();
        const qint64 total = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!self || total <= 0)
            return;
        m_progress = double(received) / double(total);
        emit changed();
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, takeData);
    // The first start sets the interval to stallLimit; the argument-less restarts in takeData
    // reuse it.
    stall.start(m_deps.stallLimit);

    const QPointer<QNetworkReply> alive(raw);
    co_await ReplyEnd(raw);
    if (!alive) {
        // Its manager went and deleted it.
        (void)reply.release();
        co_await writer.finish(true);
        if (self)
            fail(downloadFailed(QStringLiteral("Anfrage abgebrochen")));
        co_return;
    }
    takeData();
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any status outside 2xx counts as broken, including 0 when no HTTP status came.
    const bool broken = stalled || raw->error() != QNetworkReply::NoError || status < 200 || status > 299;
    const QString writeFailure = co_await writer.finish(broken);
    if (!self)
        co_return;
    // A stall is reported first, because the abort it caused would otherwise surface as the
    // reply's own error text.
    if (stalled) {
        fail(downloadFailed(QStringLiteral("Zeitüberschreitung: keine Daten mehr erhalten")));
        co_return;
    }
    if (broken) {
        // A status above 299 names the code; anything else, such as 0, uses the reply's error
        // string.
        fail(downloadFailed(status > 299 ? QStringLiteral("Server: %1").arg(status) : raw->errorString()));
        co_return;
    }
    if (!writeFailure.isEmpty()) {
        fail(downloadFailed(writeFailure));
        co_return;
    }

    // Copying the function into the coroutine frame keeps it alive across the await even if the
    // dialog is deleted meanwhile.
    const std::function<QCoro::Task<QString>(QString)> verify = m_deps.verify;
    QCoro::Task<QString> check = verify(path);
    const QString refusal = co_await check;
    if (!refusal.isEmpty()) {
        co_await writer.remove();
        qDebug().noquote() << "[UpdateChecker] package refused:" << refusal;
        if (self) {
            m_refused = true;
            fail(notStarted(refusal));
        }
        co_return;
    }
    if (!self)
        co_return;
    if (!m_deps.opener || !m_deps.opener->openUrl(QUrl::fromLocalFile(path), {}))
        fail(notStarted(QStringLiteral("Die Datei konnte nicht geöffnet werden.")));
}
