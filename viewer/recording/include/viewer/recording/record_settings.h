// The apply of the recording and storage settings page: the reserve and the
// split limit go into the settings and into every slot's three controls at
// once, then the storage list, the restore and recycling choices and the
// quota are taken when the list holds a ticked folder.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class RecordSettings {
public:
    explicit RecordSettings(ViewerContext& context) : c_(context) {}

    // False when the storage list was refused (empty, or nothing ticked);
    // the reserve and split settings are in the controls already then.
    bool ApplyRecordSetting();

private:
    void PushSplitAndReserve();

    ViewerContext& c_;
};

}  // namespace pv::viewer
