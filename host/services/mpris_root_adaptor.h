/*
 * Declares the root MPRIS adaptor, a child of one MprisMediaControls from which it serves
 * Identity; every capability property is a constant false or an empty list, and Raise and Quit do
 * nothing.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisMediaControls;

// "org.mpris.MediaPlayer2": who the player is. It cannot be raised or quit and has no track list.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

public:
    explicit MprisRootAdaptor(MprisMediaControls &controls);

    QString identity() const;
    QString desktopEntry() const;
    // One getter serves all three capability flags, so each of them reads false.
    bool no() const { return false; }
    QStringList none() const { return {}; }

public slots:
    void Raise() {}
    void Quit() {}

private:
    // Refers to the object given to QDBusAbstractAdaptor as parent, which owns this adaptor.
    MprisMediaControls &m_controls;
};
