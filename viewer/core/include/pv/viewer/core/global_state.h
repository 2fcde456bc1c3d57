// The one block of program-wide data of the viewer: operator account,
// language and fonts, view state, proxy, recording storage, splitting and
// recycling, the camera profile's name, the sixteen camera records, mail,
// the skin button and set-up page tables, the display order and the language
// text tables. One instance lives for the whole process; it is passed by
// reference to whoever needs it and touched only by the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pv/viewer/core/camera_record.h"
#include "pv/viewer/core/one_based.h"

namespace pv::viewer {

inline constexpr int kStorageEntries = 16;
inline constexpr int kDisplayPositions = 26;  // 16 cameras and 10 spare panels
inline constexpr int kSkinElements = 35;
inline constexpr int kSkinStateColumns = 6;

inline constexpr std::string_view kDefaultAppTitle = "Pelorix Pro";

// Default of the value key that protects stored passwords and the operator
// login file. It can be replaced by the `ValueKey` setting of the version
// file; files protected with one key do not open with another.
inline constexpr std::string_view kBuiltInValueKey = "7k31";

struct StorageEntry {
    std::string Path;      // recording folder
    bool Checked = false;  // marked for recording

    bool operator==(const StorageEntry&) const = default;
};

struct CfgPageEntry {
    std::string Model;  // camera model text
    std::string Page;   // set-up page of that model

    bool operator==(const CfgPageEntry&) const = default;
};

// One skin element of the main window: its name and the image commands of
// its states (0 normal, 1 pressed, 2 hover, 3 disabled, 4 the second image of
// the pan/tilt elements, 5 the tool tip).
struct SkinButtonRecord {
    std::array<std::string, kSkinStateColumns> StateTexts;
    std::string ElementName;
    bool EnableGray = false;

    bool operator==(const SkinButtonRecord&) const = default;
};

using SkinButtonTable = std::array<SkinButtonRecord, kSkinElements>;  // index = element id

// Display order: entry p is the camera slot shown at display position p
// (0 = none); positions 17 to 26 address the spare panels.
using DisplayOrder = OneBased<std::int16_t, kDisplayPositions>;

struct PanelScale {
    float X = 0;
    float Y = 0;

    bool operator==(const PanelScale&) const = default;
};

struct GlobalState {
    // Folder of the program: what it ships (the language folders with the
    // version file, CfgPage.ini) lies here, and is only read.
    std::filesystem::path AppFolder;
    // The operator's data folder: every file the program writes lies here
    // (app_files.h).
    std::filesystem::path DataFolder;

    std::string OperatorUser;
    std::string OperatorPassword;
    std::int32_t CheckPasswordAtStart = -1;
    std::string AboutVersion;
    std::string Language;
    std::string AppTitle{kDefaultAppTitle};
    std::int16_t CurrentCamera = 1;
    std::int16_t PageStart = 1;
    std::int16_t CamCount = 0;
    std::int32_t ViewMode = 0;
    std::int32_t ScanDelay = 0;
    std::int32_t DeviceCount = 0;
    std::string DefaultPage;
    std::string Font;
    float FontSize = 0;
    float FontSize1 = 0;
    float FontSize2 = 0;
    std::int32_t FontWeight = 0;
    std::int32_t FontCharSet = 0;
    bool EnableProxy = false;
    std::string ProxyServerAddress;
    std::int32_t ProxyServerPort = 8080;
    bool BypassProxyServer = true;
    OneBased<StorageEntry, kStorageEntries> StorageList;
    std::int32_t StorageCount = 1;
    std::int32_t ActiveStorage = 1;
    std::int16_t ReserveSpace = 0;
    std::int16_t SplitFileMode = 0;
    std::int16_t FileSize = 0;
    std::int16_t FileTimeLimited = 0;
    std::int32_t UseRecycleFlag = 0;
    std::int32_t RecycleMode = 0;
    std::int32_t RecycleTime = 0;
    std::int32_t RecycleSpaceValue = 0;
    std::string CfgFileName;
    OneBased<CameraRecord, kCameraSlots> Cameras;
    std::string MailServer;
    std::string MailFrom;
    std::string MailTo;
    std::string MailSubject;
    std::string MailUserName;
    std::string MailPassword;
    std::int32_t MailIntervalTime = 5;
    viewer::SkinButtonTable SkinButtonTable;
    std::int32_t RestoreRecordStatus = 0;
    bool AddTheSameCamera = false;
    std::vector<CfgPageEntry> CfgPageTable;  // row n at index n - 1
    DisplayOrder CameraOrder;
    std::array<std::string, 16> CameraIDTexts;
    std::array<std::string, 10> GeneralMessages;
    std::array<std::string, 10> HttpErrorTexts;
    std::array<std::string, 6> PopupToggleTexts;
    PanelScale PanelRatio;
    std::filesystem::path LanguageFolder;

    // Key of the protected form of stored passwords and of the login file.
    std::string ValueKey{kBuiltInValueKey};

    bool operator==(const GlobalState&) const = default;
};

// Gives the block its start values: the program folder is app_folder, the
// data folder data_folder, the camera profile is pelorixpro.ini in the data
// folder, storage 1 is the data folder (marked), and every camera slot gets
// its start record with the motion, sound and trigger times set to now.
// CameraOrder stays all 0 until the main window sets the identity order.
void InitDefaults(GlobalState& state, const std::filesystem::path& app_folder,
                  const std::filesystem::path& data_folder, DateTime now);

// The one storage entry the settings start with: the recordings folder in
// the data folder, marked for recording.
StorageEntry DefaultStorageEntry(const GlobalState& state);

}  // namespace pv::viewer
