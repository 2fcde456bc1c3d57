/*
 * Sends a file by TFTP on a worker thread and reports percentages and the result through a status
 * handler. Start and the destructor both stop and join the previous worker first, so one sender
 * never runs two transfers at once.
 */
#include "viewer/settings/firmware_sender.h"

#include <QMetaObject>

#include <system_error>
#include <utility>

#include "pv/tftp/tftp_write.h"

namespace pv::viewer {

TftpFirmwareSender::TftpFirmwareSender(std::uint16_t port) : port_(port) {}

TftpFirmwareSender::~TftpFirmwareSender() {
    worker_.request_stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void TftpFirmwareSender::Start(const std::string& host, const std::filesystem::path& file,
                               StatusHandler onStatus) {
    worker_.request_stop();
    if (worker_.joinable()) {
        worker_.join();
    }
    // The handler runs from the event loop of the thread that uiThread_ belongs to, not on the
    // worker.
    auto post = [receiver = &uiThread_, onStatus = std::move(onStatus)](int status, int value) {
        QMetaObject::invokeMethod(
            receiver, [onStatus, status, value] { onStatus(status, value); }, Qt::QueuedConnection);
    };
    worker_ = std::jthread([host, file, port = port_, post](std::stop_token stop) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        int shown = -1;
        tftp::TftpWatch watch;
        watch.stop = stop;
        watch.acked = [&](std::uint64_t bytes) {
            // 300 of 1200 bytes give 25. An unknown or zero size gives 100, which avoids dividing
            // by zero, and a percentage is posted only when it changes.
            const int percent = error || size == 0 ? 100 : static_cast<int>(bytes * 100 / size);
            if (percent != shown) {
                shown = percent;
                post(kSendProgress, percent);
            }
        };
        const tftp::TftpOutcome outcome = tftp::WriteFile({host, port}, file, {}, watch);
        post(outcome == tftp::TftpOutcome::Written ? kSendDone : kSendFailed, 0);
    });
}

}  // namespace pv::viewer
