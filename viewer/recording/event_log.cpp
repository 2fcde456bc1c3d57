/*
 * Keeps the event lists of the display positions and moves their rows into a text file for the
 * day. AddEvent finds the position at which a slot is shown, appends a row and, once the list is
 * full, has SaveLog write the oldest block before removing it. SaveLog takes its folder from
 * CheckLogFolder's answer.
 */
#include "viewer/recording/event_log.h"

#include <QTreeWidget>

#include <fstream>
#include <system_error>

#include "viewer/core/forms/frm_main.h"
#include "viewer/recording/event_log_lines.h"

namespace pv::viewer {

namespace {

constexpr int kPositions = 16;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void EventLog::AddEvent(int slot, const std::string& event) {
    int position = 0;
    for (int p = 1; p <= kPositions; ++p) {
        if (c_.state.CameraOrder(p) == slot) {
            position = p;
            break;
        }
    }
    if (position == 0 || slot < 1 || slot > kCameraSlots) {
        return;
    }
    QTreeWidget& list = c_.form.lvLogList(position);
    auto* row = new QTreeWidgetItem(&list);
    row->setText(0, Q(EventDateText(c_.runtime.Now())));
    row->setText(1, Q(c_.state.Cameras(slot).IPAddress));
    row->setText(2, Q(event));
    // True from the 500th row on: the 100 oldest rows go, which leaves 400. SaveLog reads from the
    // top of the list, so it must run before the rows are deleted.
    if (list.topLevelItemCount() > kEventListMax - 1) {
        SaveLog(position, kEventSaveBlock);
        for (int i = 0; i < kEventSaveBlock && list.topLevelItemCount() > 0; ++i) {
            delete list.takeTopLevelItem(0);
        }
    }
}

void EventLog::SaveLog(int position, int rows) {
    if (position < 1 || position > kPositions) {
        return;
    }
    QTreeWidget& list = c_.form.lvLogList(position);
    if (list.topLevelItemCount() == 0) {
        return;
    }
    const bool folders = CheckLogFolder(position);
    const auto now = c_.runtime.Now();
    // If the position's folder cannot be made, the rows go to the data folder itself, into a file
    // name shared by the positions.
    const std::filesystem::path folder =
        folders ? EventLogFolder(c_.state.DataFolder, position) : c_.state.DataFolder;
    std::ofstream file(folder / EventLogFileName(now), std::ios::binary | std::ios::app);
    if (!file) {
        return;
    }
    if (rows <= list.topLevelItemCount()) {
        for (int r = 0; r < rows; ++r) {
            const QTreeWidgetItem* row = list.topLevelItem(r);
            file << ToAnsi(EventLogLine(row->text(0).toStdString(), row->text(1).toStdString(),
                                        row->text(2).toStdString()))
                 << "\r\n";
        }
    }
}

bool EventLog::CheckLogFolder(int position) {
    std::error_code error;
    const std::filesystem::path folder = EventLogFolder(c_.state.DataFolder, position);
    // The return value is false for a folder that already exists, so success is judged by the
    // error code and the directory test instead.
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

}  // namespace pv::viewer
