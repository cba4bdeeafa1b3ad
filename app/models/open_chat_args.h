#pragma once

#include <QString>

#include <optional>

// The chat a list asks the shell to open.
struct OpenChatArgs
{
    QString chatId;
    QString title;
    std::optional<QString> avatarUrl;
    // "direct" for a direct chat.
    QString chatType;
};
