/*
 * Turns a camera family and a command number into a plan of requests and sends nothing itself.
 * PlanPanTilt chooses the branch by family: families 3 and 4 get page GETs, and the others get one
 * text POST per step or swing. Commands 0 to 8 are steps and 50 to 52 are swings. Any other number
 * leaves the request list empty and the result at 0.
 */
#include "imagecontrol/http/pan_tilt_requests.h"

#include <array>
#include <optional>

namespace pv::http {

namespace {

constexpr int32_t kFamilyUlvond = 3;
constexpr int32_t kFamilyGoform = 4;
constexpr int32_t kSwingStop = 50;
constexpr int32_t kLastSwing = 52;
constexpr int32_t kLastStep = 8;
constexpr std::chrono::milliseconds kGoformStepPause{200};

PanTiltRequest Page(std::string path) {
    return {PanTiltRequest::Kind::PageGet, std::move(path), {}};
}

PanTiltRequest Text(std::string body) {
    return {PanTiltRequest::Kind::TextPost, kPanTiltPath, std::move(body)};
}

PanTiltRequest Direction(const char* direction) {
    return Page(std::string("/goform/CfgPT_Direction?f_PT_DIRECTION=") + direction);
}

// Family 3: the directions of each step of the 3 x 3 grid.
std::vector<PanTiltRequest> UlvondStep(int32_t command) {
    // The grid is numbered row by row, so 0 is up-left, 4 is home and 8 is down-right. A diagonal
    // becomes two pages, the vertical one first, so the result of the horizontal one counts for
    // the command.
    switch (command) {
        case 0:
            return {Direction("up"), Direction("left")};
        case 1:
            return {Direction("up")};
        case 2:
            return {Direction("up"), Direction("right")};
        case 3:
            return {Direction("left")};
        case 4:
            return {Direction("home")};
        case 5:
            return {Direction("right")};
        case 6:
            return {Direction("down"), Direction("left")};
        case 7:
            return {Direction("down")};
        case 8:
            return {Direction("down"), Direction("right")};
        default:
            return {};
    }
}

// Family 4: the straight steps and home; the diagonals have no page.
std::optional<PanTiltRequest> GoformStep(int32_t command) {
    const auto step = [](int action) {
        return Page("/goform/ptact?f_mvaction=" + std::to_string(action) +
                    "&f_ptHstep=-1&f_ptVstep=-1");
    };
    switch (command) {
        case 1:
            return step(-1);
        case 3:
            return step(-3);
        case 4:
            return Page("/goform/ptact?f_mvaction=2");
        case 5:
            return step(-4);
        case 7:
            return step(-2);
        default:
            return std::nullopt;
    }
}

bool IsStep(int32_t command) {
    return command >= 0 && command <= kLastStep;
}

bool IsSwing(int32_t command) {
    return command >= kSwingStop && command <= kLastSwing;
}

}  // namespace

PanTiltPlan PlanPanTilt(int32_t family, int32_t command) {
    PanTiltPlan plan;
    // Command 50 is itself the swing stop: its body comes out as "PanTiltSwingMode=0", so a stop
    // before it would send the same text twice. The flag does not depend on the list: command 20
    // sets it although no request follows.
    plan.swingStopFirst =
        family != kFamilyUlvond && family != kFamilyGoform && command != kSwingStop;
    if (family == kFamilyUlvond) {
        plan.requests = UlvondStep(command);
        // Swings have no page in this family, so 50 to 52 yield -1.
        plan.resultWithoutRequests = IsSwing(command) ? -1 : 0;
    } else if (family == kFamilyGoform) {
        if (const std::optional<PanTiltRequest> step = GoformStep(command)) {
            plan.requests = {*step};
            plan.pauseAfter = kGoformStepPause;
        }
        // This only counts when GoformStep gave nothing: the diagonals 0, 2, 6 and 8 and the
        // swings yield -1, an unknown number such as 9 yields 0.
        plan.resultWithoutRequests = IsStep(command) || IsSwing(command) ? -1 : 0;
    } else if (IsStep(command)) {
        plan.requests = {Text("PanSingleMoveDegree=1&TiltSingleMoveDegree=1&PanTiltSingleMove=" +
                              std::to_string(command))};
    } else if (IsSwing(command)) {
        // Command 51 becomes mode 1 and command 52 mode 2.
        plan.requests = {Text("PanTiltSwingMode=" + std::to_string(command - kSwingStop))};
    }
    return plan;
}

}  // namespace pv::http
