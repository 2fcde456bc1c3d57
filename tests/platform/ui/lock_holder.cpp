// Takes a program's single-instance lock in a folder and holds it until
// killed (at most 60 s), for the single-instance test:
//   pv_ui_lock_holder PROGRAM FOLDER
#include <unistd.h>

#include <cstdio>

#include "platform/ui/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    pv::ui::SingleInstance lock(argv[1], argv[2]);
    std::printf("%s\n", lock.Acquired() ? "locked" : "refused");
    std::fflush(stdout);
    if (lock.Acquired()) {
        sleep(60);
    }
    return lock.Acquired() ? 0 : 1;
}
