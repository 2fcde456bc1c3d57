/*
 * Collects what posix_spawn needs in two objects that live as long as this owner. The constructor
 * records which were initialised, and the other methods act only on those.
 */
#include "pv/base/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>

namespace pv::base {

SpawnSetup::SpawnSetup() {
    okActions_ = posix_spawn_file_actions_init(&actions_) == 0;
    okAttr_ = posix_spawnattr_init(&attr_) == 0;
}

SpawnSetup::~SpawnSetup() {
    if (okActions_) {
        posix_spawn_file_actions_destroy(&actions_);
    }
    if (okAttr_) {
        posix_spawnattr_destroy(&attr_);
    }
}

bool SpawnSetup::DiscardStandardStreams() {
    // File actions run in the order added, so descriptor 1 must be open on /dev/null before 2 is
    // copied from it.
    return okActions_ &&
           posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, 1, 2) == 0;
}

bool SpawnSetup::Prepare() {
    if (!okActions_ || !okAttr_) {
        return false;
    }
    // The started program gets no camera sockets or recording files of ours.
    if (posix_spawn_file_actions_addclosefrom_np(&actions_, 3) != 0) {
        return false;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    // An ignored signal stays ignored across exec, hence the default set. Without the two flags,
    // posix_spawn would disregard both sets.
    return posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
           posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

}  // namespace pv::base
