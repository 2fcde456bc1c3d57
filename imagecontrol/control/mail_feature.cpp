// The motion mail: its settings (mail_state.h) and the start of the mail
// thread that the frame pipeline asks for (WM_USER+1). The mail sender joins
// here with its own code; until then no mail thread can start.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

class MailFeature final : public Feature {
public:
    explicit MailFeature(FeatureHost& host) : m_(host.records().mail), poster_(host.poster()) {}

    void RegisterMembers(const MemberRegistry& members) override {
        MailState& m = *m_;
        members.textProperty(dispid::EMailFileName, m.EMailFileName);
        members.textProperty(dispid::SendMailID, m.SendMailID);
        members.textProperty(dispid::SendMailPWD, m.SendMailPWD);
        members.longProperty(dispid::MailIntervalTime, m.MailIntervalTime);
    }

    bool HandleMessage(const window::Message& message) override {
        if (message.msg != kMsgStartMail) {
            return false;
        }
        if (StartMailThread()) {
            poster_.PostImageEvent(kEventMailStarted);
        } else {
            m_->MailIdle = 1;
            poster_.PostImageEvent(kEventMailNotStarted);
        }
        return true;
    }

private:
    bool StartMailThread() { return false; }

    std::shared_ptr<MailState> m_;
    WindowPoster poster_;
};

}  // namespace

std::unique_ptr<Feature> MakeMailFeature(FeatureHost& host) {
    return std::make_unique<MailFeature>(host);
}

}  // namespace pv::imagecontrol
