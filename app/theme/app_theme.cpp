#include "theme/app_theme.h"

QFont AppTheme::font(const QString &family, int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont result(family);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

QFont AppTheme::appBarTitleFont()
{
    return font(condensedFontFamily(), 20, QFont::Bold, 0.5);
}

QFont AppTheme::chipLabelFont()
{
    return font(fontFamily(), 12, QFont::Normal);
}

QFont AppTheme::headlineLarge()
{
    return font(fontFamily(), 28, QFont::ExtraBold);
}

QFont AppTheme::headlineMedium()
{
    return font(fontFamily(), 22, QFont::Bold);
}

QFont AppTheme::titleLarge()
{
    return font(fontFamily(), 18, QFont::Bold);
}

QFont AppTheme::titleMedium()
{
    return font(fontFamily(), 15, QFont::DemiBold);
}

QFont AppTheme::bodyLarge()
{
    return font(fontFamily(), 15, QFont::Normal);
}

QFont AppTheme::bodyMedium()
{
    return font(fontFamily(), 13, QFont::Normal);
}

QFont AppTheme::bodySmall()
{
    return font(fontFamily(), 11, QFont::Normal);
}
