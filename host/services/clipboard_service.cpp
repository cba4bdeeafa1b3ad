/*
 * Puts plain text on the system clipboard through QGuiApplication.
 */
#include "services/clipboard_service.h"

#include <QClipboard>
#include <QGuiApplication>

void ClipboardService::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
