#pragma once

#include "platform/media_picker.h"

#include <QPointer>
#include <QWindow>

class QQmlEngine;

// Picks files with the file dialog of Qt Quick Dialogs (the desktop's own dialog where the
// platform offers one), filtered by kind, in front of the main window.
class FileDialogPicker : public MediaPicker
{
    Q_OBJECT
public:
    explicit FileDialogPicker(QWindow *parentWindow, QObject *parent = nullptr);
    ~FileDialogPicker() override;

    QCoro::Task<QStringList> pick(Kind kind, bool multiple) override;

    // The dialog of a pick in progress, for tests; null when none is open.
    QObject *openDialog() const { return m_dialog; }

private:
    QQmlEngine &engine();

    QPointer<QWindow> m_parentWindow;
    // Only when the parent window brings no engine of its own.
    QQmlEngine *m_engine = nullptr;
    QPointer<QObject> m_dialog;
};
