#pragma once

#include "models/call_page_request.h"

#include <functional>

class OngoingVoiceCallSession;

// Opens the call page above the whole window; the one seam through which shell and pages reach it.
using CallPageOpener = std::function<void(CallPageRequest)>;

// Opens the call page through `session` for as long as it lives.
CallPageOpener callPageOpener(OngoingVoiceCallSession &session);
