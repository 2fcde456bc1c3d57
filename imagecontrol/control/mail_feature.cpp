// The motion mail: the host's mail settings (mail_state.h), the two ways a
// mail starts (SendEmail, and WM_USER+1 that the frame pipeline's mail
// stage posts for a motion picture), the mail thread on the control's one
// SMTP client (imagecontrol/mail/motion_mailer.h) and CloseSMTP.
#include <functional>
#include <latch>
#include <mutex>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/mail/motion_mail_trigger.h"
#include "imagecontrol/mail/motion_mailer.h"
#include "imagecontrol/media/media_clock.h"
#include "imagecontrol/media/snapshot_desk.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;

// The frame pipeline's mail step, on the acquisition thread: a frame that
// the motion test marked for mail becomes the mail's picture while no
// motion mail is in progress and the mail interval has passed. The picture
// is written to EMailFileName as a JPEG file and the window is asked to
// start the mail thread. Motion during a mail or inside the interval is not
// queued.
class MailStage final : public frames::FrameStages {
public:
    MailStage(std::shared_ptr<MailState> mail, std::shared_ptr<media::Clock> clock,
              WindowPoster poster)
        : m_(std::move(mail)), clock_(std::move(clock)), poster_(std::move(poster)) {}

    void MailHandOff(const frames::Picture& picture) override {
        MailState& m = *m_;
        const int64_t now = clock_->Now();
        if (!mail::MotionMailDue(m.MailIdle.load() == 1, m.LastMailTime.load(),
                                 m.MailIntervalTime.load(), now)) {
            return;
        }
        m.LastMailTime = static_cast<int32_t>(now);
        m.MailIdle = 0;
        std::string file;
        {
            const std::lock_guard lock(m.SettingsLock);
            file = m.EMailFileName.get();
        }
        if (!media::SavePicture(picture, 0, file)) {
            base::DebugLine("Pictavox", "motion mail picture not written: " + file);
        }
        poster_.Post(kMsgStartMail);
    }

private:
    std::shared_ptr<MailState> m_;
    std::shared_ptr<media::Clock> clock_;
    WindowPoster poster_;
};

class MailFeature final : public Feature {
public:
    explicit MailFeature(FeatureHost& host)
        : host_(host),
          m_(host.records().mail),
          connection_(host.records().connection),
          session_(host.records().session),
          mailer_(std::make_shared<mail::MotionMailer>()),
          poster_(host.poster()) {
        host.records().frames->AddStage(
            std::make_shared<MailStage>(m_, host.records().clock, poster_));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        members.method(dispid::SetEMailProperty, [m = m_](Call& call) -> HRESULT {
            const std::lock_guard lock(m->SettingsLock);
            m->MailHost.set(call.text(0).str());
            m->MailTo.set(call.text(1).str());
            m->MailFrom.set(call.text(2).str());
            m->MailSubject.set(call.text(3).str());
            return S_OK;
        });
        members.method(dispid::SetEMailExtProperty, [m = m_](Call& call) -> HRESULT {
            const std::lock_guard lock(m->SettingsLock);
            m->MailCc.set(call.text(0).str());
            m->MailBcc.set(call.text(1).str());
            return S_OK;
        });
        LockedText(members, dispid::EMailFileName, &MailState::EMailFileName, true);
        LockedText(members, dispid::SendMailID, &MailState::SendMailID, true);
        // The password can be set, never read back.
        LockedText(members, dispid::SendMailPWD, &MailState::SendMailPWD, false);
        members.get(dispid::SendMailPWD, [] { return Variant::BStr(""); });
        members.longProperty(dispid::MailIntervalTime, m_->MailIntervalTime);
        members.method(dispid::SendEmail, [this](Call& call) -> HRESULT {
            if (session_->EndRun.load() != kEndRunRequested) {
                StartMailThread();
            }
            call.result() = Variant::I4(-1);
            return S_OK;
        });
        // Ends the mail in progress, the host's as well as a motion mail.
        members.method(dispid::CloseSMTP, [m = m_, mailer = mailer_](Call&) -> HRESULT {
            if (m->MailIdle.load() == 0 || m->MailBusy.load() != 0) {
                mailer->Abort();
                m->MailIdle = 1;
            }
            return S_OK;
        });
    }

    bool HandleMessage(const window::Message& message) override {
        if (message.msg != kMsgStartMail) {
            return false;
        }
        StartMailThread([m = m_] { m->MailIdle = 1; });
        return true;
    }

    // The host's Stop ends a mail in progress; it reports its failure.
    void OnStop() override {
        if (m_->MailBusy.load() != 0) {
            mailer_->Abort();
        }
    }

    // A running mail's session is closed; a mail still waiting for its turn
    // ends without one.
    void WakeWorkers() override { mailer_->Abort(); }

private:
    // A text property whose put takes the settings lock.
    void LockedText(const MemberRegistry& members, dispatch::DispId id,
                    base::TextField<260> MailState::*field, bool readable) const {
        if (readable) {
            members.textGet(id, (*m_).*field);
        }
        members.put(id, [m = m_, field](const Variant& v) -> HRESULT {
            const std::lock_guard lock(m->SettingsLock);
            ((*m).*field).set(v.text().str());
            return S_OK;
        });
    }

    // Starts a mail thread and posts 16, or posts 18 when no thread could be
    // made. The thread begins only once 16 is posted, so the result of a
    // mail that fails at once still comes after it.
    bool StartMailThread(const std::function<void()>& onNotStarted = {}) {
        m_->MailBusy = 1;
        auto started = std::make_shared<std::latch>(1);
        const uint64_t abortsBefore = mailer_->Aborts();
        const uint32_t id = host_.StartWorker(
            "mail", [m = m_, connection = connection_, mailer = mailer_, poster = poster_, started,
                     abortsBefore](std::stop_token stop) {
                started->wait();
                mail::MailJob job;
                job.abortsBefore = abortsBefore;
                job.settings = [&] { return CopySettings(*m, *connection); };
                job.post = [&poster](int code) { poster.PostImageEvent(code); };
                job.sessionClosed = [&m] { m->MailIdle = 1; };
                job.stopRequested = [&stop] { return stop.stop_requested(); };
                mailer->Run(job);
                m->MailBusy = 0;
            });
        if (id == 0) {
            m_->MailBusy = 0;
            if (onNotStarted) {
                onNotStarted();
            }
            poster_.PostImageEvent(kEventMailNotStarted);
            return false;
        }
        poster_.PostImageEvent(kEventMailStarted);
        started->count_down();
        return true;
    }

    static mail::MailSettings CopySettings(MailState& m, const ConnectionSettings& connection) {
        const std::lock_guard lock(m.SettingsLock);
        mail::MailSettings s;
        s.host = m.MailHost.get();
        s.to = m.MailTo.get();
        s.from = m.MailFrom.get();
        s.subject = m.MailSubject.get();
        s.cc = m.MailCc.get();
        s.bcc = m.MailBcc.get();
        s.pictureFile = m.EMailFileName.get();
        s.loginName = m.SendMailID.get();
        s.loginPassword = m.SendMailPWD.get();
        // The control's time-out bounds the connect and every reply.
        s.connectTimeOutSeconds = connection.TimeOut.load();
        s.replyTimeOutSeconds = connection.TimeOut.load();
        return s;
    }

    FeatureHost& host_;
    std::shared_ptr<MailState> m_;
    std::shared_ptr<ConnectionSettings> connection_;
    std::shared_ptr<SessionState> session_;
    std::shared_ptr<mail::MotionMailer> mailer_;
    WindowPoster poster_;
};

}  // namespace

std::unique_ptr<Feature> MakeMailFeature(FeatureHost& host) {
    return std::make_unique<MailFeature>(host);
}

}  // namespace pv::imagecontrol
