// The apply of the recording and storage settings page: when the storage
// list holds a ticked folder, the reserve and the split limit go into the
// settings and into every slot's three controls, then the storage list, the
// restore and recycling choices and the quota are taken.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class RecordSettings {
public:
    explicit RecordSettings(ViewerContext& context) : c_(context) {}

    // False when the storage list was refused (empty, or nothing ticked);
    // nothing is stored or pushed then.
    bool ApplyRecordSetting();

private:
    void PushSplitAndReserve();

    ViewerContext& c_;
};

}  // namespace pv::viewer
