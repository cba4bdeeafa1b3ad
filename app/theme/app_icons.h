/*
 * Exposes the icon font to QML as a singleton whose properties are one-character strings. Each
 * getter passes a fixed code point to glyph(), which wraps it in a QString, and a view shows the
 * icon by setting its font family to family() and its text to that string. All properties are
 * CONSTANT, so bindings read each value once and never wait for a change signal. The QML engine
 * creates the singleton through the inherited QObject constructor, while C++ calls the static
 * getters without any instance. Because the code points are literals, pointing a name at a
 * different icon means editing that name's literal here.
 */
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Glyphs of the Material Design Icons font (Debian's fonts-materialdesignicons-webfont).
// That release lacks outlined variants of some icons; views draw the filled glyph's outline
// for those (see MdIcon.qml).
class AppIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString home READ home CONSTANT)
    Q_PROPERTY(QString calendar READ calendar CONSTANT)
    Q_PROPERTY(QString mapMarker READ mapMarker CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString messageOutline READ messageOutline CONSTANT)
    Q_PROPERTY(QString settings READ settings CONSTANT)
    Q_PROPERTY(QString logout READ logout CONSTANT)
    Q_PROPERTY(QString minus READ minus CONSTANT)
    Q_PROPERTY(QString plus READ plus CONSTANT)
    Q_PROPERTY(QString fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QString fullscreenExit READ fullscreenExit CONSTANT)
    Q_PROPERTY(QString close READ close CONSTANT)
    Q_PROPERTY(QString arrowLeft READ arrowLeft CONSTANT)
    Q_PROPERTY(QString qrcodeScan READ qrcodeScan CONSTANT)
    Q_PROPERTY(QString account READ account CONSTANT)
    Q_PROPERTY(QString codeTags READ codeTags CONSTANT)
    Q_PROPERTY(QString apple READ apple CONSTANT)
    Q_PROPERTY(QString download READ download CONSTANT)
    Q_PROPERTY(QString systemUpdate READ systemUpdate CONSTANT)
    Q_PROPERTY(QString lock READ lock CONSTANT)
    Q_PROPERTY(QString eye READ eye CONSTANT)
    Q_PROPERTY(QString eyeOff READ eyeOff CONSTANT)
    Q_PROPERTY(QString alertCircle READ alertCircle CONSTANT)
    Q_PROPERTY(QString checkCircle READ checkCircle CONSTANT)
    Q_PROPERTY(QString check READ check CONSTANT)
    Q_PROPERTY(QString clock READ clock CONSTANT)
    Q_PROPERTY(QString gavel READ gavel CONSTANT)
    Q_PROPERTY(QString deleteBin READ deleteBin CONSTANT)
    Q_PROPERTY(QString musicNote READ musicNote CONSTANT)
    Q_PROPERTY(QString playCircle READ playCircle CONSTANT)
    Q_PROPERTY(QString paperclip READ paperclip CONSTANT)
    Q_PROPERTY(QString imageArea READ imageArea CONSTANT)
    Q_PROPERTY(QString imageBroken READ imageBroken CONSTANT)
    Q_PROPERTY(QString accountMultiple READ accountMultiple CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(QString equalizer READ equalizer CONSTANT)
    Q_PROPERTY(QString radio READ radio CONSTANT)
    Q_PROPERTY(QString play READ play CONSTANT)
    Q_PROPERTY(QString pause READ pause CONSTANT)
    Q_PROPERTY(QString chevronRight READ chevronRight CONSTANT)
    Q_PROPERTY(QString wifiOff READ wifiOff CONSTANT)
    Q_PROPERTY(QString accountMinus READ accountMinus CONSTANT)
    Q_PROPERTY(QString shield READ shield CONSTANT)
    Q_PROPERTY(QString tune READ tune CONSTANT)
    Q_PROPERTY(QString phoneHangup READ phoneHangup CONSTANT)
    Q_PROPERTY(QString microphone READ microphone CONSTANT)
    Q_PROPERTY(QString microphoneOff READ microphoneOff CONSTANT)
    Q_PROPERTY(QString video READ video CONSTANT)
    Q_PROPERTY(QString videoOff READ videoOff CONSTANT)
    Q_PROPERTY(QString flipToFront READ flipToFront CONSTANT)
    Q_PROPERTY(QString flipToBack READ flipToBack CONSTANT)
    Q_PROPERTY(QString cameraSwitch READ cameraSwitch CONSTANT)
    Q_PROPERTY(QString heart READ heart CONSTANT)
    Q_PROPERTY(QString heartOutline READ heartOutline CONSTANT)
    Q_PROPERTY(QString chevronDown READ chevronDown CONSTANT)
    Q_PROPERTY(QString viewGrid READ viewGrid CONSTANT)
    Q_PROPERTY(QString viewQuilt READ viewQuilt CONSTANT)
    Q_PROPERTY(QString centerFocus READ centerFocus CONSTANT)
    Q_PROPERTY(QString magnify READ magnify CONSTANT)
    Q_PROPERTY(QString accountMultiplePlus READ accountMultiplePlus CONSTANT)
    Q_PROPERTY(QString accountPlus READ accountPlus CONSTANT)
    Q_PROPERTY(QString compass READ compass CONSTANT)
    Q_PROPERTY(QString circleOutline READ circleOutline CONSTANT)
    Q_PROPERTY(QString refresh READ refresh CONSTANT)
    Q_PROPERTY(QString messageText READ messageText CONSTANT)
    Q_PROPERTY(QString link READ link CONSTANT)
    Q_PROPERTY(QString linkOff READ linkOff CONSTANT)
    Q_PROPERTY(QString contentSave READ contentSave CONSTANT)
    Q_PROPERTY(QString camera READ camera CONSTANT)
    Q_PROPERTY(QString qrcode READ qrcode CONSTANT)
    Q_PROPERTY(QString contentCopy READ contentCopy CONSTANT)
    Q_PROPERTY(QString flashlight READ flashlight CONSTANT)
    Q_PROPERTY(QString timerSand READ timerSand CONSTANT)
    Q_PROPERTY(QString pencil READ pencil CONSTANT)
    Q_PROPERTY(QString volumeHigh READ volumeHigh CONSTANT)
    Q_PROPERTY(QString volumeOff READ volumeOff CONSTANT)
    Q_PROPERTY(QString bellOff READ bellOff CONSTANT)
    Q_PROPERTY(QString keyboard READ keyboard CONSTANT)
    Q_PROPERTY(QString history READ history CONSTANT)
    Q_PROPERTY(QString map READ map CONSTANT)
    Q_PROPERTY(QString deleteIcon READ deleteIcon CONSTANT)
    Q_PROPERTY(QString server READ server CONSTANT)
    Q_PROPERTY(QString currencyEur READ currencyEur CONSTANT)
    Q_PROPERTY(QString calendarRemove READ calendarRemove CONSTANT)
    Q_PROPERTY(QString closeCircle READ closeCircle CONSTANT)
    Q_PROPERTY(QString car READ car CONSTANT)
    Q_PROPERTY(QString train READ train CONSTANT)
    Q_PROPERTY(QString hotel READ hotel CONSTANT)
    Q_PROPERTY(QString seat READ seat CONSTANT)
    Q_PROPERTY(QString chevronLeft READ chevronLeft CONSTANT)
    Q_PROPERTY(QString arrowRight READ arrowRight CONSTANT)
    Q_PROPERTY(QString ticket READ ticket CONSTANT)
    Q_PROPERTY(QString shareVariant READ shareVariant CONSTANT)
    Q_PROPERTY(QString facebook READ facebook CONSTANT)
    Q_PROPERTY(QString instagram READ instagram CONSTANT)
    Q_PROPERTY(QString playlistPlay READ playlistPlay CONSTANT)
    Q_PROPERTY(QString album READ album CONSTANT)
    Q_PROPERTY(QString libraryMusic READ libraryMusic CONSTANT)
    Q_PROPERTY(QString web READ web CONSTANT)
    Q_PROPERTY(QString directions READ directions CONSTANT)
    Q_PROPERTY(QString imageMultiple READ imageMultiple CONSTANT)
    Q_PROPERTY(QString fileOutline READ fileOutline CONSTANT)
    Q_PROPERTY(QString libraryPlus READ libraryPlus CONSTANT)
    Q_PROPERTY(QString send READ send CONSTANT)
    Q_PROPERTY(QString reply READ reply CONSTANT)
    Q_PROPERTY(QString forward READ forward CONSTANT)

public:
    using QObject::QObject;

    // Text items that show a glyph must set font.family to exactly this string; under any other
    // family the code point is drawn by whatever font Qt falls back to, not by the icon font.
    // QStringLiteral keeps the name's data static, so repeated reads cost no conversion.
    static QString family() { return QStringLiteral("Material Design Icons"); }
    // Each getter below builds a new one-character string on every call. QML keeps the first
    // result because the property is CONSTANT, while C++ callers get a fresh copy each time.
    static QString home() { return glyph(0xF2DC); }
    static QString calendar() { return glyph(0xF0ED); }
    static QString mapMarker() { return glyph(0xF34E); }
    static QString message() { return glyph(0xF361); }
    // The outlined message is its own code point, four above message()'s 0xF361, not a styling of
    // the filled one; switching between filled and outlined means switching getters, not changing
    // a font setting.
    static QString messageOutline() { return glyph(0xF365); }
    static QString settings() { return glyph(0xF493); }
    static QString logout() { return glyph(0xF343); }
    static QString minus() { return glyph(0xF374); }
    static QString plus() { return glyph(0xF415); }
    static QString fullscreen() { return glyph(0xF293); }
    // fullscreen and fullscreenExit sit on consecutive code points, 0xF293 and 0xF294; a view that
    // toggles between them picks the getter from its own state.
    static QString fullscreenExit() { return glyph(0xF294); }
    static QString close() { return glyph(0xF156); }
    static QString arrowLeft() { return glyph(0xF04D); }
    static QString qrcodeScan() { return glyph(0xF433); }
    static QString account() { return glyph(0xF004); }
    static QString codeTags() { return glyph(0xF174); }
    static QString apple() { return glyph(0xF035); }
    static QString download() { return glyph(0xF1DA); }
    static QString systemUpdate() { return glyph(0xF11C); }
    static QString lock() { return glyph(0xF33E); }
    static QString eye() { return glyph(0xF208); }
    // eye and eyeOff are likewise consecutive, 0xF208 and 0xF209, as are microphone and
    // microphoneOff (0xF36C, 0xF36D), video and videoOff (0xF567, 0xF568) and link and linkOff
    // (0xF339, 0xF33A) below.
    static QString eyeOff() { return glyph(0xF209); }
    static QString alertCircle() { return glyph(0xF028); }
    static QString checkCircle() { return glyph(0xF5E0); }
    static QString check() { return glyph(0xF12C); }
    static QString clock() { return glyph(0xF150); }
    static QString gavel() { return glyph(0xF29B); }
    // Returns the same code point, 0xF1C0, as deleteIcon(). The two are separate literals, so
    // changing one leaves the views bound to the other showing the old glyph.
    static QString deleteBin() { return glyph(0xF1C0); }
    static QString musicNote() { return glyph(0xF387); }
    static QString playCircle() { return glyph(0xF40C); }
    static QString paperclip() { return glyph(0xF3E2); }
    // A picture that could not be shown.
    static QString imageArea() { return glyph(0xF2EB); }
    static QString imageBroken() { return glyph(0xF2ED); }
    static QString accountMultiple() { return glyph(0xF00E); }
    // phone is 0xF3F2 and phoneHangup below is 0xF3F5; the two are separate getters, not one glyph
    // drawn two ways.
    static QString phone() { return glyph(0xF3F2); }
    // This release has no equaliser; its bar chart ("poll") draws the same rising bars.
    static QString equalizer() { return glyph(0xF41F); }
    static QString radio() { return glyph(0xF439); }
    static QString play() { return glyph(0xF40A); }
    static QString pause() { return glyph(0xF3E4); }
    static QString chevronRight() { return glyph(0xF142); }
    static QString wifiOff() { return glyph(0xF5AA); }
    static QString accountMinus() { return glyph(0xF00D); }
    static QString shield() { return glyph(0xF498); }
    static QString tune() { return glyph(0xF62E); }
    static QString chevronDown() { return glyph(0xF140); }
    static QString heart() { return glyph(0xF2D1); }
    // heartOutline is a separate code point from heart(), 0xF2D5 against 0xF2D1, so a view that
    // switches between filled and outlined swaps getters.
    static QString heartOutline() { return glyph(0xF2D5); }
    static QString phoneHangup() { return glyph(0xF3F5); }
    static QString microphone() { return glyph(0xF36C); }
    static QString microphoneOff() { return glyph(0xF36D); }
    static QString video() { return glyph(0xF567); }
    static QString videoOff() { return glyph(0xF568); }
    static QString flipToFront() { return glyph(0xF248); }
    // The flip pair runs against the order of the names: flipToBack is 0xF247, one below
    // flipToFront's 0xF248, so deriving one literal from the other by adding one gives the wrong
    // glyph.
    static QString flipToBack() { return glyph(0xF247); }
    static QString cameraSwitch() { return glyph(0xF108); }
    static QString viewGrid() { return glyph(0xF570); }
    static QString viewQuilt() { return glyph(0xF574); }
    static QString centerFocus() { return glyph(0xF2F1); }
    static QString magnify() { return glyph(0xF349); }
    static QString accountMultiplePlus() { return glyph(0xF010); }
    static QString accountPlus() { return glyph(0xF014); }
    static QString compass() { return glyph(0xF18B); }
    // "checkbox-blank-circle-outline": an empty ring.
    static QString circleOutline() { return glyph(0xF130); }
    static QString refresh() { return glyph(0xF450); }
    static QString messageText() { return glyph(0xF369); }
    static QString link() { return glyph(0xF339); }
    static QString linkOff() { return glyph(0xF33A); }
    static QString contentSave() { return glyph(0xF193); }
    static QString camera() { return glyph(0xF100); }
    static QString pencil() { return glyph(0xF3EB); }
    static QString volumeHigh() { return glyph(0xF57E); }
    static QString volumeOff() { return glyph(0xF581); }
    static QString bellOff() { return glyph(0xF09B); }
    static QString keyboard() { return glyph(0xF30C); }
    static QString history() { return glyph(0xF2DA); }
    static QString map() { return glyph(0xF34D); }
    // A function cannot be named delete, a C++ keyword, so this getter carries a suffix. It
    // returns 0xF1C0 like deleteBin(), and QML sees the two as separate properties with the same
    // text.
    static QString deleteIcon() { return glyph(0xF1C0); }
    static QString server() { return glyph(0xF48B); }
    // qrcode (0xF432) and qrcodeScan (0xF433) are adjacent but distinct glyphs; choose the getter
    // by name, not by nearness of the numbers.
    static QString qrcode() { return glyph(0xF432); }
    static QString contentCopy() { return glyph(0xF18F); }
    static QString flashlight() { return glyph(0xF244); }
    static QString timerSand() { return glyph(0xF51F); }
    static QString currencyEur() { return glyph(0xF1AD); }
    // An event that is over.
    static QString calendarRemove() { return glyph(0xF0F4); }
    // This release has no "cancel" glyph.
    static QString closeCircle() { return glyph(0xF159); }
    static QString car() { return glyph(0xF10B); }
    static QString train() { return glyph(0xF52C); }
    // A bed.
    static QString hotel() { return glyph(0xF2E3); }
    // A chair.
    static QString seat() { return glyph(0xF482); }
    // The chevrons share one run, 0xF140 for down, 0xF141 for left and 0xF142 for right, whereas
    // arrowLeft (0xF04D) and arrowRight (0xF054) do not sit side by side.
    static QString chevronLeft() { return glyph(0xF141); }
    static QString arrowRight() { return glyph(0xF054); }
    static QString ticket() { return glyph(0xF516); }
    static QString shareVariant() { return glyph(0xF497); }
    static QString facebook() { return glyph(0xF20C); }
    static QString instagram() { return glyph(0xF2FE); }
    static QString playlistPlay() { return glyph(0xF411); }
    static QString album() { return glyph(0xF025); }
    static QString libraryMusic() { return glyph(0xF333); }
    static QString web() { return glyph(0xF59F); }
    static QString directions() { return glyph(0xF1D0); }
    static QString imageMultiple() { return glyph(0xF2F9); }
    static QString fileOutline() { return glyph(0xF224); }
    // Stacked pictures with a plus: more photos.
    static QString libraryPlus() { return glyph(0xF334); }
    static QString send() { return glyph(0xF48A); }
    static QString reply() { return glyph(0xF45A); }
    static QString forward() { return glyph(0xF28D); }
    // The emoji picker's categories (its views take them from the picker's state).
    static QString emoticon() { return glyph(0xF1F2); }
    // Like emoticon(), this getter and the six after it have no Q_PROPERTY entry and are not
    // Q_INVOKABLE, so QML cannot read them from the AppIcons singleton; only C++ calls reach them.
    static QString paw() { return glyph(0xF3E9); }
    static QString food() { return glyph(0xF25A); }
    static QString airplane() { return glyph(0xF01D); }
    static QString soccer() { return glyph(0xF4B8); }
    static QString lightbulb() { return glyph(0xF335); }
    static QString pound() { return glyph(0xF423); }
    // Nothing in this class lists the emoji categories together; which of them appear, and in what
    // order, is decided by the code that calls these getters.
    static QString flag() { return glyph(0xF23B); }

private:
    // fromUcs4 with a length of one reads exactly one UTF-32 code point. A code point above 0xFFFF
    // would become a two-unit surrogate pair; every code point in this class lies between 0xF004
    // and 0xF62E, so each returned string has length 1.
    static QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }
};
