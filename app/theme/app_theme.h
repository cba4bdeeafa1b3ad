/*
 * Holds the program's single dark theme in two layers. ThemeValues keeps colours as 0xAARRGGBB
 * QRgb constants, plus sizes and font names, all usable at compile time from C++. AppTheme exposes
 * them to QML as a singleton of CONSTANT properties; most of its getters are inline and convert
 * one constant with QColor::fromRgba, while the translucent fills and text-style fonts are
 * computed in app_theme.cpp. Many names share a value but remain separate constants.
 * installAppStyle reads primary, surface, onSurface and fontFamily from here, so those also shape
 * controls that never bind the theme.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QRgb>

// The values of the program's one theme, dark. Pages use the same colours directly as well.
namespace ThemeValues {
// Colour scheme
inline constexpr QRgb primary = 0xFFDC0000;
// Every colour in this namespace has an alpha byte of 0xFF except qrCardShadow.
inline constexpr QRgb onPrimary = 0xFFFFFFFF;
// secondary is a darker red than primary (0x99 against 0xDC in the red byte); its text colour is
// white, the same as onPrimary.
inline constexpr QRgb secondary = 0xFF990000;
inline constexpr QRgb onSecondary = 0xFFFFFFFF;
// errorTint in app_theme.cpp restates this colour as fractions rather than reading it, so changing
// error leaves that tint on the old hue.
inline constexpr QRgb error = 0xFFCF6679;
inline constexpr QRgb onError = 0xFF000000;
// surface, appBarBackground, cardColor, navigationBackground and liveChipFill all hold 0xFF1E1E1E
// as separate constants. surface alone feeds the Material style's background in installAppStyle
// and the derived headerFill and railBadgeFill.
inline constexpr QRgb surface = 0xFF1E1E1E;
// installAppStyle makes this the Material style's foreground, which reaches controls, popups and
// dialogs that never bind AppTheme.
inline constexpr QRgb onSurface = 0xFFEEEEEE;
// Same 0xFF121212 as pageBackground, but a separate constant.
inline constexpr QRgb background = 0xFF121212;
// Pure white, slightly brighter than onSurface's 0xFFEEEEEE, so text on background and text on
// surface differ a little.
inline constexpr QRgb onBackground = 0xFFFFFFFF;
// Shared palette
inline constexpr QRgb pageBackground = 0xFF121212;
// Same 0xFF2A2A2A as fieldFill, chipBackground and coverFallbackFill. systemChipFill derives from
// this constant at 70 %, so only this one changes that chip.
inline constexpr QRgb field = 0xFF2A2A2A;
// 0xFFEEEEEE here, as in onSurface, appBarForeground, appBarTitleColor and the heading and
// bodyLarge text-style colours; none of them follows the others.
inline constexpr QRgb text = 0xFFEEEEEE;
inline constexpr QRgb secondaryText = 0xFFCCCCCC;
inline constexpr QRgb mutedText = 0xFF888888;
// Same 0xFF333333 as hoverFill.
inline constexpr QRgb divider = 0xFF333333;
// App bar, cards, text fields, buttons, chips, navigation bar
inline constexpr QRgb appBarBackground = 0xFF1E1E1E;
inline constexpr QRgb appBarForeground = 0xFFEEEEEE;
inline constexpr QRgb appBarTitleColor = 0xFFEEEEEE;
inline constexpr QRgb cardColor = 0xFF1E1E1E;
inline constexpr QRgb cardBorder = 0xFF2E2E2E;
inline constexpr QRgb fieldFill = 0xFF2A2A2A;
inline constexpr QRgb hintText = 0xFF888888;
// Equals primary, 0xFFDC0000, as does navigationSelected, without referring to it; a new accent
// has to be written into all three, and into the tints in app_theme.cpp that restate it as
// fractions.
inline constexpr QRgb buttonBackground = 0xFFDC0000;
inline constexpr QRgb buttonText = 0xFFFFFFFF;
inline constexpr QRgb chipBackground = 0xFF2A2A2A;
inline constexpr QRgb chipLabel = 0xFFCCCCCC;
inline constexpr QRgb navigationBackground = 0xFF1E1E1E;
inline constexpr QRgb navigationSelected = 0xFFDC0000;
inline constexpr QRgb navigationUnselected = 0xFF888888;
// States and accents
inline constexpr QRgb errorSoft = 0xFFFF8A80;
inline constexpr QRgb success = 0xFF4CAF50;
inline constexpr QRgb onSuccess = 0xFFFFFFFF;
inline constexpr QRgb warning = 0xFFFF9800;
// Mentions and the moderator role.
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb onWarning = 0xFF000000;
// Distinct from both error and errorSoft; each of the three reds is its own constant with its own
// value.
inline constexpr QRgb destructive = 0xFFFF5252;
inline constexpr QRgb hoverFill = 0xFF333333;
inline constexpr QRgb closeHover = 0xFFC62828;
inline constexpr QRgb snackBackground = 0xFF323232;
// Calls: the page, a video tile, an audio badge, the camera button and the hang-up button.
inline constexpr QRgb callBackground = 0xFF0D0D0D;
// The call surfaces step from callBackground 0xFF0D0D0D through this tile 0xFF111111 to callBadge
// 0xFF1A1A1A, each a little lighter than the last.
inline constexpr QRgb callTile = 0xFF111111;
inline constexpr QRgb callBadge = 0xFF1A1A1A;
inline constexpr QRgb callCamera = 0xFF2196F3;
inline constexpr QRgb callHangUp = 0xFFF44336;
// Icons and text on the call's dark surfaces, and the shade that veils pictures and calls (both
// often through AppTheme.alpha).
inline constexpr QRgb onCall = 0xFFFFFFFF;
// Opaque black, so AppTheme.alpha(shade, 0.5) yields a 50 % veil: alpha replaces this 0xFF rather
// than scaling it.
inline constexpr QRgb shade = 0xFF000000;
// The QR code needs a light quiet zone, whatever the theme.
inline constexpr QRgb qrCardBackground = 0xFFFFFFFF;
// The QR sheet's code and name, dark on its white.
inline constexpr QRgb qrForeground = 0xFF1A1A1A;
// The faint shadow under the QR code's card.
inline constexpr QRgb qrCardShadow = 0x0F000000;
// The camera page: its picture and what is drawn over it
inline constexpr QRgb cameraBackground = 0xFF000000;
// White over the camera page's black; AppTheme's onCameraMuted is the same white at 70 %, computed
// separately.
inline constexpr QRgb onCamera = 0xFFFFFFFF;
// The Google mark
inline constexpr QRgb googleRed = 0xFFEA4335;
inline constexpr QRgb googleBlue = 0xFF4285F4;
inline constexpr QRgb googleGreen = 0xFF34A853;
inline constexpr QRgb googleYellow = 0xFFFBBC05;
// The band map's marker of a place not played today
inline constexpr QRgb mapMarkerOther = 0xFF666666;
// The travel map's disc behind a member's initial
inline constexpr QRgb mapMarkerInitial = 0xFF2B2B2B;
// Text style colours
inline constexpr QRgb headlineLargeColor = 0xFFEEEEEE;
inline constexpr QRgb headlineMediumColor = 0xFFEEEEEE;
inline constexpr QRgb titleLargeColor = 0xFFEEEEEE;
inline constexpr QRgb titleMediumColor = 0xFFEEEEEE;
inline constexpr QRgb bodyLargeColor = 0xFFEEEEEE;
// bodyMediumColor and bodySmallColor repeat secondaryText (0xFFCCCCCC) and mutedText (0xFF888888)
// as separate constants.
inline constexpr QRgb bodyMediumColor = 0xFFCCCCCC;
inline constexpr QRgb bodySmallColor = 0xFF888888;

// The sizes below are bare ints; QML reads them through AppTheme's int properties and applies them
// as ordinary item lengths.
inline constexpr int cardRadius = 10;
inline constexpr int cardMarginHorizontal = 12;
inline constexpr int cardMarginVertical = 5;
inline constexpr int cardBorderWidth = 1;
inline constexpr int fieldRadius = 10;
inline constexpr int fieldPaddingHorizontal = 16;
inline constexpr int fieldPaddingVertical = 12;
inline constexpr int buttonRadius = 8;
inline constexpr int chipPaddingHorizontal = 8;
inline constexpr int chipPaddingVertical = 2;
inline constexpr int chipRadius = 20;
inline constexpr int navigationElevation = 8;
// A duration in milliseconds, exposed to QML as an int.
inline constexpr int themeAnimationMs = 200;
// Only a family name: Qt matches it against installed or loaded fonts and otherwise falls back.
// installAppStyle sets the application font to this family at 14 px, and every text style in
// app_theme.cpp uses it except appBarTitleFont.
inline constexpr const char *fontFamily = "Roboto";
// Among the shown fonts, only appBarTitleFont uses this family.
inline constexpr const char *condensedFontFamily = "Roboto Condensed";
// The ring of a drink check-in, by drink kind; every other kind takes `drinkDefault`.
inline constexpr QRgb drinkCoffeeTea = 0xFF7B4A2D;
// The drink ring colours, like the two Markdown colours further down, have no AppTheme getter or
// property, so QML cannot read them through the singleton; C++ reads them from ThemeValues.
inline constexpr QRgb drinkWine = 0xFF8B1E3F;
inline constexpr QRgb drinkSoftdrink = 0xFF1A8FAA;
inline constexpr QRgb drinkSpirits = 0xFFB45309;
inline constexpr QRgb drinkLiqueur = 0xFF7C3AED;
inline constexpr QRgb drinkLongdrink = 0xFF059669;
// Nothing in this namespace maps a drink kind to a colour; that choice is made by the code that
// reads these constants.
inline constexpr QRgb drinkDefault = 0xFFF5A623;
// The home feed's drinker tiles, station chips and the chip's cover without picture.
inline constexpr QRgb homeTileFill = 0xFF161616;
// Titles and names on the home feed, white on its dark tiles.
inline constexpr QRgb homeText = 0xFFFFFFFF;
inline constexpr QRgb liveChipFill = 0xFF1E1E1E;
inline constexpr QRgb coverFallbackFill = 0xFF2A2A2A;
// The composer's Markdown: markers and the fill behind inline code.
inline constexpr QRgb markdownMarker = 0xFF5A5A5A;
inline constexpr QRgb markdownCodeFill = 0xFF252525;
} // namespace ThemeValues

// The theme as one QML singleton (`AppTheme.primary`, `AppTheme.bodyMedium`, ...).
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Colour scheme
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)
    // Shared palette
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor field READ field CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    // App bar, cards, text fields, buttons, chips, navigation bar
    Q_PROPERTY(QColor appBarBackground READ appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground CONSTANT)
    Q_PROPERTY(QColor appBarTitleColor READ appBarTitleColor CONSTANT)
    Q_PROPERTY(QColor cardColor READ cardColor CONSTANT)
    Q_PROPERTY(QColor cardBorder READ cardBorder CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor hintText READ hintText CONSTANT)
    Q_PROPERTY(QColor buttonBackground READ buttonBackground CONSTANT)
    Q_PROPERTY(QColor buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QColor chipBackground READ chipBackground CONSTANT)
    Q_PROPERTY(QColor chipLabel READ chipLabel CONSTANT)
    Q_PROPERTY(QColor navigationBackground READ navigationBackground CONSTANT)
    Q_PROPERTY(QColor navigationSelected READ navigationSelected CONSTANT)
    Q_PROPERTY(QColor navigationUnselected READ navigationUnselected CONSTANT)
    // States and accents
    Q_PROPERTY(QColor errorSoft READ errorSoft CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor onSuccess READ onSuccess CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor onWarning READ onWarning CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor closeHover READ closeHover CONSTANT)
    Q_PROPERTY(QColor snackBackground READ snackBackground CONSTANT)
    Q_PROPERTY(QColor callBackground READ callBackground CONSTANT)
    Q_PROPERTY(QColor callTile READ callTile CONSTANT)
    Q_PROPERTY(QColor callBadge READ callBadge CONSTANT)
    Q_PROPERTY(QColor callCamera READ callCamera CONSTANT)
    Q_PROPERTY(QColor callHangUp READ callHangUp CONSTANT)
    Q_PROPERTY(QColor onCall READ onCall CONSTANT)
    Q_PROPERTY(QColor shade READ shade CONSTANT)
    Q_PROPERTY(QColor qrCardBackground READ qrCardBackground CONSTANT)
    Q_PROPERTY(QColor qrForeground READ qrForeground CONSTANT)
    Q_PROPERTY(QColor qrCardShadow READ qrCardShadow CONSTANT)
    Q_PROPERTY(QColor cameraBackground READ cameraBackground CONSTANT)
    Q_PROPERTY(QColor onCamera READ onCamera CONSTANT)
    Q_PROPERTY(QColor googleRed READ googleRed CONSTANT)
    Q_PROPERTY(QColor googleBlue READ googleBlue CONSTANT)
    Q_PROPERTY(QColor googleGreen READ googleGreen CONSTANT)
    Q_PROPERTY(QColor googleYellow READ googleYellow CONSTANT)
    Q_PROPERTY(QColor mapMarkerOther READ mapMarkerOther CONSTANT)
    // Translucent fills
    Q_PROPERTY(QColor primaryTint READ primaryTint CONSTANT)
    Q_PROPERTY(QColor errorTint READ errorTint CONSTANT)
    Q_PROPERTY(QColor cameraScrim READ cameraScrim CONSTANT)
    Q_PROPERTY(QColor cameraButtonFill READ cameraButtonFill CONSTANT)
    Q_PROPERTY(QColor cameraShade READ cameraShade CONSTANT)
    Q_PROPERTY(QColor onCameraMuted READ onCameraMuted CONSTANT)
    Q_PROPERTY(QColor shutterBusy READ shutterBusy CONSTANT)
    Q_PROPERTY(QColor playerScrim READ playerScrim CONSTANT)
    Q_PROPERTY(QColor selectedReactionFill READ selectedReactionFill CONSTANT)
    Q_PROPERTY(QColor uploadVeil READ uploadVeil CONSTANT)
    Q_PROPERTY(QColor moreMediaVeil READ moreMediaVeil CONSTANT)
    Q_PROPERTY(QColor videoScrim READ videoScrim CONSTANT)
    Q_PROPERTY(QColor videoTrack READ videoTrack CONSTANT)
    Q_PROPERTY(QColor videoBuffered READ videoBuffered CONSTANT)
    Q_PROPERTY(QColor avatarFill READ avatarFill CONSTANT)
    Q_PROPERTY(QColor headerFill READ headerFill CONSTANT)
    Q_PROPERTY(QColor headerBorder READ headerBorder CONSTANT)
    Q_PROPERTY(QColor mediaMarkFill READ mediaMarkFill CONSTANT)
    Q_PROPERTY(QColor selectedRowFill READ selectedRowFill CONSTANT)
    // The conversation's top scrim runs from the strong to the soft shade; its bottom panel from
    // clear through the soft one to black.
    Q_PROPERTY(QColor scrimStrong READ scrimStrong CONSTANT)
    Q_PROPERTY(QColor scrimSoft READ scrimSoft CONSTANT)
    Q_PROPERTY(QColor systemChipFill READ systemChipFill CONSTANT)
    Q_PROPERTY(QColor railBadgeFill READ railBadgeFill CONSTANT)
    Q_PROPERTY(QColor homeTileFill READ homeTileFill CONSTANT)
    Q_PROPERTY(QColor homeText READ homeText CONSTANT)
    Q_PROPERTY(QColor liveChipFill READ liveChipFill CONSTANT)
    Q_PROPERTY(QColor coverFallbackFill READ coverFallbackFill CONSTANT)
    // Text style colours
    Q_PROPERTY(QColor headlineLargeColor READ headlineLargeColor CONSTANT)
    Q_PROPERTY(QColor headlineMediumColor READ headlineMediumColor CONSTANT)
    Q_PROPERTY(QColor titleLargeColor READ titleLargeColor CONSTANT)
    Q_PROPERTY(QColor titleMediumColor READ titleMediumColor CONSTANT)
    Q_PROPERTY(QColor bodyLargeColor READ bodyLargeColor CONSTANT)
    Q_PROPERTY(QColor bodyMediumColor READ bodyMediumColor CONSTANT)
    Q_PROPERTY(QColor bodySmallColor READ bodySmallColor CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int cardMarginHorizontal READ cardMarginHorizontal CONSTANT)
    Q_PROPERTY(int cardMarginVertical READ cardMarginVertical CONSTANT)
    Q_PROPERTY(int cardBorderWidth READ cardBorderWidth CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(int fieldPaddingHorizontal READ fieldPaddingHorizontal CONSTANT)
    Q_PROPERTY(int fieldPaddingVertical READ fieldPaddingVertical CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int chipPaddingHorizontal READ chipPaddingHorizontal CONSTANT)
    Q_PROPERTY(int chipPaddingVertical READ chipPaddingVertical CONSTANT)
    Q_PROPERTY(int chipRadius READ chipRadius CONSTANT)
    Q_PROPERTY(int navigationElevation READ navigationElevation CONSTANT)
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString condensedFontFamily READ condensedFontFamily CONSTANT)
    Q_PROPERTY(QFont appBarTitleFont READ appBarTitleFont CONSTANT)
    Q_PROPERTY(QFont chipLabelFont READ chipLabelFont CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)

public:
    using QObject::QObject;

    // `color` with the opacity `alpha` (0 to 1): the theme's tints.
    Q_INVOKABLE static QColor alpha(const QColor &color, qreal alpha);

    // fromRgba keeps the constant's alpha byte. Each call builds a new QColor, and QML keeps the
    // first one because the property is CONSTANT.
    static QColor primary() { return QColor::fromRgba(ThemeValues::primary); }
    static QColor onPrimary() { return QColor::fromRgba(ThemeValues::onPrimary); }
    static QColor secondary() { return QColor::fromRgba(ThemeValues::secondary); }
    static QColor onSecondary() { return QColor::fromRgba(ThemeValues::onSecondary); }
    static QColor error() { return QColor::fromRgba(ThemeValues::error); }
    static QColor onError() { return QColor::fromRgba(ThemeValues::onError); }
    static QColor surface() { return QColor::fromRgba(ThemeValues::surface); }
    static QColor onSurface() { return QColor::fromRgba(ThemeValues::onSurface); }
    static QColor background() { return QColor::fromRgba(ThemeValues::background); }
    static QColor onBackground() { return QColor::fromRgba(ThemeValues::onBackground); }
    static QColor pageBackground() { return QColor::fromRgba(ThemeValues::pageBackground); }
    static QColor field() { return QColor::fromRgba(ThemeValues::field); }
    static QColor text() { return QColor::fromRgba(ThemeValues::text); }
    static QColor secondaryText() { return QColor::fromRgba(ThemeValues::secondaryText); }
    static QColor mutedText() { return QColor::fromRgba(ThemeValues::mutedText); }
    static QColor divider() { return QColor::fromRgba(ThemeValues::divider); }
    static QColor appBarBackground() { return QColor::fromRgba(ThemeValues::appBarBackground); }
    static QColor appBarForeground() { return QColor::fromRgba(ThemeValues::appBarForeground); }
    static QColor appBarTitleColor() { return QColor::fromRgba(ThemeValues::appBarTitleColor); }
    static QColor cardColor() { return QColor::fromRgba(ThemeValues::cardColor); }
    static QColor cardBorder() { return QColor::fromRgba(ThemeValues::cardBorder); }
    static QColor fieldFill() { return QColor::fromRgba(ThemeValues::fieldFill); }
    static QColor hintText() { return QColor::fromRgba(ThemeValues::hintText); }
    static QColor buttonBackground() { return QColor::fromRgba(ThemeValues::buttonBackground); }
    static QColor buttonText() { return QColor::fromRgba(ThemeValues::buttonText); }
    static QColor chipBackground() { return QColor::fromRgba(ThemeValues::chipBackground); }
    static QColor chipLabel() { return QColor::fromRgba(ThemeValues::chipLabel); }
    static QColor navigationBackground() { return QColor::fromRgba(ThemeValues::navigationBackground); }
    static QColor navigationSelected() { return QColor::fromRgba(ThemeValues::navigationSelected); }
    static QColor navigationUnselected() { return QColor::fromRgba(ThemeValues::navigationUnselected); }
    static QColor errorSoft() { return QColor::fromRgba(ThemeValues::errorSoft); }
    static QColor success() { return QColor::fromRgba(ThemeValues::success); }
    static QColor onSuccess() { return QColor::fromRgba(ThemeValues::onSuccess); }
    static QColor warning() { return QColor::fromRgba(ThemeValues::warning); }
    static QColor amber() { return QColor::fromRgba(ThemeValues::amber); }
    static QColor onWarning() { return QColor::fromRgba(ThemeValues::onWarning); }
    static QColor destructive() { return QColor::fromRgba(ThemeValues::destructive); }
    static QColor hoverFill() { return QColor::fromRgba(ThemeValues::hoverFill); }
    static QColor closeHover() { return QColor::fromRgba(ThemeValues::closeHover); }
    static QColor snackBackground() { return QColor::fromRgba(ThemeValues::snackBackground); }
    static QColor callBackground() { return QColor::fromRgba(ThemeValues::callBackground); }
    static QColor callTile() { return QColor::fromRgba(ThemeValues::callTile); }
    static QColor callBadge() { return QColor::fromRgba(ThemeValues::callBadge); }
    static QColor callCamera() { return QColor::fromRgba(ThemeValues::callCamera); }
    static QColor callHangUp() { return QColor::fromRgba(ThemeValues::callHangUp); }
    static QColor onCall() { return QColor::fromRgba(ThemeValues::onCall); }
    static QColor shade() { return QColor::fromRgba(ThemeValues::shade); }
    static QColor qrCardBackground() { return QColor::fromRgba(ThemeValues::qrCardBackground); }
    static QColor qrForeground() { return QColor::fromRgba(ThemeValues::qrForeground); }
    // Needs fromRgba: the constant's alpha is 0x0F, 15/255 ≈ 6 %, and a conversion that ignored
    // alpha would draw an opaque black shadow.
    static QColor qrCardShadow() { return QColor::fromRgba(ThemeValues::qrCardShadow); }
    static QColor cameraBackground() { return QColor::fromRgba(ThemeValues::cameraBackground); }
    static QColor onCamera() { return QColor::fromRgba(ThemeValues::onCamera); }
    static QColor googleRed() { return QColor::fromRgba(ThemeValues::googleRed); }
    static QColor googleBlue() { return QColor::fromRgba(ThemeValues::googleBlue); }
    static QColor googleGreen() { return QColor::fromRgba(ThemeValues::googleGreen); }
    static QColor googleYellow() { return QColor::fromRgba(ThemeValues::googleYellow); }
    static QColor mapMarkerOther() { return QColor::fromRgba(ThemeValues::mapMarkerOther); }
    // Has a getter but no Q_PROPERTY, as does scannerDim below, so QML cannot read either through
    // AppTheme; C++ reaches them by these calls or through ThemeValues.
    static QColor mapMarkerInitial() { return QColor::fromRgba(ThemeValues::mapMarkerInitial); }
    // Declared here and defined in app_theme.cpp with literal fractions: the accent at 15 %, not
    // derived from primary().
    static QColor primaryTint();
    static QColor errorTint();
    // Black at 70 %, stronger than cameraButtonFill's 54 % below.
    static QColor cameraScrim();
    // The photo camera's round buttons: black at 54 %.
    static QColor cameraButtonFill();
    // Behind the shutter, fading upwards: black at 65 %.
    static QColor cameraShade();
    // The camera's note and the shutter's ring: white at 70 %.
    static QColor onCameraMuted();
    // The shutter's disc while a photo is taken: white at 38 %.
    static QColor shutterBusy();
    // Around the scanner's window: black at 60 %.
    static QColor scannerDim();
    // Over the blurred window behind the full radio player: the call page's black at 94 %.
    static QColor playerScrim();
    // The reaction chip the user chose: the accent at 25 %.
    static QColor selectedReactionFill();
    // Over a picture while it uploads, and over the last grid tile with "+N".
    static QColor uploadVeil();
    // Black at 54 %, the same strength as cameraButtonFill but computed separately; uploadVeil
    // above is black at 45 %, the same as scrimSoft.
    static QColor moreMediaVeil();
    // The gallery video's controls: the shade under them, the bar's track and loaded part.
    static QColor videoScrim();
    // The track is white at 12 % and the loaded part white at 30 %, so the buffered range stands
    // out against the track.
    static QColor videoTrack();
    static QColor videoBuffered();
    // The initials disc of an avatar: the accent at 25 %.
    static QColor avatarFill();
    // The floating page header's pill and round buttons: the surface at 76 %, ringed by the
    // accent at 35 %.
    static QColor headerFill();
    static QColor headerBorder();
    // The small dark disc under a play, pause or loading mark.
    static QColor mediaMarkFill();
    // A list row whose item the centre shows: the accent at 12 %.
    static QColor selectedRowFill();
    // Black at 78 %; scrimSoft below is black at 45 %.
    static QColor scrimStrong();
    static QColor scrimSoft();
    // field at 70 %, built from field() in app_theme.cpp, so it follows ThemeValues::field.
    static QColor systemChipFill();
    // surface at 82 %, built from surface() like headerFill at 76 %.
    static QColor railBadgeFill();
    // These four are inline again, reading the home-feed and cover constants straight from
    // ThemeValues.
    static QColor homeTileFill() { return QColor::fromRgba(ThemeValues::homeTileFill); }
    static QColor homeText() { return QColor::fromRgba(ThemeValues::homeText); }
    static QColor liveChipFill() { return QColor::fromRgba(ThemeValues::liveChipFill); }
    static QColor coverFallbackFill() { return QColor::fromRgba(ThemeValues::coverFallbackFill); }
    static QColor headlineLargeColor() { return QColor::fromRgba(ThemeValues::headlineLargeColor); }
    static QColor headlineMediumColor() { return QColor::fromRgba(ThemeValues::headlineMediumColor); }
    static QColor titleLargeColor() { return QColor::fromRgba(ThemeValues::titleLargeColor); }
    static QColor titleMediumColor() { return QColor::fromRgba(ThemeValues::titleMediumColor); }
    static QColor bodyLargeColor() { return QColor::fromRgba(ThemeValues::bodyLargeColor); }
    static QColor bodyMediumColor() { return QColor::fromRgba(ThemeValues::bodyMediumColor); }
    static QColor bodySmallColor() { return QColor::fromRgba(ThemeValues::bodySmallColor); }
    // The int getters return the ThemeValues numbers unchanged, so a QML binding and a C++ caller
    // get the same value.
    static int cardRadius() { return ThemeValues::cardRadius; }
    static int cardMarginHorizontal() { return ThemeValues::cardMarginHorizontal; }
    static int cardMarginVertical() { return ThemeValues::cardMarginVertical; }
    static int cardBorderWidth() { return ThemeValues::cardBorderWidth; }
    static int fieldRadius() { return ThemeValues::fieldRadius; }
    static int fieldPaddingHorizontal() { return ThemeValues::fieldPaddingHorizontal; }
    static int fieldPaddingVertical() { return ThemeValues::fieldPaddingVertical; }
    static int buttonRadius() { return ThemeValues::buttonRadius; }
    static int chipPaddingHorizontal() { return ThemeValues::chipPaddingHorizontal; }
    static int chipPaddingVertical() { return ThemeValues::chipPaddingVertical; }
    static int chipRadius() { return ThemeValues::chipRadius; }
    static int navigationElevation() { return ThemeValues::navigationElevation; }
    static int themeAnimationMs() { return ThemeValues::themeAnimationMs; }
    // A Latin-1 conversion is enough because both family names are plain ASCII.
    static QString fontFamily() { return QString::fromLatin1(ThemeValues::fontFamily); }
    static QString condensedFontFamily() { return QString::fromLatin1(ThemeValues::condensedFontFamily); }
    // Condensed family at 20 px bold with 0.5 px spacing. The text styles below run from
    // headlineLarge at 28 px ExtraBold down to bodySmall at 11 px Normal, all in fontFamily.
    static QFont appBarTitleFont();
    static QFont chipLabelFont();
    static QFont headlineLarge();
    static QFont headlineMedium();
    static QFont titleLarge();
    // titleMedium and bodyLarge share 15 px and differ only in weight, DemiBold against Normal.
    static QFont titleMedium();
    static QFont bodyLarge();
    // 13 px, just under the 14 px application font that installAppStyle sets.
    static QFont bodyMedium();
    static QFont bodySmall();

    // A theme font at a pixel size, weight and letter spacing in pixels.
    static QFont font(const QString &family, int pixelSize, QFont::Weight weight, qreal letterSpacing = 0);
};
