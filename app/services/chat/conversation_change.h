#pragma once

#include <QString>

// One change of an open conversation's message list (newest first), as its views apply it.
struct ConversationChange
{
    enum class Kind {
        // The whole list.
        Reset,
        // Row `first` is new.
        Inserted,
        // Row `first` holds another message or another state of it.
        Changed,
        // Row `first` went.
        Removed,
        // `count` older rows joined at the end, from `first` on.
        Appended,
        // A shown text was queued or its queued copy sent: row `first`'s pending mark, -1 when the
        // text is not shown.
        PendingChanged,
    };

    Kind kind = Kind::Reset;
    int first = 0;
    int count = 0;
    // Changed: the id the row had before; Removed: the id it had.
    QString formerId;
};
