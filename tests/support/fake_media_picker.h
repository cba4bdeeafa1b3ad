#pragma once

#include "platform/media_picker.h"

#include <QList>
#include <QPair>

// A picker that answers with prepared paths instead of showing a dialog.
class FakeMediaPicker : public MediaPicker
{
    Q_OBJECT
public:
    using MediaPicker::MediaPicker;

    QCoro::Task<QStringList> pick(Kind kind, bool multiple) override;

    // Answers in order; an empty list (or none left) is a cancelled pick.
    QList<QStringList> answers;
    // Every pick asked for: its kind and whether several files were allowed.
    QList<QPair<Kind, bool>> requests;
};
