#pragma once

#include <QString>

// The running time of a recording: minutes and seconds, each at least two digits ("00:05",
// "59:59", "100:00"); the minutes grow without limit.
QString recordingElapsedText(int seconds);
