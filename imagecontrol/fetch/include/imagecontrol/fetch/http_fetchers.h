// The image fetchers of the HTTP camera families. Each runs on the
// acquisition thread, makes one connection (family 4 reconnects by itself),
// cuts JPEG pictures out of the stream into the sink's receive buffer, hands
// each to the sink and returns a FetchResult code:
//
//   -1 streamed and ended because the end was requested
//    0 connection, request or first reply failed
//    1 the end was requested before streaming or between reads
//    2 announced length outside 1..100,000, or the first picture too short
//    3, 4, 5 the first reply refused the request (400, 403, 401)
//    6 no data in time at the start of the stream or of a picture, or no
//      usable picture for the picture watchdog's time (families 1 and 2)
#pragma once

#include <cstdint>

#include "imagecontrol/fetch/fetch_context.h"
#include "imagecontrol/fetch/fetch_support.h"

namespace pv::imagecontrol::fetch {

// Families 1 ("/VIDEO.CGI") and 2 ("/mjpeg.cgi"), straight or through the
// proxy.
int FetchCgiStream(FetchContext& context, const FetchTiming& timing = {});
// Family 50: "GET /N.cgi" to another viewer's picture server; reconnects by
// itself (event 21) when the pictures stop.
int FetchPeerFrame(FetchContext& context, const FetchTiming& timing = {});
// Family 4: pipelined requests of the video path; returns -1 when asked to
// end, 0 when it gave up connecting (EndRun 2), 5 when the camera refused
// the login (401).
int FetchMultipartStream(FetchContext& context, const FetchTiming& timing = {});

// The fetcher of an HTTP family with the given waits; empty for the others.
FamilyFetcher HttpFetcherFor(int32_t family, const FetchTiming& timing = {});

}  // namespace pv::imagecontrol::fetch
