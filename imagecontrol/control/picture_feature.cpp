// Where and how the pictures are drawn, and what the frame pipeline counts:
// the preview properties over the picture state (frames/picture_state.h).
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Variant;

class PictureFeature final : public Feature {
public:
    explicit PictureFeature(FeatureHost& host)
        : p_(host.records().picture), frames_(host.records().frames) {}

    void RegisterMembers(const MemberRegistry& members) override {
        frames::PictureState& p = *p_;
        members.longProperty(dispid::PreviewWidth, p.PreviewWidth);
        members.longProperty(dispid::PreviewHeight, p.PreviewHeight);
        members.longProperty(dispid::PreviewhWnd, p.PreviewhWnd);
        members.longProperty(dispid::PreviewDC, p.PreviewDC);
        members.longProperty(dispid::PreviewTop, p.PreviewTop);
        members.longProperty(dispid::PreviewLeft, p.PreviewLeft);
        members.longProperty(dispid::PreviewTargetTop, p.PreviewTargetTop);
        members.longProperty(dispid::PreviewTargetLeft, p.PreviewTargetLeft);
        members.longProperty(dispid::RotateAngle, p.RotateAngle);
        members.longProperty(dispid::FrameRate, p.FrameRate);
        members.longProperty(dispid::ImageInterval, p.ImageInterval);
        members.boolProperty(dispid::OtherDC, p.OtherDC);
        members.boolProperty(dispid::DrawImage, p.DrawImage);
        members.boolProperty(dispid::EnableServer, p.EnableServer);
        members.boolProperty(dispid::Mirrror, p.Mirrror);
        members.longGet(dispid::ImageWidth, p.ImageWidth);
        members.longGet(dispid::ImageHeight, p.ImageHeight);
        // Frames since the last read: the read starts the count again.
        members.get(dispid::FrameCount, [&p] { return Variant::I4(p.FrameCount.exchange(0)); });
        // The shared frame block's address, for a reader in this process; it
        // lives as long as the control. A 64-bit integer: a 32-bit long
        // cannot hold an address here.
        members.get(dispid::ClientStructPoint, [frames = frames_] {
            return Variant::I8(
                static_cast<int64_t>(reinterpret_cast<intptr_t>(&frames->sharedBuffer())));
        });
    }

private:
    std::shared_ptr<frames::PictureState> p_;
    std::shared_ptr<frames::FramePipeline> frames_;
};

}  // namespace

std::unique_ptr<Feature> MakePictureFeature(FeatureHost& host) {
    return std::make_unique<PictureFeature>(host);
}

}  // namespace pv::imagecontrol
