/*
 * Records each window call as a string with its arguments written out; toggleMaximized also flips
 * the flag through setMaximized so listeners hear it.
 */
#include "fake_window_control.h"

void FakeWindowControl::setFrameless(bool frameless)
{
    calls.append(QStringLiteral("setFrameless(%1)").arg(frameless));
}

void FakeWindowControl::setTitle(const QString &title)
{
    calls.append(QStringLiteral("setTitle(%1)").arg(title));
}

void FakeWindowControl::setSize(const QSize &size)
{
    // A 640 by 480 size is logged as "setSize(640x480)".
    calls.append(QStringLiteral("setSize(%1x%2)").arg(size.width()).arg(size.height()));
}

void FakeWindowControl::setMinimumSize(const QSize &size)
{
    calls.append(QStringLiteral("setMinimumSize(%1x%2)").arg(size.width()).arg(size.height()));
}

void FakeWindowControl::setBackgroundColor(const QColor &color)
{
    // HexArgb keeps the alpha, so opaque black is logged as "#ff000000".
    calls.append(QStringLiteral("setBackgroundColor(%1)").arg(color.name(QColor::HexArgb)));
}

void FakeWindowControl::restoreNormal()
{
    calls.append(QStringLiteral("restoreNormal"));
}

void FakeWindowControl::centerOnScreen()
{
    calls.append(QStringLiteral("centerOnScreen"));
}

void FakeWindowControl::showAndFocus()
{
    calls.append(QStringLiteral("showAndFocus"));
}

void FakeWindowControl::minimize()
{
    calls.append(QStringLiteral("minimize"));
}

void FakeWindowControl::toggleMaximized()
{
    calls.append(QStringLiteral("toggleMaximized"));
    // Goes through setMaximized so maximizedChanged fires, as a real window's toggle would.
    setMaximized(!maximized);
}

void FakeWindowControl::close()
{
    calls.append(QStringLiteral("close"));
}

void FakeWindowControl::startMove()
{
    calls.append(QStringLiteral("startMove"));
}

void FakeWindowControl::startResize(int edges)
{
    // Edges are logged as the plain integer they arrive as.
    calls.append(QStringLiteral("startResize(%1)").arg(edges));
}

void FakeWindowControl::setMaximized(bool value)
{
    maximized = value;
    // Emits even when the value did not change.
    emit maximizedChanged(value);
}
