#pragma once

#include "platform/share_sheet.h"

// This desktop has no share sheet: the first picture and the text go to the clipboard together,
// for pasting into any program.
class ClipboardShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;

    std::optional<QString> share(const QList<SharedFile> &files, const QString &text) override;
};
