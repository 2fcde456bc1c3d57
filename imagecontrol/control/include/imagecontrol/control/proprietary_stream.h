// The family-0 image session for the acquisition loop: connect to the camera
// port, greet, log in when the camera asks, then one picture for every
// "0110" sent, until the camera ends the session, an error occurs or the end
// is requested. Each picture goes to the frame sink, at most one every
// DisplayDelay milliseconds.
//
// Results: 0 no session (connect, unknown greeting, a failed read or send),
// 1 the end was requested after a step (the connection is closed), 2 a
// picture length of 0 or above 100,000 (closed), 5 the login was refused,
// -1 the end was requested between pictures (the connection stays open, so
// the loop's end code reaches the camera).
#pragma once

#include <chrono>

#include "imagecontrol/fetch/fetch_context.h"

namespace pv::imagecontrol {

struct ProprietaryTiming {
    // The camera's answer to "0110": its length comes within this time.
    std::chrono::milliseconds lengthWait{3000};
    // Between a picture and the next request.
    std::chrono::milliseconds cyclePause{33};
};

int FetchProprietaryStream(fetch::FetchContext& context, const ProprietaryTiming& timing = {});

}  // namespace pv::imagecontrol
