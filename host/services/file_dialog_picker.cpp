/*
 * Opens a QtQuick.Dialogs FileDialog built from inline QML and returns the local paths the user
 * chose. pick fills the dialog's initial properties with a title, name filters by kind, the start
 * folder and the parent window, then awaits dialogAnswer and reads selectedFiles. m_dialog marks
 * an open dialog so that only one runs at a time, and a scope guard schedules its deletion when
 * pick ends. Refusal, a failed creation, a cancel or a destroyed picker all give an empty list.
 */
#include "services/file_dialog_picker.h"

#include "services/dialog_answer.h"
#include "services/dialog_engine.h"

#include <QDebug>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

namespace {

// FileDialog.fileMode of QtQuick.Dialogs.
constexpr int openFile = 0;
constexpr int openFiles = 1;

QStringList patterns(const QStringList &extensions)
{
    // Name filters match case-sensitively on Linux; photos often end in ".JPG".
    QStringList result;
    // Each extension yields a lower- and an upper-case pattern: "jpg" gives "*.jpg *.JPG"; mixed
    // case such as ".Jpg" matches neither.
    for (const QString &extension : extensions)
        result << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return result;
}

QStringList nameFilters(MediaPicker::Kind kind)
{
    const auto filter = [](const QString &label, const QStringList &extensions) {
        // For example "Bilder (*.jpg *.JPG *.jpeg *.JPEG …)", one filter per kind.
        return QStringList{label + QStringLiteral(" (") + patterns(extensions).join(QLatin1Char(' ')) +
                           QLatin1Char(')')};
    };
    switch (kind) {
    case MediaPicker::Kind::Image:
        return filter(QStringLiteral("Bilder"),
                      {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                       QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic")});
    case MediaPicker::Kind::Video:
        return filter(QStringLiteral("Videos"),
                      {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),
                       QStringLiteral("mkv"), QStringLiteral("webm")});
    case MediaPicker::Kind::Audio:
        return filter(QStringLiteral("Audiodateien"),
                      {QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("m4a"),
                       QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("opus")});
    // AnyFile gives no filter, so nameFilters is left out of the properties and the dialog's
    // default applies.
    case MediaPicker::Kind::AnyFile:
        break;
    }
    return {};
}

QString title(MediaPicker::Kind kind, bool multiple)
{
    switch (kind) {
    case MediaPicker::Kind::Image:
        // Only images get a plural title; video and audio keep the singular even when several
        // files may be chosen.
        return multiple ? QStringLiteral("Bilder auswählen") : QStringLiteral("Bild auswählen");
    case MediaPicker::Kind::Video:
        return QStringLiteral("Video auswählen");
    case MediaPicker::Kind::Audio:
        return QStringLiteral("Audiodatei auswählen");
    case MediaPicker::Kind::AnyFile:
        break;
    }
    return QStringLiteral("Datei auswählen");
}

// The user's pictures where the desktop has such a folder, else the home folder; never the
// program's working folder.
QUrl startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures location can be named without existing on disk, so its existence is checked
    // before it is used.
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

} // namespace

FileDialogPicker::FileDialogPicker(QWindow *parentWindow, QObject *parent)
    : MediaPicker(parent), m_parentWindow(parentWindow)
{}

FileDialogPicker::~FileDialogPicker() = default;

QQmlEngine &FileDialogPicker::engine()
{
    return dialogEngine(m_parentWindow.data(), m_engine, this);
}

QCoro::Task<QStringList> FileDialogPicker::pick(Kind kind, bool multiple)
{
    QPointer<FileDialogPicker> self(this);
    if (m_dialog) {
        qDebug() << "[FilePicker] a file dialog is already open";
        co_return {};
    }
    QQmlComponent component(&engine());
    // The component is built from inline data with an empty base URL, so it needs nothing from the
    // resources.
    component.setData("import QtQuick.Dialogs\nFileDialog {}", QUrl());
    QVariantMap properties{
        {QStringLiteral("fileMode"), multiple ? openFiles : openFile},
        {QStringLiteral("title"), title(kind, multiple)},
        {QStringLiteral("currentFolder"), startFolder()},
    };
    const QStringList filters = nameFilters(kind);
    if (!filters.isEmpty())
        properties.insert(QStringLiteral("nameFilters"), filters);
    // The parent window is passed only while the QPointer still holds it.
    if (m_parentWindow)
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue(m_parentWindow.data()));
    QObject *dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        qWarning().noquote() << "[FilePicker] cannot create the file dialog:" << component.errorString();
        co_return {};
    }
    // As a child of the picker the dialog dies with it, which the m_dialog check after the wait
    // relies on.
    dialog->setParent(this);
    m_dialog = dialog;
    const auto cleanup = qScopeGuard([dialog = QPointer<QObject>(dialog)] {
        if (dialog)
            dialog->deleteLater();
    });

    const bool accepted = co_await dialogAnswer(dialog);
    // m_dialog is null when the dialog was destroyed during the wait, so selectedFiles is never
    // read from a dead object.
    if (!self || !m_dialog || !accepted)
        co_return {};

    QStringList paths;
    const QList<QUrl> selected = m_dialog->property("selectedFiles").value<QList<QUrl>>();
    for (const QUrl &url : selected) {
        // Selected URLs that are not local files are dropped.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    co_return paths;
}
