/*
 * Gives view tests a QML engine set up like the program's and loads library or test-written
 * documents into offscreen views. It also offers tree searches, clicks, frame drawing, screenshots
 * and look checks over the loaded items. Searches walk childItems depth-first, each parent before
 * its children. QmlWarnings collects an engine's warnings for a fixture to report.
 */
#include "qml_test_setup.h"

#include "services/media/download_limits.h"
#include "services/media/network_image_cache.h"
#include "theme/app_style.h"
#include "widgets/bubble/message_preview_provider.h"
#include "widgets/bubble/message_previews.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

extern void qml_register_types_Lumtra();

void setUpQml(QQmlEngine &engine)
{
    // Process-wide set-up runs once, however many engines are prepared.
    static const bool registered = [] {
        qml_register_types_Lumtra();
        installAppStyle();
        QImageReader::setAllocationLimit(DownloadLimits::decodedPictureMiB);
        return true;
    }();
    Q_UNUSED(registered);
    useStyleVariants(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The views' network pictures, kept for the test run as the program keeps them.
    static QTemporaryDir imageFolder;
    // Static, so one folder and one cache outlive every engine; an engine does not take ownership
    // of its factory.
    static NetworkImageCache images(imageFolder.path());
    engine.setNetworkAccessManagerFactory(&images);
    // Guarded so that preparing the same engine twice does not add the provider again.
    if (!engine.imageProvider(QString::fromLatin1(MessagePreviews::providerId)))
        engine.addImageProvider(QString::fromLatin1(MessagePreviews::providerId),
                                new MessagePreviewProvider(MessagePreviews::instance()));
}

namespace {

bool showSource(QQuickView &view, const QUrl &source, const QVariantMap &properties, QSize size)
{
    setUpQml(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Size and initial properties are set before setSource, since required properties must be in
    // place when the root is created.
    view.resize(size);
    view.setInitialProperties(properties);
    view.setSource(source);
    // Any status but Ready, one still loading included, counts as failure, and the window is not
    // shown.
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    view.show();
    return true;
}

} // namespace

bool showView(QQuickView &view, const QString &file, const QVariantMap &properties, QSize size)
{
    return showSource(view, QUrl(QStringLiteral("qrc:/Lumtra/") + file), properties, size);
}

bool showQml(QQuickView &view, const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    // The folder and document are deleted when this returns, so the view must have read the
    // document within setSource.
    QTemporaryDir folder;
    QFile document(folder.filePath(QStringLiteral("TestView.qml")));
    // A short write fails the load rather than loading a truncated document.
    if (!document.open(QIODevice::WriteOnly) || document.write(qml) != qml.size())
        return false;
    document.close();
    return showSource(view, QUrl::fromLocalFile(document.fileName()), properties, size);
}

namespace {

QQuickItem *findIn(QQuickItem *item, const QString &objectName)
{
    // Pre-order, first match wins: a matching item hides any same-named items below it.
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *findItem(QQuickWindow &window, const QString &objectName)
{
    return findIn(window.contentItem(), objectName);
}

QList<QQuickItem *> findItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (root->objectName() == objectName)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += findItems(child, objectName);
    return found;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : findItems(root, objectName)) {
        // isVisible is the effective visibility, so an item under a hidden parent is left out.
        if (item->isVisible())
            found.append(item);
    }
    return found;
}

void clickItem(QQuickWindow &window, QQuickItem *item)
{
    drawFrame(window);
    // Example: an item at scene (10, 20) sized 100 by 40 is clicked at (60, 40); toPoint rounds
    // fractional centres.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// grabWindow renders one frame synchronously; the image itself is thrown away.
void drawFrame(QQuickWindow &window)
{
    (void)window.grabWindow();
}

QStringList buttonLabelsNotAsWritten(QQuickItem *root)
{
    QStringList found;
    if (root->inherits("QQuickAbstractButton") && root->isVisible()) {
        const QString text = root->property("text").toString();
        // Any capitalization but MixedCase counts; invisible buttons are skipped, but their
        // children are still searched.
        if (!text.isEmpty() && root->property("font").value<QFont>().capitalization() != QFont::MixedCase)
            found.append(text);
    }
    for (QQuickItem *child : root->childItems())
        found += buttonLabelsNotAsWritten(child);
    return found;
}

QQuickItem *visibleText(QQuickItem *root, const QString &text)
{
    // Exact equality, not substring, and the first visible match in pre-order.
    if (root->inherits("QQuickText") && root->isVisible() && root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = visibleText(child, text))
            return found;
    }
    return nullptr;
}

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        // Turns a gamma-encoded channel in 0 to 1 into linear light; white gives 1 and black gives
        // 0.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast of two colours as the web's accessibility rules measure it (1 to 21).
double contrast(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // Adding 0.05 keeps the ratio finite: white on black gives 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

QString popupLookProblem(QQuickWindow &window, QObject *popup, const QString &title)
{
    // Material.theme, read as the popup's own file reads it.
    QQmlContext *context = qmlContext(popup);
    if (!context)
        return QStringLiteral("the popup has no QML context");
    // Resolving the attached property through the popup's context uses that file's imports.
    const QQmlProperty theme(popup, QStringLiteral("Material.theme"), context);
    if (!theme.isValid() || theme.read().toInt() != 1)
        return QStringLiteral("not the dark style: %1").arg(theme.read().toInt());
    auto *background = popup->property("background").value<QQuickItem *>();
    if (!background)
        return QStringLiteral("no background");
    const QColor fill = background->property("color").value<QColor>();
    // Lightness above 0.3 on the 0 to 1 scale counts as light.
    if (fill.lightnessF() > 0.3)
        return QStringLiteral("light background %1").arg(fill.name());
    QQuickItem *titleItem = visibleText(window.contentItem(), title);
    if (!titleItem)
        return QStringLiteral("no visible title \"%1\"").arg(title);
    const QColor ink = titleItem->property("color").value<QColor>();
    // 4.5 is the least ratio accepted for the title.
    if (contrast(ink, fill) < 4.5)
        return QStringLiteral("title %1 on %2 is too faint").arg(ink.name(), fill.name());
    return {};
}

QmlWarnings::QmlWarnings(QQmlEngine &engine)
{
    // Passing `this` as context ends the connection when the collector is destroyed; each batch is
    // appended in arrival order.
    connect(&engine, &QQmlEngine::warnings, this,
            [this](const QList<QQmlError> &errors) { warnings.append(errors); });
}

QString QmlWarnings::text() const
{
    QStringList lines;
    for (const QQmlError &error : warnings)
        lines.append(error.toString());
    return lines.join(QLatin1Char('\n'));
}

void keepShot(QQuickWindow &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMTRA_SCREENSHOT_DIR");
    // Unset or empty leaves nothing saved; a failed save is ignored.
    if (!folder.isEmpty())
        window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
