/*
 * Builds a titled window in the fixed-size dialog style with one 320 x 240 panel in its top left
 * corner.
 */
#include "viewer/core/forms/frm_lock.h"

namespace pv::viewer {

frmLock::frmLock() {
    setObjectName("frmLock");
    setWindowTitle(kLockWindowTitle);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    picture1_ = std::make_unique<window::Panel>(this);
    picture1_->widget()->setObjectName("Picture1");
    picture1_->widget()->setGeometry(0, 0, 320, 240);
}

frmLock::~frmLock() = default;

}  // namespace pv::viewer
