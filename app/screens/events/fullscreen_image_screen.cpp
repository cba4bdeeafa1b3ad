#include "screens/events/fullscreen_image_screen.h"

#include "api/request_helper.h"
#include "navigation/snack_bar_host.h"
#include "platform/share_sheet.h"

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
    const QString name = url.path().section(QLatin1Char('/'), -1);
    return name.isEmpty() ? QStringLiteral("flyer.jpg") : name;
}

QCoro::Task<> FullscreenImageScreenState::shareFlyer()
{
    QPointer<FullscreenImageScreenState> self(this);
    const QUrl url(m_imageUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
        co_return;
    }
    const RequestHelper helper(m_deps.network, nullptr);
    RequestOptions options{.url = url, .authenticated = false, .deadline = downloadTimeout, .log = false};
    const RequestResult result = co_await helper.send(options);
    if (!self)
        co_return;
    if (result.status != 200 || result.body.isEmpty()) {
        qDebug() << "[FullscreenImageScreen] flyer download failed, status" << result.status;
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
        co_return;
    }
    const QList<SharedFile> files{{.bytes = result.body, .mimeType = mimeTypeFromUrl(fileNameOf(url))}};
    const std::optional<QString> confirmation =
        m_deps.shareSheet ? m_deps.shareSheet->share(files, m_shareText) : std::nullopt;
    if (confirmation)
        m_deps.snackBars.show(*confirmation);
    else
        m_deps.snackBars.show(failureText, SnackBarHost::Kind::Error);
}
