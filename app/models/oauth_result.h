#pragma once

#include <QString>

// A session opened through a sign-in provider.
struct OAuthResult
{
    QString token;
    QString userId;
    bool needsPseudonym = false;
};
