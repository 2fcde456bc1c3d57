// Firmware: the upload of a file to a web camera on the firmware worker
// (UpdateFirmware, followed by the host through UpdataP and longErrCode),
// the family-0 camera's download mode (RequestDownload) and the TFTP write
// of the file to it (TFTPServer, on the caller's thread).
//
// While the upload sends, EndRun is 5; the host's Stop sets it to 1, which
// stops the sending. The upload sets EndRun to 1 once when its sending is
// over, and keeps its outcome in longErrCode.
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/firmware_upload.h"
#include "pv/tftp/tftp_write.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;
namespace id = dispid;

struct FirmwareState {
    base::TextField<260> FirmwareUploadFile{""};
    std::atomic<double> UploadProgress{0.0};  // fraction of the file sent
    // 1 from UpdateFirmware until the worker has left: one upload at a time.
    std::atomic<int32_t> UploadBusy{0};
    // The upload's connection; closed to wake the worker when the control
    // goes away.
    net::SocketClient UploadSocket;
};

// Sleeps for `duration` unless the stop is requested first; false then.
bool PauseUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex m;
    std::condition_variable_any wake;
    std::unique_lock lock(m);
    return !wake.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

bool CanOpen(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    std::fclose(f);
    return true;
}

class FirmwareFeature final : public Feature {
public:
    explicit FirmwareFeature(FeatureHost& host)
        : host_(host),
          connection_(host.records().connection),
          session_(host.records().session),
          cgi_(host.records().cgi),
          devices_(host.records().devices) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.get(id::UpdataP, [f = f_] { return Variant::R8(f->UploadProgress.load()); });
        members.method(id::UpdateFirmware, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                *connection_->longErrCode = http::kUploadNoFile;
                return E_INVALIDARG;
            }
            call.result() = Variant::I4(UpdateFirmware(call.text(0).str()));
            return S_OK;
        });
        members.method(id::RequestDownload, [this](Call& call) {
            call.result() = Variant::I4(RequestDownload());
            return S_OK;
        });
        members.method(id::TFTPServer, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull() || call.text(1).isNull()) {
                return E_INVALIDARG;
            }
            const tftp::TftpOutcome outcome =
                tftp::WriteFile({call.text(0).str(), tftp::kTftpPort}, call.text(1).str());
            if (const std::optional<int32_t> code = tftp::TftpErrorCode(outcome)) {
                *connection_->longErrCode = *code;
            }
            call.result() = Variant::I4(outcome == tftp::TftpOutcome::Written ? kDone : kFailed);
            return S_OK;
        });
    }

    void WakeWorkers() override { f_->UploadSocket.CloseConnection(); }

private:
    int32_t UpdateFirmware(const std::string& fileName) {
        f_->FirmwareUploadFile.set(fileName);
        const std::string file = f_->FirmwareUploadFile.get();
        if (!CanOpen(file)) {
            *connection_->longErrCode = http::kUploadNoFile;
            return kFailed;
        }
        int32_t idle = 0;
        if (!f_->UploadBusy.compare_exchange_strong(idle, 1)) {
            base::DebugLine("Pictavox", "UpdateFirmware: an upload is already running");
            return kFailed;
        }
        const int32_t family = connection_->Protocol.load();
        http::UploadJob job;
        job.form = family == kFamilyGoform || family == kFamilySystemPages
                       ? http::UploadForm::OctetStream
                       : http::UploadForm::Multipart;
        job.path = cgi_->texts().CGIAPNAME.get();
        job.file = file;
        job.fileName = file;
        job.password = connection_->Password.get();
        job.authorization =
            cgi_->authorization()->ValueFor(connection_->UserName.get(), job.password);
        job.boundarySeconds = static_cast<int64_t>(std::time(nullptr));

        // The host may poll as soon as this returns: the progress and the
        // outcome of an earlier upload must not be read as this one's.
        f_->UploadProgress = 0.0;
        const int32_t previousCode = connection_->longErrCode->exchange(http::kUploadRunning);
        session_->EndRun = kEndRunFirmware;
        const uint32_t worker =
            host_.StartWorker("firmware", [f = f_, connection = connection_, session = session_,
                                           cgi = cgi_, job = std::move(job)](std::stop_token stop) {
                RunUpload(*f, *connection, *session, *cgi, job, stop);
            });
        if (worker == 0) {
            session_->EndRun = kEndRunRequested;
            *connection_->longErrCode = previousCode;
            f_->UploadBusy = 0;
            return kFailed;
        }
        return kDone;
    }

    static void RunUpload(FirmwareState& f, ConnectionSettings& connection, SessionState& session,
                          http::CgiSession& cgi, const http::UploadJob& job, std::stop_token stop) {
        base::DebugLine("Pictavox", "FWUPDATA Run!!");
        const auto pause = [stop](std::chrono::milliseconds d) {
            return PauseUnlessStopped(stop, d);
        };
        http::UploadHooks hooks;
        hooks.keepSending = [&session, stop] {
            return session.EndRun.load() == kEndRunFirmware && !stop.stop_requested();
        };
        hooks.progress = [&f](double fraction) { f.UploadProgress = fraction; };
        hooks.sendingOver = [&session] { session.EndRun = kEndRunRequested; };
        hooks.pause = pause;
        const http::UploadWaits waits;
        const http::UploadResult result =
            http::RunFirmwareUpload(connection.Http(), job, waits, hooks, f.UploadSocket);
        if (result.verdict.refusal) {
            cgi.texts().CGIALLValue.set(*result.verdict.refusal);
        }
        *connection.longErrCode = result.verdict.code;
        if (result.verdict.restart) {
            http::RestartAfterUpload(cgi, job.password, waits, pause);
            // The restart's requests leave their own details; the upload's
            // outcome is what the host reads.
            *connection.longErrCode = http::kUploadAccepted;
        }
        base::DebugLine("Pictavox", "FWUPDATA Stop!!");
        f.UploadBusy = 0;
    }

    int32_t RequestDownload() {
        const uint16_t sequence = discovery::NextSequence(devices_->search.udpSequence);
        const discovery::Bytes request = discovery::AddressedRequest(
            discovery::Opcode::DownloadMode, sequence, connection_->CameraMac.get(),
            connection_->CameraAddress.get());
        const discovery::ExchangeResult result = discovery::RunExchange(
            {connection_->RemoteHost.get(), discovery::kDiscoveryPort, false},
            discovery::plans::kDownloadMode, request);
        switch (result.outcome) {
            case discovery::ExchangeOutcome::Answered:
                return discovery::DecodeHeader(result.reply)->status;
            case discovery::ExchangeOutcome::Declined:
                return 0;
            default:
                return discovery::ExchangeErrorCode(result.outcome);
        }
    }

    FeatureHost& host_;
    std::shared_ptr<ConnectionSettings> connection_;
    std::shared_ptr<SessionState> session_;
    std::shared_ptr<http::CgiSession> cgi_;
    std::shared_ptr<FoundDevices> devices_;
    std::shared_ptr<FirmwareState> f_ = std::make_shared<FirmwareState>();
};

}  // namespace

std::unique_ptr<Feature> MakeFirmwareFeature(FeatureHost& host) {
    return std::make_unique<FirmwareFeature>(host);
}

}  // namespace pv::imagecontrol
