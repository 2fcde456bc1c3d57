// The record and storage page: the free space kept on a recording drive,
// the split size, up to sixteen storage folders with an enable mark each
// (added and changed through frmSelectDir), the recycling quota and the
// restore of the record modes at start. The change test compares the page
// with the stored settings; the recording subsystem's apply stores it.
#pragma once

#include <QObject>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

class QTreeWidget;

namespace pv::viewer {

class RecordPage {
public:
    RecordPage(ViewerContext& context, const ViewerServices& services);

    void LoadRecordPage();
    bool RecordChanged() const;

private:
    void AddPath();
    void ModifyPath();
    void DeletePath();
    void AddRow(const std::string& path, bool checked);

    // The context of the page's connections and key watches: they end
    // with the page.
    QObject life_;
    ViewerContext& c_;
    QTreeWidget& list_;
};

}  // namespace pv::viewer
