// The one owner of a file descriptor: it closes the descriptor when it goes
// out of scope, and can be moved but not copied. Close() closes it earlier and
// tells whether close succeeded, for writers that must know their data
// reached the file.
#pragma once

namespace pv::base {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }

    // Hands the descriptor to the caller, who closes it; this owner is then
    // empty.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor now (if any); false when close reported an error.
    bool Close();
    // Closes the descriptor held and takes `fd` instead.
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

}  // namespace pv::base
