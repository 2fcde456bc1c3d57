// The click handling of the wireless pages' controls: which controls are
// enabled, which key boxes are emptied and greyed, how many characters each
// key box takes, and whether the security list offers its WPA entry. The
// handling runs when the operator chooses and equally when code sets a
// control's choice, value or position (setting a list to the position it
// already has runs nothing). It reads the camera family from
// CameraSettings.Protocol and writes no camera setting; it refuses nothing
// (the checks belong to Next).
#pragma once

#include <QMetaObject>

#include <vector>

#include "wizard/pages/wizard_context.h"

class QRadioButton;

namespace pv::wizard {

// The handling itself, one procedure per control; it keeps no state.
class WirelessHandling {
public:
    explicit WirelessHandling(WizardContext& context) : context_(context) {}

    // page 4
    void ChangeKeyClicked();       // CheckEWK
    void ConnectionModeClicked();  // optConnectionMode(0), (1)
    void OlderKeyChoiceClicked();  // optWLanEncryption, optWEPKeyFormat
    // page 5
    void WirelessOffClicked();     // optWLanSetD
    void WirelessOnClicked();      // optWLanSetE
    void AdhocClicked();           // optConnectionModeA
    void InfrastructureClicked();  // optConnectionModeI
    void SecurityModeClicked();    // ComSecurityMode
    // page 6
    void KeyChoiceClicked();  // ComEncryptionMode, ComKeyFormat

    // The key-length rule of the keys page for the family and the entries as
    // they stand: boxes 1 to 4, then the pre-shared key box. False, and
    // nothing changed, when the pair has no row.
    bool ApplyKeyLengthRule();

    // Chooses the option and runs its handling once, also when it was
    // chosen already: a page set-up must not depend on what an earlier
    // camera left. The handling of an option not yet chosen runs through
    // its toggled signal (WirelessControls).
    void Choose(QRadioButton& option, void (WirelessHandling::*handler)());

private:
    WizardContext& context_;
};

// The handling joined to the controls of the window; disconnected again
// when this goes.
class WirelessControls {
public:
    explicit WirelessControls(WizardContext& context);
    ~WirelessControls();
    WirelessControls(const WirelessControls&) = delete;
    WirelessControls& operator=(const WirelessControls&) = delete;

    WirelessHandling& Handling() { return handling_; }

private:
    void OnChosen(QRadioButton* option, const char* name, void (WirelessHandling::*handler)());

    WirelessHandling handling_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::wizard
