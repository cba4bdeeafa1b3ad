#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;
class TestServer;

// Member text that Qt would draw as markup when a view left its text format at AutoText: a
// picture from the test double (every reader would fetch it) and a huge red font.
class MarkupProbe
{
public:
    explicit MarkupProbe(TestServer &server);

    // `name` wrapped in the markup.
    QString text(const QString &name) const;

    // Empty when `window` shows `text` (as made by text()), waiting for it, only as plain text,
    // and the double saw no request for the probe's picture; else what went wrong. It first
    // shows a markup text of its own and waits until the double saw that one's picture, so a
    // member text drawn as markup would have been fetched by then too.
    QString check(QQuickWindow &window, const QString &text);

    // Shows a markup text of its own in the window of `item` and waits until the double saw that
    // one's picture: a picture drawn before it would have been fetched by then too. Empty, or
    // what went wrong.
    QString awaitControlPicture(QQuickItem &item);

private:
    TestServer &m_server;
};
