#include "qml_test_setup.h"

#include "services/media/network_image_cache.h"
#include "theme/app_style.h"
#include "widgets/bubble/message_preview_provider.h"
#include "widgets/bubble/message_previews.h"

#include <QDebug>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

extern void qml_register_types_Lumtra();

void setUpQml(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Lumtra();
        installAppStyle();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The views' network pictures, kept for the test run as the program keeps them.
    static QTemporaryDir imageFolder;
    static NetworkImageCache images(imageFolder.path());
    engine.setNetworkAccessManagerFactory(&images);
    if (!engine.imageProvider(QString::fromLatin1(MessagePreviewProvider::providerId)))
        engine.addImageProvider(QString::fromLatin1(MessagePreviewProvider::providerId),
                                new MessagePreviewProvider(MessagePreviews::instance()));
}

namespace {

bool showSource(QQuickView &view, const QUrl &source, const QVariantMap &properties, QSize size)
{
    setUpQml(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setInitialProperties(properties);
    view.setSource(source);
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
    QTemporaryDir folder;
    QFile document(folder.filePath(QStringLiteral("TestView.qml")));
    if (!document.open(QIODevice::WriteOnly) || document.write(qml) != qml.size())
        return false;
    document.close();
    return showSource(view, QUrl::fromLocalFile(document.fileName()), properties, size);
}

namespace {

QQuickItem *findIn(QQuickItem *item, const QString &objectName)
{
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
        if (item->isVisible())
            found.append(item);
    }
    return found;
}

void clickItem(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

QmlWarnings::QmlWarnings(QQmlEngine &engine)
{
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
    if (!folder.isEmpty())
        window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
