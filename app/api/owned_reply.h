#pragma once

#include <QNetworkReply>

#include <memory>

// A reply owned by the coroutine that awaits it. Deleted later: the reply may still be inside
// one of its own signals when its owner lets go.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDeleter>;
