#include "theme/app_style.h"

#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QQuickStyle>

void installAppStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
