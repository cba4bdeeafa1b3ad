#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;

// Requests that carry the session token follow no redirect: Qt 6.4 sends the Authorization header
// on to whatever server a redirect names. A redirect then comes back as the answer.
namespace RedirectGuard {

// The failure's text for a redirect to another server.
QString refusedText();
// Makes the request hand back a redirect instead of following it.
void stopAtRedirects(QNetworkRequest &request);
// True when `reply` was sent on to another origin (scheme, host and port) than it was sent to;
// logs `method` and the requested URL then.
bool pointsElsewhere(const QNetworkReply &reply, const QByteArray &method);

} // namespace RedirectGuard
