#pragma once

#include "platform/share_sheet.h"

// Keeps what it was handed and answers `confirmation` instead of opening a sheet.
class FakeShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;

    std::optional<QString> share(const QList<SharedFile> &shared, const QString &sharedText) override
    {
        files = shared;
        text = sharedText;
        ++calls;
        return confirmation;
    }

    QList<SharedFile> files;
    QString text;
    int calls = 0;
    // None: sharing fails.
    std::optional<QString> confirmation = QStringLiteral("geteilt");
};
