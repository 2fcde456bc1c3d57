// The TFTP client behind the TFTP progress dialog: it writes one file to a
// camera and reports, on the UI thread, (status, value): 0 the transfer is
// done, 1 it failed, 2 progress with value = percent sent (0 to 100).
#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pv::viewer {

enum FirmwareSendStatus : int { kSendDone = 0, kSendFailed = 1, kSendProgress = 2 };

class FirmwareSender {
public:
    using StatusHandler = std::function<void(int status, int value)>;
    virtual ~FirmwareSender() = default;
    // Starts sending `file` to `host`; `onStatus` runs on the UI thread.
    virtual void Start(const std::string& host, const std::filesystem::path& file,
                       StatusHandler onStatus) = 0;
};

// The image control's TFTP write on a thread of its own. Progress comes once
// per percent; the transfer ends (and the thread is joined) when the sender
// goes, within a short slice of its wait.
class TftpFirmwareSender final : public FirmwareSender {
public:
    static constexpr std::uint16_t kTftpPort = 69;
    explicit TftpFirmwareSender(std::uint16_t port = kTftpPort);
    ~TftpFirmwareSender() override;

    void Start(const std::string& host, const std::filesystem::path& file,
               StatusHandler onStatus) override;

private:
    std::uint16_t port_;
    // Lives on the UI thread: what the worker posts runs there, and is
    // dropped once the sender is gone.
    QObject uiThread_;
    std::jthread worker_;
};

using FirmwareSenderFactory = std::function<std::unique_ptr<FirmwareSender>()>;

}  // namespace pv::viewer
