// The features of the image control, in the order they register their
// members. A new feature adds its factory's declaration and its entry here
// (feature.h says what a feature is).
#include "imagecontrol/control/feature.h"

namespace pv::imagecontrol {

std::unique_ptr<Feature> MakeConnectionFeature(FeatureHost& host);
std::unique_ptr<Feature> MakePictureFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeCgiFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeSearchFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeFoundDeviceFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeMulticastFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeLocalAdaptersFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeAdminFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeUlvondFeature(FeatureHost& host);
std::unique_ptr<Feature> MakePanTiltFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeMotionFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeRecordingFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeSnapshotFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeMailFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeFirmwareFeature(FeatureHost& host);
std::unique_ptr<Feature> MakeAudioFeature(FeatureHost& host);

std::vector<std::unique_ptr<Feature>> MakeFeatures(FeatureHost& host) {
    constexpr FeatureFactory kFeatures[] = {
        &MakeConnectionFeature,
        &MakePictureFeature,
        &MakeCgiFeature,
        &MakeSearchFeature,
        &MakeFoundDeviceFeature,
        &MakeMulticastFeature,
        &MakeLocalAdaptersFeature,
        &MakeAdminFeature,
        &MakeUlvondFeature,
        &MakePanTiltFeature,
        // The frame stages run in this order: motion, recording, snapshot.
        &MakeMotionFeature,
        &MakeRecordingFeature,
        &MakeSnapshotFeature,
        &MakeMailFeature,
        &MakeFirmwareFeature,
        &MakeAudioFeature,
    };
    std::vector<std::unique_ptr<Feature>> features;
    for (FeatureFactory make : kFeatures) {
        features.push_back(make(host));
    }
    return features;
}

}  // namespace pv::imagecontrol
