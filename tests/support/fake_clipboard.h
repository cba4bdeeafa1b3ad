#pragma once

#include "platform/clipboard.h"

// Keeps what was copied instead of touching the system's clipboard.
class FakeClipboard : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    void setText(const QString &copied) override { text = copied; }

    QString text;
};
