#pragma once

#include <QStringList>

// Collects the debug log lines written while it exists (and still passes them on).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines that start with `tag`, e.g. "[Router]".
    QStringList linesWithTag(const QString &tag) const;
    void clear();
};
