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
    Q_PROPERTY(QString fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QString fullscreenExit READ fullscreenExit CONSTANT)
    Q_PROPERTY(QString close READ close CONSTANT)
    Q_PROPERTY(QString arrowLeft READ arrowLeft CONSTANT)

public:
    using QObject::QObject;

    static QString family() { return QStringLiteral("Material Design Icons"); }
    static QString home() { return glyph(0xF2DC); }
    static QString calendar() { return glyph(0xF0ED); }
    static QString mapMarker() { return glyph(0xF34E); }
    static QString message() { return glyph(0xF361); }
    static QString messageOutline() { return glyph(0xF365); }
    static QString settings() { return glyph(0xF493); }
    static QString logout() { return glyph(0xF343); }
    static QString minus() { return glyph(0xF374); }
    static QString fullscreen() { return glyph(0xF293); }
    static QString fullscreenExit() { return glyph(0xF294); }
    static QString close() { return glyph(0xF156); }
    static QString arrowLeft() { return glyph(0xF04D); }

private:
    static QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }
};
