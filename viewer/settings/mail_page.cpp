/*
 * Moves the mail settings between the stored state and the page's boxes, and on to the cameras.
 * One table pairs the text boxes with their stored values, and loading, the change test and the
 * apply walk it; the interval is handled apart because it is a number. An apply parses the
 * interval first, then stores the values, then sends them to the image controls present.
 */
#include "viewer/settings/mail_page.h"

#include <QLineEdit>

#include <cmath>
#include <limits>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/page_common.h"

namespace pv::viewer {

namespace {

// [frmSetting] message: the interval is not a number of 0 or more.
constexpr std::size_t kBadInterval = 27;
constexpr int kTextLength = 100;
constexpr int kIntervalLength = 4;

// The value is a member pointer, so a row added to the table is loaded, compared and stored
// without further code; sending it to the cameras still needs a call in ApplyEmailSetting.
struct MailField {
    std::string_view box;
    std::string GlobalState::*value;
};
// The text fields in the order the change test compares them.
constexpr MailField kFields[] = {
    {"txtMailServer", &GlobalState::MailServer}, {"txtMailFrom", &GlobalState::MailFrom},
    {"txtMailTo", &GlobalState::MailTo},         {"txtMailSubject", &GlobalState::MailSubject},
    {"txtUserName", &GlobalState::MailUserName}, {"txtPassword", &GlobalState::MailPassword},
};

QString Trimmed(const frmMain& form, std::string_view box) {
    return form.ControlAs<QLineEdit>(box).text().trimmed();
}

// A number of 0 or more, rounded to whole seconds (halves to even).
std::optional<std::int32_t> ParseInterval(const QString& text) {
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    if (!number || !std::isfinite(value)) {
        return std::nullopt;
    }
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4; -0.4 becomes zero and passes the
    // test below.
    const double whole = std::nearbyint(value);
    // Even four characters can be too large: "9e9" is 9000000000, beyond 32 bits, and must be
    // refused before the cast.
    if (whole < 0 || whole > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace

MailPage::MailPage(ViewerContext& context) : c_(context) {
    for (const MailField& field : kFields) {
        c_.form.ControlAs<QLineEdit>(field.box).setMaxLength(kTextLength);
    }
    c_.form.ControlAs<QLineEdit>("txtPassword").setEchoMode(QLineEdit::Password);
    c_.form.ControlAs<QLineEdit>("txtIntervalTime").setMaxLength(kIntervalLength);
}

void MailPage::LoadEmailPage() {
    ShowPageButtons(c_.form, true, false, false);
    for (const MailField& field : kFields) {
        c_.form.ControlAs<QLineEdit>(field.box).setText(
            QString::fromStdString(c_.state.*field.value));
    }
    c_.form.ControlAs<QLineEdit>("txtIntervalTime")
        .setText(QString::number(c_.state.MailIntervalTime));
}

bool MailPage::EmailChanged() const {
    for (const MailField& field : kFields) {
        // Both sides are trimmed, so blanks around a stored value do not count as an edit.
        if (Trimmed(c_.form, field.box) !=
            QString::fromStdString(c_.state.*field.value).trimmed()) {
            return true;
        }
    }
    // The interval is compared as text, so "5.0" counts as a change from a stored 5.
    return Trimmed(c_.form, "txtIntervalTime") != QString::number(c_.state.MailIntervalTime);
}

bool MailPage::ApplyEmailSetting() {
    // The interval is checked before anything is stored: a refused page
    // leaves every stored mail setting as it was.
    const std::optional<std::int32_t> interval =
        ParseInterval(c_.form.ControlAs<QLineEdit>("txtIntervalTime").text());
    if (!interval) {
        SettingMessage(c_, kBadInterval, ui::vbExclamation + ui::vbOKOnly);
        auto& box = c_.form.ControlAs<QLineEdit>("txtIntervalTime");
        box.setFocus(Qt::OtherFocusReason);
        box.selectAll();
        return false;
    }
    GlobalState& state = c_.state;
    for (const MailField& field : kFields) {
        state.*field.value = Trimmed(c_.form, field.box).toStdString();
    }
    state.MailIntervalTime = *interval;
    for (int slot = 1; slot <= CameraSlots::kSlots; ++slot) {
        if (!c_.cameraSlots.HasCam(slot)) {
            continue;
        }
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        // The recipient goes before the sender here, the reverse of the table's order.
        cam.SetEMailProperty(state.MailServer, state.MailTo, state.MailFrom, state.MailSubject);
        cam.MailIntervalTime(state.MailIntervalTime);
        cam.SendMailID(state.MailUserName);
        cam.SendMailPWD(state.MailPassword);
    }
    return true;
}

}  // namespace pv::viewer
