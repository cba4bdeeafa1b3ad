/*
 * Puts the first shared picture and the text on the clipboard together. Only a file that QImage
 * can decode is taken, and any files after the first are ignored.
 */
#include "services/clipboard_share_sheet.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

std::optional<QString> ClipboardShareSheet::share(const QList<SharedFile> &files, const QString &text)
{
    // nullopt means nothing was shared; on success the returned string is the message shown to the
    // user.
    if (files.isEmpty())
        return std::nullopt;
    const SharedFile &file = files.first();
    const QImage image = QImage::fromData(file.bytes);
    if (image.isNull()) {
        qDebug() << "[ClipboardShareSheet] not a picture:" << file.mimeType;
        return std::nullopt;
    }
    // QClipboard::setMimeData takes ownership of this object.
    auto *data = new QMimeData;
    data->setImageData(image);
    // The picture as it arrived too, for programs that take the original format.
    data->setData(file.mimeType, file.bytes);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
    return QStringLiteral("Flyer und Text in die Zwischenablage kopiert");
}
