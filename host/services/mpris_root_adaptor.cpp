/*
 * Identity is read from the controls each time the bus asks; DesktopEntry is always the fixed
 * desktopEntry constant.
 */
#include "services/mpris_root_adaptor.h"

#include "services/mpris_media_controls.h"

MprisRootAdaptor::MprisRootAdaptor(MprisMediaControls &controls)
    : QDBusAbstractAdaptor(&controls), m_controls(controls)
{}

QString MprisRootAdaptor::identity() const
{
    return m_controls.identity();
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QString(MprisMediaControls::desktopEntry);
}
