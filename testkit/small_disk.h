// A small disk of a fixed size for tests that fill a disk: a tmpfs of that
// size mounted on a fresh folder inside a private mount namespace of the
// calling thread, so that nothing of it is seen outside the test. Threads
// that the calling thread starts afterwards share the namespace and see the
// disk; it is unmounted, and the thread back in its own namespace, when the
// object goes away. Needs root (the tests run as root).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pv::testkit {

class SmallDisk {
public:
    // Throws std::runtime_error when the disk cannot be made.
    explicit SmallDisk(uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Bytes an unprivileged writer may still use there.
    uint64_t freeBytes() const;
    // From now on the disk refuses every write, root's included (EROFS).
    void makeReadOnly();

private:
    std::filesystem::path path_;
    int originalNamespace_ = -1;
};

}  // namespace pv::testkit
