#include "viewer/cameras/pan_tilt_commands.h"

#include <optional>

#include "platform/ui/runtime.h"
#include "viewer/core/forms/camera_slots.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

// The MPEG-4 cameras take no diagonal: a diagonal move is the vertical
// command, a short pause, then the horizontal one.
constexpr Milliseconds kBetweenDiagonalHalves{100};
// After a diagonal the window waits for the head to settle, staying
// responsive: rounds of a sleep followed by the pending messages.
constexpr int kSettleRounds = 15;
constexpr Milliseconds kSettleRound{200};

constexpr std::int32_t kSwingMode0 = 50;
constexpr std::int32_t kSwingMode1 = 51;
constexpr std::int32_t kSwingMode2 = 52;

constexpr int kFirstHttpError = 400;

// The commands of a code for the MPEG-4 cameras; none for the swing codes.
struct Mpeg4Move {
    std::int32_t first;
    std::optional<std::int32_t> second;  // set for a diagonal
};

std::optional<Mpeg4Move> Mpeg4MoveOf(std::int16_t code) {
    switch (code) {
        case kPanTiltUpLeft:
            return Mpeg4Move{kPanTiltUp, kPanTiltLeft};
        case kPanTiltUpRight:
            return Mpeg4Move{kPanTiltUp, kPanTiltRight};
        case kPanTiltDownLeft:
            return Mpeg4Move{kPanTiltDown, kPanTiltLeft};
        case kPanTiltDownRight:
            return Mpeg4Move{kPanTiltDown, kPanTiltRight};
        case kPanTiltUp:
        case kPanTiltLeft:
        case kPanTiltHome:
        case kPanTiltRight:
        case kPanTiltDown:
            return Mpeg4Move{code, std::nullopt};
        default:
            return std::nullopt;
    }
}

// The command of a code for every other family.
std::int32_t CommandOf(std::int16_t code) {
    switch (code) {
        case kPanTiltSwing0:
            return kSwingMode0;
        case kPanTiltSwing1:
            return kSwingMode1;
        case kPanTiltSwing2:
            return kSwingMode2;
        default:
            return code;
    }
}

}  // namespace

void PanTiltCommands::SendPanTilt(int slot, std::int16_t code) {
    const CameraRecord& camera = c_.state.Cameras(slot);
    if (!camera.Assign) {
        return;
    }
    const ui::HourglassPointer pointer(c_.runtime);
    if (camera.Protocol == 3) {
        SendToMpeg4Camera(slot, code);
        return;
    }
    c_.cameraSlots.Cam(slot).PT_CMD(CommandOf(code));
}

void PanTiltCommands::SendToMpeg4Camera(int slot, std::int16_t code) {
    const std::optional<Mpeg4Move> move = Mpeg4MoveOf(code);
    if (!move) {
        return;
    }
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    cam.PT_CMD(move->first);
    if (!move->second) {
        return;
    }
    c_.runtime.Sleep(kBetweenDiagonalHalves);
    cam.PT_CMD(*move->second);
    for (int round = 0; round < kSettleRounds; ++round) {
        c_.runtime.Sleep(kSettleRound);
        c_.runtime.DoEvents();
    }
}

void PanTiltCommands::EndPTCmd(int slot, std::int32_t endStatus) {
    CameraErrorBox(slot, endStatus);
}

void PanTiltCommands::CameraErrorBox(int slot, std::int32_t status) {
    const std::size_t k = static_cast<std::size_t>(status - kFirstHttpError);
    if (status < kFirstHttpError || k >= c_.state.HttpErrorTexts.size()) {
        return;
    }
    if (slot < 1 || slot > static_cast<int>(c_.state.CameraIDTexts.size())) {
        return;
    }
    const std::string& label = c_.state.CameraIDTexts[static_cast<std::size_t>(slot - 1)];
    c_.runtime.MsgBox(c_.state.HttpErrorTexts[k] + " : " + label, ui::vbExclamation + ui::vbOKOnly);
}

}  // namespace pv::viewer
