#pragma once

#include <spawn.h>

namespace pv::base {

// The attributes and file actions with which the programs start another program directly (never
// through a shell): descriptors other than 0 to 2 are not passed on, no signal is blocked and
// SIGPIPE and SIGCHLD have their default handling, whatever this process uses. Released on every
// path out.
class SpawnSetup {
public:
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard input, output and error on /dev/null. Call before Prepare.
    bool DiscardStandardStreams();
    // False when the setup could not be made; the program must not be started then.
    bool Prepare();

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
    bool okActions_ = false;
    bool okAttr_ = false;
};

}  // namespace pv::base
