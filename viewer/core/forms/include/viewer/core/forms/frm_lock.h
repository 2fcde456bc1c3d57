// The hidden lock window: never shown, it lives from the program start to
// its end and holds the picture box Picture1 where camera displays are
// parked while their panels are not shown.
#pragma once

#include <QWidget>

#include <memory>

#include "platform/window/qt_host.h"

namespace pv::viewer {

inline constexpr const char* kLockWindowTitle = "Pelorix Pro instance lock";

class frmLock : public QWidget {
public:
    frmLock();
    ~frmLock() override;
    window::Panel& Picture1() const { return *picture1_; }

private:
    std::unique_ptr<window::Panel> picture1_;
};

}  // namespace pv::viewer
