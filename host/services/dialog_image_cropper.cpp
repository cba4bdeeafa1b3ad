/*
 * Lets the user pick a square part of a picture in a QML dialog over the main window, then writes
 * that part as a JPEG. crop reads the picture, creates the dialog with a CropFrame sized to it,
 * waits for dialogAnswer and passes the frame's rectangle to writeCrop. m_dialog marks an open
 * dialog so that only one runs at a time, and a scope guard schedules the dialog's deletion
 * however crop ends. The QML engine comes from dialogEngine, which receives m_engine and this.
 */
#include "services/dialog_image_cropper.h"

#include "services/dialog_answer.h"
#include "services/dialog_engine.h"

#include "services/crop_frame.h"
#include "services/crop_geometry.h"

#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QUrl>

DialogImageCropper::DialogImageCropper(QWindow *parentWindow, QObject *parent)
    : ImageCropper(parent), m_parentWindow(parentWindow)
{}

DialogImageCropper::~DialogImageCropper() = default;

QQmlEngine &DialogImageCropper::engine()
{
    return dialogEngine(m_parentWindow.data(), m_engine, this);
}

bool DialogImageCropper::writeCrop(const QImage &picture, QRectF frame, const QString &targetPath)
{
    // CropGeometry fits the frame to the picture's size, toAlignedRect rounds it outward to whole
    // pixels, and the intersection keeps copy inside the picture; an empty area means there is
    // nothing to write.
    const QRect area = CropGeometry::fitted(frame, picture.size()).toAlignedRect() & picture.rect();
    if (area.isEmpty())
        return false;
    const int side = CropGeometry::outputSide(area);
    // IgnoreAspectRatio makes the result exactly side by side even when rounding or clipping left
    // the area not quite square.
    const QImage square =
        picture.copy(area).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: what was transparent turns white, not black.
    QImage opaque(square.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The painter ends with this block, before save, so all drawing is finished on the image
        // that gets written.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, square);
    }
    return opaque.save(targetPath, "JPEG", jpegQuality);
}

QCoro::Task<bool> DialogImageCropper::crop(QString imagePath, QString targetPath)
{
    // The cropper may be destroyed while the dialog is awaited; self tells whether members may
    // still be touched afterwards.
    QPointer<DialogImageCropper> self(this);
    QImageReader reader(imagePath);
    // With auto-transform, the picture's size and pixels follow the orientation stored in the
    // file.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        qDebug().noquote() << "[ImageCropper] cannot read the picture:" << reader.errorString();
        co_return false;
    }
    auto *quickView = qobject_cast<QQuickView *>(m_parentWindow.data());
    // The dialog needs the view's content item as its visual parent, so a window that is not a
    // QQuickView is refused.
    if (m_dialog || !quickView) {
        qDebug() << "[ImageCropper] no window to show the dialog in, or one is already open";
        co_return false;
    }

    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/host/CropDialog.qml")));
    // Qt 6.4 crashes when a component that did not load is asked for an object.
    if (!component.isReady()) {
        qWarning().noquote() << "[ImageCropper] cannot load the crop dialog:" << component.errorString();
        co_return false;
    }
    // The frame has no parent yet: if the dialog cannot be created it is deleted by hand,
    // otherwise the dialog takes it over.
    auto *frame = new CropFrame(picture.size());
    const QVariantMap properties{
        {QStringLiteral("parent"), QVariant::fromValue(quickView->contentItem())},
        {QStringLiteral("source"), QUrl::fromLocalFile(imagePath)},
        {QStringLiteral("frame"), QVariant::fromValue(static_cast<QObject *>(frame))},
    };
    QObject *dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        qWarning().noquote() << "[ImageCropper] cannot create the crop dialog:" << component.errorString();
        delete frame;
        co_return false;
    }
    // As a child of the dialog, the frame is found again by findChild and dies with it; the dialog
    // in turn dies with the cropper.
    frame->setParent(dialog);
    dialog->setParent(this);
    m_dialog = dialog;
    const auto cleanup = qScopeGuard([dialog = QPointer<QObject>(dialog)] {
        if (dialog)
            dialog->deleteLater();
    });

    const bool accepted = co_await dialogAnswer(dialog);
    // When the cropper is gone, its child dialog is gone too, so nothing is read from it.
    if (!self || !accepted)
        co_return false;
    // Looked up through the dialog rather than through frame, so a frame no longer under the
    // dialog gives false instead of a dangling pointer.
    const QPointer<CropFrame> chosen = dialog->findChild<CropFrame *>();
    if (!chosen)
        co_return false;
    const bool written = writeCrop(picture, chosen->rect(), targetPath);
    if (!written)
        qDebug() << "[ImageCropper] cannot write the cropped picture";
    co_return written;
}
