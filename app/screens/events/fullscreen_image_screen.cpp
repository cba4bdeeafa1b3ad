/*
 * Shares the fullscreen flyer. `shareFlyer` downloads the image, takes its MIME type from the file
 * name's extension and hands the bytes with the share text to the share sheet. Each outcome is
 * reported in a snack bar, with one failure text for every kind of failure.
 */
#include "screens/events/fullscreen_image_screen.h"

#include "navigation/snack_bar_host.h"
#include "platform/share_sheet.h"
#include "services/media/picture_fetch.h"

namespace {

const QString failureText = QStringLiteral("Flyer konnte nicht als Bild geteilt werden");

} // namespace

FullscreenImageScreenState::FullscreenImageScreenState(Dependencies dependencies, QString imageUrl,
                                                       QString shareText, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_imageUrl(std::move(imageUrl)),
      m_shareText(std::move(shareText))
{}

QString FullscreenImageScreenState::mimeTypeFromUrl(const QString &name)
{
    const QString lower = name.toLower();
    // Matched on the lowercased ending, so "FLYER.PNG" gives image/png; any other ending is taken
    // as JPEG.
    if (lower.endsWith(QLatin1StringView(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1StringView(".webp")))
        return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1StringView(".gif")))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

QString FullscreenImageScreenState::fileNameOf(const QUrl &url)
{
    // The path's last segment; an empty path, or one ending in a slash, falls back to flyer.jpg
    // and so to JPEG.
    const QString name = url.path().section(QLatin1Char('/'), -1);
    return name.isEmpty() ? QStringLiteral("flyer.jpg") : name;
}

QCoro::Task<> FullscreenImageScreenState::shareFlyer()
{
    QPointer<FullscreenImageScreenState> self(this);
    // Strict parsing plus a required scheme turn malformed or relative URLs away before any
    // download.
    const QUrl url(m_imageUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
        co_return;
    }
    const PictureFetch pictures(m_deps.network);
    const std::optional<QByteArray> flyer = co_await pictures.fetch(url, downloadTimeout);
    // The screen may have closed during the download.
    if (!self)
        co_return;
    if (!flyer) {
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
        co_return;
    }
    const QList<SharedFile> files{{.bytes = *flyer, .mimeType = mimeTypeFromUrl(fileNameOf(url))}};
    // Without a share sheet the attempt counts as failed; the text the sheet returns becomes the
    // success message.
    const std::optional<QString> confirmation =
        m_deps.shareSheet ? m_deps.shareSheet->share(files, m_shareText) : std::nullopt;
    if (confirmation)
        m_deps.snackBars.show(*confirmation);
    else
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
}
