/*
 * Holds the rules behind the storage checks: how folders are named and joined, in what order
 * storages are tried, how much the cameras may still write, and which recording is deleted next.
 * The functions work on values passed in and neither touch the disk nor keep state, so the caller
 * lists, measures and deletes. Storage positions count from 1, with 0 for none found, while file
 * indexes count from 0 and hold only for the list they were computed from.
 */
#include "viewer/recording/storage_rules.h"

#include <algorithm>
#include <ctime>

#include "pv/base/text.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::viewer {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so that a leap day comes last. 1970-01-01 becomes year 1969,
    // day 306: era 4 gives 584388, the day of the era is 135080, and less 719468 the result is 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The local hour a moment falls in, counted from the epoch's day.
std::int64_t LocalHourNumber(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday)) *
               24 +
           local.tm_hour;
}

std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string StripFileNameText(std::string_view text) {
    return common::Utf16ToUtf8(common::StripFileNameChars(common::Utf8ToUtf16(text)));
}

// The number and name together identify the folder, so renaming a camera generally leads to a
// different folder, and the old one is no longer measured or cleaned for it.
std::string CameraFolderName(std::int32_t cameraNumber, std::string_view cameraName) {
    return StripFileNameText("CAM" + std::to_string(cameraNumber) + "_" +
                             std::string(TrimSpaces(cameraName)));
}

// "rec" and "rec/" both give "rec/a" for the name "a". An empty folder gives "/a", at the root.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Lists each position once, starting at the active one: active 3 of 4 gives 3, 4, 1, 2. An active
// position out of range starts the walk at 1.
std::vector<int> StorageWalkOrder(std::int32_t activeStorage, std::int32_t storageCount) {
    std::vector<int> order;
    if (storageCount <= 0) {
        return order;
    }
    int position = activeStorage >= 1 && activeStorage <= storageCount ? activeStorage : 1;
    for (int step = 0; step < storageCount; ++step) {
        order.push_back(position);
        position = position == storageCount ? 1 : position + 1;
    }
    return order;
}

int FirstEnabledStorage(const OneBased<StorageEntry, kStorageEntries>& list,
                        std::int32_t storageCount) {
    const std::int32_t last = std::min<std::int32_t>(storageCount, kStorageEntries);
    for (int position = 1; position <= last; ++position) {
        if (list(position).Checked) {
            return position;
        }
    }
    return 0;
}

double QuotaHeadroom(double quotaBytes, std::span<const double> folderBytes) {
    double headroom = 0;
    for (const double bytes : folderBytes) {
        // A folder over its quota adds nothing rather than a negative amount. With a quota of
        // 1000, folders of 400, 1200 and 0 give 600 + 0 + 1000 = 1600.
        if (bytes < quotaBytes) {
            headroom += quotaBytes - bytes;
        }
    }
    return headroom;
}

bool IsRecordingFileName(std::string_view name) {
    return name.size() > 3 && base::EndsWithIgnoreCase(name, "avi");
}

std::optional<std::size_t> SideFileOf(std::string_view recordingName,
                                      std::span<const FolderFile> files) {
    if (!IsRecordingFileName(recordingName)) {
        return std::nullopt;
    }
    // The stem keeps the dot and must match exactly, while the ending may be in any case:
    // "Gate.avi" finds "Gate.SUB" but not "gate.sub".
    const std::string_view stem = recordingName.substr(0, recordingName.size() - 3);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string_view name = files[i].name;
        if (name.size() == recordingName.size() && name.substr(0, stem.size()) == stem &&
            base::EqualsIgnoreCase(name.substr(stem.size()), "sub")) {
            return i;
        }
    }
    return std::nullopt;
}

DeletionStep NextDeletion(std::span<const FolderFile> files, double folderBytes,
                          double targetBytes) {
    if (folderBytes <= targetBytes) {
        return {DeletionStep::Kind::kDone, 0};
    }
    std::optional<std::size_t> oldest;
    int recordings = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!IsRecordingFileName(files[i].name)) {
            continue;
        }
        ++recordings;
        // The strict comparison means that of equally old recordings the first in the list is
        // chosen.
        if (!oldest || files[i].modifiedSeconds < files[*oldest].modifiedSeconds) {
            oldest = i;
        }
    }
    // The last recording is never given up, even when other files are what keeps the folder above
    // its target.
    if (recordings < 2) {
        return {DeletionStep::Kind::kRefused, 0};
    }
    return {DeletionStep::Kind::kDelete, *oldest};
}

// Counts clock hours crossed, not full hours passed: 10:59 to 11:01 gives 1, 10:01 to 10:59 gives
// 0. It is negative when `to` lies in an earlier hour.
std::int64_t HourBoundariesBetween(std::chrono::system_clock::time_point from,
                                   std::chrono::system_clock::time_point to) {
    return LocalHourNumber(to) - LocalHourNumber(from);
}

}  // namespace pv::viewer
