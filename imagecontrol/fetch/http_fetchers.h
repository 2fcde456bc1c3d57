// The image fetchers of the HTTP camera families. Each runs on the
// acquisition thread, makes one connection (family 4 reconnects by itself),
// cuts JPEG pictures out of the stream into the control's frame buffer, hands
// each to the frame pipeline and returns a FetchResult code:
//
//   -1 streamed and ended because EndRun became 1
//    0 connection, request or first reply failed
//    1 EndRun became 1 before streaming or between reads
//    2 announced length outside 1..100,000, or the first picture too short
//    3, 4, 5 the first reply refused the request (400, 403, 401)
//    6 no data in time at the start of the stream or of a picture
#pragma once

#include <stop_token>

#include "imagecontrol/control/acquisition_thread.h"
#include "imagecontrol/control/server_state.h"
#include "imagecontrol/fetch/fetch_support.h"

namespace pv::imagecontrol::fetch {

// Families 1 ("/VIDEO.CGI") and 2 ("/mjpeg.cgi"), straight or through the
// proxy, on CameraSocket.
int FetchCgiStream(ServerState& s, std::stop_token stop, const FetchTiming& timing = {});
// Family 50: "GET /N.cgi" to another viewer's picture server, on
// CameraSocket; reconnects by itself (event 21) when the pictures stop.
int FetchPeerFrame(ServerState& s, std::stop_token stop, const FetchTiming& timing = {});
// Family 4: pipelined requests of VideoPath on VideoSocket; returns -1 when
// asked to end, 0 when it gave up connecting (EndRun 2).
int FetchMultipartStream(ServerState& s, std::stop_token stop, const FetchTiming& timing = {});

// The fetcher of an HTTP family with the given waits; empty for the others.
Fetcher HttpFetcherFor(int32_t family, const FetchTiming& timing = {});

}  // namespace pv::imagecontrol::fetch
