/*
 * Logs every pick request and hands out the prepared answers first in, first out.
 */
#include "fake_media_picker.h"

QCoro::Task<QStringList> FakeMediaPicker::pick(Kind kind, bool multiple)
{
    requests.append({kind, multiple});
    co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
}
