// The main skin's 35 command elements. An element's id is its row of the
// skin button table; the name is the element's name in the skin, compared
// exactly (letter case included).
#pragma once

#include <array>
#include <string_view>

namespace pv::viewer {

enum SkinElementId : int {
    kSkinPower = 0,
    kSkinRecord = 1,
    kSkinPlay = 2,
    kSkinSystem = 3,
    kSkinLock = 4,
    kSkinEMap = 5,
    kSkinServer = 6,
    kSkinUp = 7,
    kSkinDown = 8,
    kSkinMode1 = 9,  // "Mode-1" .. "Mode-8" are 9 .. 16
    kSkinMode8 = 16,
    kSkinModeFullScreen = 17,
    kSkinModeScan = 18,
    kSkinPanTiltLeftUp = 19,  // the ten pan/tilt elements are 19 .. 28
    kSkinPanTiltLeft = 20,
    kSkinPanTiltLeftDown = 21,
    kSkinPanTiltUp = 22,
    kSkinPanTiltS = 23,
    kSkinPanTiltHome = 24,
    kSkinPanTiltDown = 25,
    kSkinPanTiltRightUp = 26,
    kSkinPanTiltRight = 27,
    kSkinPanTiltRightDown = 28,
    kSkinStatus = 29,
    kSkinConnect = 30,
    kSkinRotate = 31,
    kSkinSnapshot = 32,
    kSkinAudio = 33,
    kSkinZoom = 34,
};

inline constexpr int kFirstPanTiltElement = kSkinPanTiltLeftUp;
inline constexpr int kLastPanTiltElement = kSkinPanTiltRightDown;

inline constexpr std::array<std::string_view, 35> kSkinElementNames{
    "Power",     "Record", "Play",     "System", "Lock",   "E-Map",
    "Server",    "Up",     "Down",     "Mode-1", "Mode-2", "Mode-3",
    "Mode-4",    "Mode-5", "Mode-6",   "Mode-7", "Mode-8", "Mode-FullScreen",
    "Mode-Scan", "PT-LU",  "PT-L",     "PT-LD",  "PT-U",   "PT-S",
    "PT-H",      "PT-D",   "PT-RU",    "PT-R",   "PT-RD",  "Status",
    "Connect",   "Rotate", "Snapshot", "Audio",  "Zoom"};

// The id of the element of that name; -1 for a name not in the table.
constexpr int SkinElementIdOf(std::string_view name) {
    for (std::size_t id = 0; id < kSkinElementNames.size(); ++id) {
        if (kSkinElementNames[id] == name) {
            return static_cast<int>(id);
        }
    }
    return -1;
}

}  // namespace pv::viewer
