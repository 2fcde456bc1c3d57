// Next on the network page (page 3): the five address boxes checked in
// order, the first bad one reported with its message and given the focus
// with its text selected; all good, the texts stored as typed in the
// working copy, the next page chosen by the camera's family and wireless
// support, and that page prepared and shown (the older wireless page here,
// the newer one and the summary without wireless through the hooks).
// Nothing is sent to the camera. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wizard/pages/wireless_controls.h"
#include "wizard/pages/wireless_form.h"
#include "wizard/pages/wizard_context.h"

class QLineEdit;

namespace pv::wizard {

// The network page's boxes in the order they are checked.
enum class NetworkBox { IPAddress, SubnetMask, DefaultGateway, PriDNS, SecDNS };

struct NetworkBoxTexts {
    std::string ipAddress;
    std::string subnetMask;
    std::string defaultGateway;
    std::string priDNS;
    std::string secDNS;
};

struct NetworkBoxFault {
    NetworkBox box;
    int message;  // the MessageTable entry shown for it
};

// True when the text is four dot-separated groups of one to three digits
// (a three-digit group begins with 1 or 2), each 0 to 255. The empty text
// is refused.
bool IsValidNetworkAddress(std::string_view text);

// The first box that is not a valid address, with its message; nullopt
// when all five are good.
std::optional<NetworkBoxFault> CheckNetworkBoxes(const NetworkBoxTexts& texts);

// The camera's wireless support as the choice of the next page reads it:
// "True" or a whole number other than 0. Any other text (empty, "False",
// "ERROR", a fraction) reads as no wireless.
bool WirelessSupportReadsYes(std::string_view wirelessSupport);

// The page after the network page and, for the newer wireless page, the
// form its set-up takes.
struct NextPageChoice {
    int page = 7;
    std::optional<WirelessForm> form;
    friend bool operator==(const NextPageChoice&, const NextPageChoice&) = default;
};

// Family 3 with wireless: page 5, family-3 form. Family 5: page 5 (family-5
// form) only when its wireless support is the number 1, else page 7.
// Family 4 with wireless: page 4. Families 0 and 1 with wireless: page 4
// when wpaCapable is 0, else page 5 (families-0/1 form). Otherwise page 7.
NextPageChoice ChooseNextPage(std::int32_t family, std::string_view wirelessSupport,
                              std::int16_t wpaCapable);

// What the step hands on to the other parts of the wizard.
struct NetworkPageHooks {
    // Prepares the newer wireless page for the form and shows page 5.
    std::function<void(WirelessForm)> setUpNewerPage;
    // Fills the summary without wireless (page 7).
    std::function<void()> fillSummaryWithoutWireless;
    // Shows page n (and stores it as the page shown).
    std::function<void(int page)> showPage;
};

class NetworkPage {
public:
    // The network name box of the older page accepts this many characters.
    static constexpr int kSsidMaxLength = 32;

    NetworkPage(WizardContext& context, NetworkPageHooks hooks);

    // Next on page 3; the page stays when a box is refused.
    void NextFromNetworkPage();

private:
    QLineEdit& Box(NetworkBox box) const;
    void ReportFault(const NetworkBoxFault& fault);
    void StoreBoxes(const NetworkBoxTexts& texts);
    void SetUpOlderWirelessPage();
    void SetUpOlderChannelList();

    WizardContext& c_;
    WirelessHandling handling_;
    NetworkPageHooks hooks_;
};

}  // namespace pv::wizard
