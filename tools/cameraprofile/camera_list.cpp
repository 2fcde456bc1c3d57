/*
 * Turns the text list into camera records and stores those as the viewer's profile.
 * ParseCameraList cuts the text into lines and hands each one that is neither blank nor a remark
 * to ParseLine, which answers with an empty string or the reason for refusal. The first refusal
 * discards the cameras read so far, so a caller gets a full list or an error. WriteCameraProfile
 * fills a fresh viewer state from the records and saves it; the order of the vector becomes the
 * order of the slots.
 */
#include "camera_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>

#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/global_state.h"

namespace pv::tools {

namespace {

constexpr std::array<std::int32_t, 7> kFamilies = {0, 1, 2, 3, 4, 5, 50};

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A character that is not blank exists here, so the second search finds one too. For " 80 "
    // first is 1 and the last is 2, giving length 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal number of `text`, or nothing.
std::optional<std::int32_t> Number(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "80x". A value too large for 32 bits comes back as an error, not as a wrapped number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// One camera of a line, or why the line is none.
std::string ParseLine(std::string_view line, ListedCamera& camera) {
    std::array<std::string_view, 4> fields;
    // Each pass consumes one field and its comma; what remains of the line afterwards is the
    // password. With "cam1, 80,2,op,a,b" the fields are cam1, 80, 2 and op, and "a,b" is left
    // over.
    for (std::string_view& field : fields) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos) {
            return "a camera is address,port,family,user,password";
        }
        field = Trimmed(line.substr(0, comma));
        line.remove_prefix(comma + 1);
    }
    camera.address = fields[0];
    // The byte is taken as unsigned because a signed char above 0x7F would be negative and count
    // as a blank.
    if (camera.address.empty() ||
        std::any_of(camera.address.begin(), camera.address.end(),
                    [](unsigned char c) { return c <= ' ' || c == 0x7F; })) {
        return "the address \"" + camera.address + "\" is empty or holds a blank";
    }
    const auto port = Number(fields[1]);
    if (!port || *port < 1 || *port > 65535) {
        return "the port \"" + std::string(fields[1]) + "\" is not 1 to 65535";
    }
    camera.port = *port;
    const auto family = Number(fields[2]);
    if (!family || std::find(kFamilies.begin(), kFamilies.end(), *family) == kFamilies.end()) {
        return "the family \"" + std::string(fields[2]) + "\" is not 0, 1, 2, 3, 4, 5 or 50";
    }
    camera.family = *family;
    // User and password may both be empty; the four commas are still required.
    camera.user = fields[3];
    camera.password = Trimmed(line);
    return {};
}

}  // namespace

CameraListParse ParseCameraList(std::string_view text) {
    CameraListParse parse;
    int number = 0;
    while (!text.empty()) {
        // Skipped lines are counted as well, so the number in an error is the line's place in the
        // text, starting at 1.
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; then everything is removed and the loop ends. A
        // newline at the very end does not start another line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (Trimmed(line).empty() || Trimmed(line).starts_with('#')) {
            continue;
        }
        ListedCamera camera;
        if (std::string why = ParseLine(line, camera); !why.empty()) {
            return {{}, "line " + std::to_string(number) + ": " + why};
        }
        // Tested before the camera is added, so a full list may still be followed by blank lines
        // and remarks. A malformed line beyond the limit is reported for its form first.
        if (parse.cameras.size() == static_cast<std::size_t>(viewer::kCameraSlots)) {
            return {{},
                    "line " + std::to_string(number) + ": the viewer shows at most " +
                        std::to_string(viewer::kCameraSlots) + " cameras"};
        }
        parse.cameras.push_back(std::move(camera));
    }
    if (parse.cameras.empty()) {
        parse.error = "the list holds no camera";
    }
    return parse;
}

fs::WriteResult WriteCameraProfile(const std::vector<ListedCamera>& cameras,
                                   std::string_view valueKey, const std::filesystem::path& file) {
    if (cameras.size() > static_cast<std::size_t>(viewer::kCameraSlots)) {
        return {false, "more cameras than the viewer shows"};
    }
    viewer::GlobalState state;
    viewer::InitDefaults(state, {}, file.parent_path(), std::chrono::system_clock::now());
    // The caller's key and the cameras are set after InitDefaults, which is given the whole state,
    // and before the save that reads them.
    state.ValueKey = valueKey;
    // Display position p shows camera p, for every position and not just for the slots filled
    // below.
    for (int p = 1; p <= viewer::kDisplayPositions; ++p) {
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    state.CamCount = static_cast<std::int16_t>(cameras.size());
    for (int slot = 1; slot <= state.CamCount; ++slot) {
        // Slots count from 1 and the vector from 0, so cameras[0] goes to slot 1 and is named
        // "Camera 1".
        const ListedCamera& camera = cameras[static_cast<std::size_t>(slot - 1)];
        viewer::CameraRecord& rec = state.Cameras(slot);
        rec.Assign = true;
        rec.Enable = true;
        rec.IPAddress = camera.address;
        rec.Port = camera.port;
        rec.Protocol = camera.family;
        rec.UserName = camera.user;
        rec.Password = camera.password;
        rec.ServerName = "Camera " + std::to_string(slot);
    }
    return viewer::SaveCameraConfig(state, file);
}

}  // namespace pv::tools
