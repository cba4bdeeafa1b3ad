#include "qml_test_setup.h"

#include "theme/app_style.h"

#include <QDebug>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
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
}

bool showView(QQuickView &view, const QString &file, const QVariantMap &properties, QSize size)
{
    setUpQml(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setInitialProperties(properties);
    view.setSource(QUrl(QStringLiteral("qrc:/Lumtra/") + file));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    view.show();
    return true;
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
