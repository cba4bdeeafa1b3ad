#pragma once

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

class QQmlEngine;

struct FetchedImage
{
    // Null when the picture could not be had; `error` then says why.
    QImage image;
    QString error;
};

// Loads `source` the way the engine's image views would: "image://<id>/..." from the engine's
// asynchronous image provider of that id, any other address through the engine's network access
// (and so through its cache). The picture is scaled down to cover `size`.
QCoro::Task<FetchedImage> fetchImage(QQmlEngine *engine, QUrl source, QSize size);
