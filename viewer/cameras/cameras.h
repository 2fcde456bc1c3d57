// The camera management subsystem, offered to the others as CameraServices.
// Starting, stopping and pushing cameras, the image events, the search and
// the camera list are not built yet: these members do nothing.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Cameras : public CameraServices {
public:
    Cameras(ViewerContext& context, const ViewerServices& services);

    void InitialCamSetting() override;
    void PutSettingToCamera(int slot) override;
    void CamStart(int slot, bool stopFirst) override;
    void CamStop(int slot) override;
    void ImageEvent(int slot, std::int32_t code) override;
    void AddCamera(int index) override;
    std::string NextFreeListKey(const QTreeWidget& list) override;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
