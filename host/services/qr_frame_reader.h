#pragma once

#include <QStringList>

class QVideoFrame;

// The texts of the QR codes in one camera frame, the one nearest the frame's centre first.
// Safe to call on any thread; a frame it cannot read gives no texts.
QStringList readQrCodes(const QVideoFrame &frame);
