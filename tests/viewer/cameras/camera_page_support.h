// The camera page on the harness: the probe control scripted with a list of
// found devices (and the device a probe finds), the search run as the
// control reports it, the camera list filled as the page shows it, and the
// operator's part in the login and address dialogs.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "live_fixture.h"
#include "pv/net/pinger.h"
#include "viewer/cameras/cameras.h"

namespace pv::viewer::test {

struct KitDevice {
    std::string name;
    std::string ip;
    std::string mac = "0.14.166.1.2.3";
    std::int32_t family = 0;
    std::int32_t prop = 0;
    std::int32_t webPort = 80;
    // The two texts of the extended information (families 4 and 5).
    std::string foundUser;
    std::string foundPassword;
};

// A pinger that answers from a list of taken addresses and keeps what it
// was asked.
class ListPinger : public net::Pinger {
public:
    explicit ListPinger(std::vector<std::string> taken) : taken_(std::move(taken)) {}
    bool Ping(std::string_view address) override;
    std::vector<std::string> asked;

private:
    std::vector<std::string> taken_;
};

class CameraPageFixture : public LiveFixture {
protected:
    Cameras& Facade() { return static_cast<Cameras&>(*App().Services().cameras); }
    QTreeWidget& CameraRows();
    QTreeWidget& SearchRows();
    // The camera list as the page shows it for the cameras of the profile.
    void FillCameraList();
    // The probe control answers for `devices` (entry i at FoundIndex i) and
    // `probed` (FoundIndex -1).
    void Script(const std::vector<KitDevice>& devices, const KitDevice& probed = {});
    // Search, one found-device event per device, the end.
    void Search(const std::vector<KitDevice>& devices);
    void SelectSearchRow(int row);
    void SelectCameraRow(int row);
    // The operator's next login dialog: types and presses OK, or cancels.
    void NextLogin(const std::string& user, const std::string& password);
    void NextLoginCancelled();
    bool PageEnabled();
    std::vector<std::string> BoxTexts();
    // The slot of every display position 1 to 16 is a permutation of the
    // slots, the cameras first, and each list row describes its position.
    void ExpectConsistentOrder();
    std::string Message(int number) {
        return App().Context().texts.SettingMessages[static_cast<std::size_t>(number - 1)];
    }
};

}  // namespace pv::viewer::test
