#pragma once

#include "platform/image_cropper.h"

#include <QImage>
#include <QPointer>
#include <QWindow>

class QQmlEngine;

// Crops in a dialog over the main window: the picture fitted, a square frame the user drags,
// resizes by its corner and zooms with the mouse wheel, "Abbrechen" and "Übernehmen".
class DialogImageCropper : public ImageCropper
{
    Q_OBJECT
public:
    static constexpr int jpegQuality = 85;

    explicit DialogImageCropper(QWindow *parentWindow, QObject *parent = nullptr);
    ~DialogImageCropper() override;

    QCoro::Task<bool> crop(QString imagePath, QString targetPath) override;

    // Writes `frame` of `picture` as a JPEG of at most the output side; false when it cannot.
    static bool writeCrop(const QImage &picture, QRectF frame, const QString &targetPath);

    // The dialog of a crop in progress, for tests; null when none is open.
    QObject *openDialog() const { return m_dialog; }

private:
    QQmlEngine &engine();

    QPointer<QWindow> m_parentWindow;
    // Only when the parent window brings no engine of its own.
    QQmlEngine *m_engine = nullptr;
    QPointer<QObject> m_dialog;
};
