// The handlers of _DZelViewer's recorder members: they leave requests and
// settings with the recorder, whose receive-thread steps do the file work.
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewercontrol {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::kMethod;
using dispatch::S_OK;
using dispatch::Variant;
using dispatch::VARIANT_FALSE;
using dispatch::VARIANT_TRUE;

void ZelViewer::RegisterRecorderMembers() {
    on(dispid::StartVideoRecord, kMethod, [this](Call&) {
        recorder_->RequestStart();
        return S_OK;
    });
    on(dispid::StopVideoRecord, kMethod, [this](Call&) {
        recorder_->RequestStop(IsOpen());
        return S_OK;
    });
    on(dispid::SetFilePath, kMethod, [this](Call& call) {
        // A longer folder is refused rather than cut into another folder.
        return recorder_->SetFilePath(call.text(0).str()) ? S_OK : E_INVALIDARG;
    });
    onGet(dispid::FileSize, [this] { return Variant::I4(recorder_->FileSize()); });
    onPut(dispid::FileSize, [this](const Variant& v) {
        recorder_->SetFileSize(v.i4());
        return S_OK;
    });
    onGet(dispid::Recording, [this] {
        return Variant::Bool(shared_->recording.load() ? VARIANT_TRUE : VARIANT_FALSE);
    });
    onPut(dispid::Recording, [this](const Variant& v) {
        shared_->recording = v.boolean() != VARIANT_FALSE;
        return S_OK;
    });
    onGet(dispid::RecordFileName, [this] { return Variant::BStr(recorder_->RecordFileName()); });
    onPut(dispid::RecordFileName, [](const Variant&) { return S_OK; });
    onGet(dispid::AVIWriteBytes,
          [this] { return Variant::I4(static_cast<int32_t>(recorder_->WriteBytes())); });
    onPut(dispid::AVIWriteBytes, [](const Variant&) { return S_OK; });
}

}  // namespace pv::viewercontrol
