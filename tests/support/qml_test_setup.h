#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>

#include <QSize>
#include <QVariantMap>

class QQmlEngine;
class QQuickItem;
class QQuickView;
class QQuickWindow;

// Makes the library's QML module, style, network image cache, picture limits and message previews
// available to an engine, as the program's start does.
void setUpQml(QQmlEngine &engine);

// Loads the library's `file` ("screens/sign_in/LoginScreen.qml") into `view` with its required
// `properties`, the root following the window's `size`, and shows it (offscreen). False, with the
// load errors logged, when the file does not load.
bool showView(QQuickView &view, const QString &file, const QVariantMap &properties, QSize size);
// The same for `qml`, a document the test writes: a root item around the views under test, so
// that their own sizes stay theirs.
bool showQml(QQuickView &view, const QByteArray &qml, const QVariantMap &properties, QSize size);

// The item named `objectName` anywhere in the window's item tree, popups included.
QQuickItem *findItem(QQuickWindow &window, const QString &objectName);

// Every item named `objectName` in `root`'s tree, `root` included, in tree order; the second
// only those that are visible.
QList<QQuickItem *> findItems(QQuickItem *root, const QString &objectName);
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);

// The visible text item in `root`'s tree (`root` included) that shows exactly `text`.
QQuickItem *visibleText(QQuickItem *root, const QString &text);

// The labels of the visible buttons in `root`'s tree that the style draws otherwise than written
// (in capitals); empty when every label reads as written.
QStringList buttonLabelsNotAsWritten(QQuickItem *root);

// What is wrong with how `popup` (a dialog, open in `window`) looks: not the dark style, a light
// background, or the text `title` too faint against the background. Empty when nothing is.
QString popupLookProblem(QQuickWindow &window, QObject *popup, const QString &title);

// Clicks the middle of an item where a member would see it: after a frame has laid the window out
// (see drawFrame), as a member can only click what was drawn.
void clickItem(QQuickWindow &window, QQuickItem *item);

// The offscreen window draws no frames of its own, and views and positioners lay their items out for
// the next frame: until then rows made or grown meanwhile sit where they were made. Draws one, so
// that what a test reads or clicks next is what a member would see.
void drawFrame(QQuickWindow &window);

// Saves the window as `name`.png when LUMTRA_SCREENSHOT_DIR names a folder (a run under Xvfb for
// the record).
void keepShot(QQuickWindow &window, const QString &name);

// Collects every warning an engine reports (binding errors, type errors, failed loads), so a
// view test can fail on any of them.
class QmlWarnings : public QObject
{
    Q_OBJECT
public:
    explicit QmlWarnings(QQmlEngine &engine);

    QList<QQmlError> warnings;
    QString text() const;
};
