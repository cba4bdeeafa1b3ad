/*
 * Defines the theme's computed values: the translucent colours and the text-style fonts, each
 * built afresh on every call. Colours made with fromRgbF carry literal channel fractions and do
 * not follow ThemeValues. avatarFill, headerFill, headerBorder, selectedRowFill, systemChipFill
 * and railBadgeFill instead start from a ThemeValues colour and replace only its alpha. Every text
 * style goes through font(), which sets family, pixel size, weight and an optional spacing.
 */
#include "theme/app_theme.h"

// The translucent fills are given as fractions, as they were designed; an 8-bit value would
// shift them slightly.
QColor AppTheme::primaryTint()
{
    // The 0.86 red is the accent's 0xDC byte (220/255 ≈ 0.863) written as a fraction, so a change
    // to ThemeValues::primary reaches neither this tint nor selectedReactionFill.
    return QColor::fromRgbF(0.86f, 0.0f, 0.0f, 0.15f);
}

// Keeps the colour's RGB and replaces only its alpha: alpha(primary, 0.5) gives the accent at half
// opacity. Any alpha the input already had is discarded, not multiplied.
QColor AppTheme::alpha(const QColor &color, qreal alpha)
{
    QColor tinted = color;
    tinted.setAlphaF(float(alpha));
    return tinted;
}

QColor AppTheme::errorTint()
{
    return QColor::fromRgbF(0.81f, 0.4f, 0.47f, 0.15f);
}

QColor AppTheme::cameraScrim()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.7f);
}

QColor AppTheme::cameraButtonFill()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.54f);
}

QColor AppTheme::cameraShade()
{
    // The only fill in this file given in 8 bits: 0xA6 is 166, and 166/255 ≈ 0.65, the 65 % that
    // the header states.
    return QColor::fromRgba(qRgba(0, 0, 0, 0xA6));
}

QColor AppTheme::onCameraMuted()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f);
}

QColor AppTheme::shutterBusy()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.38f);
}

QColor AppTheme::scannerDim()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.6f);
}

QColor AppTheme::playerScrim()
{
    return QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.94f);
}

QColor AppTheme::selectedReactionFill()
{
    return QColor::fromRgbF(0.86f, 0.0f, 0.0f, 0.25f);
}

QColor AppTheme::uploadVeil()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.45f);
}

QColor AppTheme::moreMediaVeil()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.54f);
}

QColor AppTheme::videoScrim()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.73f);
}

QColor AppTheme::videoTrack()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.12f);
}

QColor AppTheme::videoBuffered()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.3f);
}

QColor AppTheme::avatarFill()
{
    QColor color = primary();
    color.setAlphaF(0.25f);
    return color;
}

QColor AppTheme::headerFill()
{
    QColor color = surface();
    color.setAlphaF(0.76f);
    return color;
}

QColor AppTheme::headerBorder()
{
    QColor color = primary();
    color.setAlphaF(0.35f);
    return color;
}

QColor AppTheme::mediaMarkFill()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.55f);
}

QFont AppTheme::font(const QString &family, int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont result(family);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    // A spacing of 0 leaves the family's default spacing untouched. Any other value is an absolute
    // adjustment in pixels, so appBarTitleFont's 0.5 adds half a pixel between letters.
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

QColor AppTheme::selectedRowFill()
{
    QColor color = primary();
    color.setAlphaF(0.12f);
    return color;
}

QColor AppTheme::scrimStrong()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.78f);
}

QColor AppTheme::scrimSoft()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.45f);
}

QColor AppTheme::systemChipFill()
{
    QColor color = field();
    color.setAlphaF(0.7f);
    return color;
}

QColor AppTheme::railBadgeFill()
{
    QColor color = surface();
    color.setAlphaF(0.82f);
    return color;
}
