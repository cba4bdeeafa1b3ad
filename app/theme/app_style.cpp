#include "theme/app_style.h"

#include "theme/app_theme.h"

#include <QColor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickStyle>
#include <QtQuickTemplates2/private/qquicktheme_p.h>

namespace {

// The style's defaults reach every window, popup and dialog, also those parented to a window's
// overlay, which do not inherit what a view sets on itself.
void setMaterialDefaults()
{
    const auto colour = [](QRgb rgb) { return QColor(rgb).name().toLatin1(); };
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", colour(ThemeValues::primary));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", colour(ThemeValues::primary));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_BACKGROUND", colour(ThemeValues::surface));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_FOREGROUND", colour(ThemeValues::onSurface));
}

// The Material style draws buttons, tabs and menus in capitals; the program's labels are used as
// written. The style sets its fonts when it is first imported, so it is imported here first.
void useLabelsAsWritten()
{
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick.Controls\nimport QtQuick.Controls.Material\nimport QtQml\nQtObject {}", QUrl());
        delete component.create();
    }
    QQuickTheme *theme = QQuickTheme::instance();
    if (!theme)
        return;
    for (int scope = QQuickTheme::System; scope <= QQuickTheme::Tumbler; ++scope) {
        QFont font = QQuickTheme::font(QQuickTheme::Scope(scope));
        if (font.capitalization() == QFont::MixedCase)
            continue;
        font.setCapitalization(QFont::MixedCase);
        theme->setFont(QQuickTheme::Scope(scope), font);
    }
}

} // namespace

void installAppStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    setMaterialDefaults();
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    useLabelsAsWritten();
}

void useStyleVariants(QQmlEngine &engine)
{
    // The selector picks up the style's name, which Qt Quick Controls adds as a static selector.
    if (!engine.findChild<QQmlFileSelector *>(QString(), Qt::FindDirectChildrenOnly))
        new QQmlFileSelector(&engine, &engine);
}
