// Camera profiles (*.plx): Open replaces the running camera set by a saved
// one, Save as keeps the running set under a new name; either way the file
// becomes the camera profile read at the next start.
//
// Open asks for the file and reads it into a set apart first: a cancelled
// dialog or a file that is no profile, or whose counts do not fit, changes
// nothing and stops no camera. Only then are all cameras stopped and those of
// the profile started.
#pragma once

#include <QMetaObject>

#include <filesystem>
#include <vector>

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

// True when the file is a profile whose camera count and each camera's
// schedule and region counts lie within their lists.
bool ProfileCountsFit(const std::filesystem::path& path);

class Profiles {
public:
    explicit Profiles(PageContext& context);
    ~Profiles();
    Profiles(const Profiles&) = delete;
    Profiles& operator=(const Profiles&) = delete;

    // The Open button.
    void Open();
    // The Save as button.
    void SaveAs();

private:
    bool AnyCameraRecording() const;
    void RebuildCameraPanel();

    PageContext& p_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::viewer
