// The camera page with the real probe control in namespace A of a pair the
// test makes, the kit's cameras in namespace B: the operator's search run to
// its end and the rows it lists.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera_page_support.h"
#include "discovery_camera.h"
#include "imagecontrol/discovery/address_text.h"
#include "netns_pair.h"
#include "platform/window/window.h"
#include "viewer/cameras/frm_change_ip_address.h"
#include "viewer/core/forms/frm_main.h"
#include "waits.h"

namespace pv::viewer::test {

class CameraPageNetns : public CameraPageFixture {
protected:
    CameraPageNetns() : inA_(pair_.nameA()) {}

    void StartWithRealProbe() {
        Program().controls.realImageSlots = {17};
        StartQuiet(0, {});
        Facade().Dialogs().UsePinger(std::make_unique<ListPinger>(std::vector<std::string>{}));
    }
    testkit::DiscoveryCameraConfig UdpCamera(const std::string& name) {
        testkit::DiscoveryCameraConfig config;
        config.netns = pair_.nameB();
        config.address = discovery::ParseIPv4(pair_.addressB()).address;
        config.name = name;
        config.wantsPassword = false;
        return config;
    }
    // The operator's fixed address in the next address dialog (mask
    // 255.255.255.0, the pair's gateway).
    void NextFixedAddress(const std::string& address) {
        Runtime().OnNextModal([address](QDialog& shown) {
            auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
            dialog.optInputIP->setChecked(true);
            dialog.txtIPAddress->setText(QString::fromStdString(address));
            dialog.txtSubnetMask->setText("255.255.255.0");
            dialog.txtDefaultGateway->setText("10.213.1.254");
            dialog.cmdOK->click();
        });
    }
    // Runs the Search button's search to its end.
    bool SearchToTheEnd() {
        Facade().SearchDevices();
        return SearchEnded();
    }
    bool SearchEnded() {
        return window::PumpUntil([&] { return !App().Context().window.m_bSearch; },
                                 2 * testkit::kPatience);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < SearchRows().topLevelItemCount(); ++r) {
            names.push_back(SearchRows().topLevelItem(r)->text(0).toStdString());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    int RowOf(const std::string& name) {
        for (int r = 0; r < SearchRows().topLevelItemCount(); ++r) {
            if (SearchRows().topLevelItem(r)->text(0).toStdString() == name) {
                return r + 1;
            }
        }
        return 0;
    }

    testkit::NetnsPair pair_;
    testkit::ScopedNetns inA_;
};

}  // namespace pv::viewer::test
