// What one pan/tilt command sends to a camera of each family: the swing
// stop that goes first (text POST), the step or swing requests (text POSTs
// to "/pantiltcontrol.cgi", or page GETs of the "/goform/" pages of
// families 3 and 4), the result when nothing is sent, and the pause after a
// family-4 step.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pv::http {

inline constexpr const char* kPanTiltPath = "/pantiltcontrol.cgi";
inline constexpr const char* kSwingStopBody = "PanTiltSwingMode=0";

struct PanTiltRequest {
    enum class Kind { TextPost, PageGet };
    Kind kind = Kind::TextPost;
    std::string path;
    std::string body;  // text POSTs only
    bool operator==(const PanTiltRequest&) const = default;
};

struct PanTiltPlan {
    bool swingStopFirst = false;
    // Sent in order; the last one's result is the command's.
    std::vector<PanTiltRequest> requests;
    // The result when no request is sent.
    int32_t resultWithoutRequests = 0;
    std::chrono::milliseconds pauseAfter{0};
};

PanTiltPlan PlanPanTilt(int32_t family, int32_t command);

}  // namespace pv::http
