/*
 * Clipboard whose setText writes straight to the system clipboard.
 */
#pragma once

#include "platform/clipboard.h"

class ClipboardService : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    void setText(const QString &text) override;
};
