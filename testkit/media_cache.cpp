#include "media_cache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "child_process.h"
#include "temp_folder.h"

namespace pv::testkit {
namespace {

// FNV-1a over the words, each closed by a zero byte.
std::string KeyOf(const std::vector<std::string>& what) {
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& word : what) {
        for (const char c : word + '\0') {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::filesystem::path CacheFolder() {
    const char* binary = std::getenv("PV_BINARY_DIR");
    if (binary != nullptr && *binary != '\0') {
        return std::filesystem::path(binary) / "test-media";
    }
    // Kept for the life of this process only.
    static const auto scratch = std::make_unique<TempFolder>();
    return scratch->path();
}

// The size and modification time of the program file `name` runs.
std::string ProgramStamp(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path program = FindProgram(name);
    const auto size = std::filesystem::file_size(program, ec);
    const auto time = std::filesystem::last_write_time(program, ec);
    return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

}  // namespace

std::filesystem::path CachedMedia(const std::vector<std::string>& what,
                                  const std::function<bool(const std::filesystem::path&)>& make) {
    std::vector<std::string> words = what;
    if (!words.empty()) {
        words.push_back(ProgramStamp(words.front()));
    }
    const std::filesystem::path folder = CacheFolder();
    const std::filesystem::path entry = folder / KeyOf(words);
    std::error_code ec;
    if (std::filesystem::exists(entry, ec)) {
        return entry;
    }
    std::filesystem::create_directories(folder, ec);
    // Made under a name of this process's own, then renamed into place: a
    // reader sees the whole entry or none. When another process got there
    // first, its entry is as good as ours.
    std::random_device random;
    const std::filesystem::path building =
        folder / (entry.filename().string() + ".building-" + std::to_string(::getpid()) + "-" +
                  std::to_string(random()));
    if (!make(building)) {
        std::filesystem::remove_all(building, ec);
        return {};
    }
    std::filesystem::rename(building, entry, ec);
    if (ec) {
        std::filesystem::remove_all(building, ec);
    }
    return std::filesystem::exists(entry, ec) ? entry : std::filesystem::path();
}

}  // namespace pv::testkit
