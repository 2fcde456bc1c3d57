/*
 * Edits the motion regions, detection mode and sensitivity of one camera over a still picture.
 * ChooseCamera copies the stored regions into EditRegions, and from there the buttons, list and
 * mouse change only that working copy, its row list and the outlines on the picture. Adding takes
 * two stages: AddRegion arms drawing, then one drag from MouseDown through MouseMove to MouseUp
 * appends the region. Row k of the list, EditRegions(k) and outline k must stay the same region.
 * RegionsChanged records edits, so that ChooseCamera asks before it replaces them.
 */
#include "viewer/settings/motion_setting_page.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/page_common.h"
#include "viewer/settings/region_marks.h"

namespace pv::viewer {

namespace {

// [frmSetting] message: five regions are the most.
constexpr std::size_t kRegionsFull = 1;
constexpr int kSensitivityLow = 1;
constexpr int kSensitivityHigh = 20;
// Image control source types of ImageResize.
constexpr std::int32_t kBitmapSource = 0;
constexpr std::int32_t kJpegSource = 1;
// Capture's resize choice: a 320 x 240 JPEG.
constexpr std::int32_t kEditorSize = 2;

}  // namespace

MotionSettingPage::MotionSettingPage(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      cameras_(context.form.ControlAs<QComboBox>("cboMotionSetting")),
      mode_(context.form.ControlAs<QComboBox>("cboDetectRegion")),
      list_(context.form.ControlAs<QTreeWidget>("ListViewMotionRegion")),
      picture_(context.form.ControlAs<QLabel>("picMotion")) {
    const frmMain& form = c_.form;
    picture_.setFixedSize(kEditorWidth, kEditorHeight);
    // Pictures of another size are stretched to the fixed editor area, so mouse positions keep the
    // same scale for each camera.
    picture_.setScaledContents(true);
    marks_ = new RegionMarks(picture_);
    // These handlers capture this page, while the marks belong to the picture; the destructor
    // therefore has to take them off again.
    marks_->OnMouseDown = [this](int button, int x, int y) { MouseDown(button, x, y); };
    marks_->OnMouseMove = [this](int buttons, int x, int y) { MouseMove(buttons, x, y); };
    marks_->OnMouseUp = [this](int button, int, int) { MouseUp(button); };
    list_.setColumnCount(2);
    list_.setRootIsDecorated(false);
    auto& sensitivity = form.ControlAs<QSlider>("sldSensitivity");
    sensitivity.setRange(kSensitivityLow, kSensitivityHigh);
    sensitivity.setSingleStep(1);

    QObject::connect(&cameras_, &QComboBox::currentIndexChanged, &life_,
                     [this](int index) { ChooseCamera(index); });
    QObject::connect(&mode_, &QComboBox::currentIndexChanged, &life_,
                     [this](int index) { ModeChosen(index); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdAddRegion"), &QPushButton::clicked, &life_,
                     [this] { AddRegion(); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdDeleteRegion"), &QPushButton::clicked, &life_,
                     [this] { DeleteRegion(); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdClearAllRegion"), &QPushButton::clicked,
                     &life_, [this] { ClearAllRegions(); });
    QObject::connect(&list_, &QTreeWidget::itemClicked, &life_, [this](QTreeWidgetItem* item) {
        RowClicked(list_.indexOfTopLevelItem(item) + 1);
    });
    // Returning false lets the list handle the key as well. DeleteRegion does its own check for a
    // selected row, so Delete on an empty list does nothing.
    WatchKeys(list_, life_, true, [this](QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete) {
            DeleteRegion();
        }
        return false;
    });
    // A new sensitivity is an edit like a region: leaving the page asks.
    QObject::connect(&sensitivity, &QSlider::valueChanged, &life_, [this](int) {
        // ChooseCamera also moves the slider, but while the page is loading, so showing a stored
        // value is not taken for an edit.
        if (!c_.window.PageLoading) {
            c_.window.RegionsChanged = true;
        }
    });
}

MotionSettingPage::~MotionSettingPage() {
    // The marks stay with the picture; the page's handlers go.
    if (marks_) {
        marks_->OnMouseDown = nullptr;
        marks_->OnMouseMove = nullptr;
        marks_->OnMouseUp = nullptr;
    }
}

std::filesystem::path MotionSettingPage::EditorPictureFile(int slot) const {
    const bool bitmap = c_.state.Cameras(slot).Protocol == 3;
    // Each slot has its own file: slot 3 gives temp3.bmp with protocol 3 and temp3.jpg with the
    // others.
    return c_.state.DataFolder / ("temp" + std::to_string(slot) + (bitmap ? ".bmp" : ".jpg"));
}

bool MotionSettingPage::LoadMotionSettingPage() {
    MainWindowVariables& w = c_.window;
    ShowPageButtons(c_.form, true, false, false);
    list_.clear();
    {
        const QSignalBlocker quiet(cameras_);
        cameras_.clear();
    }
    // With 0 here the first camera counts as newly chosen, even if it was the one shown last time.
    w.PageCamera = 0;
    if (NoCameraFallback(c_)) {
        return false;
    }
    ShowPicture(c_.state.LanguageFolder / "wait.jpg");
    FillCameraChoice(cameras_, c_.state);
    // The list was left at index -1, so this fires the change signal and ChooseCamera loads the
    // first camera.
    cameras_.setCurrentIndex(0);
    // Needed for the mode set below: without it ModeChosen would mark the page as edited.
    const PageLoadingScope loading(w);
    if (const int slot = SlotOfPosition(c_.state, 1); slot != 0) {
        mode_.setCurrentIndex(c_.state.Cameras(slot).DetectMode == 0 ? 0 : 1);
    }
    return true;
}

void MotionSettingPage::ChooseCamera(int index) {
    MainWindowVariables& w = c_.window;
    const PageLoadingScope loading(w);
    const int slot = NewlyChosenSlot(c_, index);
    if (slot == 0) {
        return;
    }
    if (const int shown = SlotOfPosition(c_.state, w.PageCamera); shown != 0) {
        // The camera being left no longer waits for a picture, so one that arrives late is not
        // wanted in the editor.
        w.EditorPictureWanted(shown) = false;
    }
    if (w.RegionsChanged) {
        // Asked before the working copy is overwritten, while EditRegions, the list and PageCamera
        // still describe the camera being left. The flag is cleared whatever the answer.
        OfferApply(c_, services_);
        w.RegionsChanged = false;
    }
    ShowPicture(c_.state.LanguageFolder / "wait.jpg");
    RequestStillPicture(slot);

    const CameraRecord& rec = c_.state.Cameras(slot);
    // The stored count is limited to the range the arrays can hold, so a record with a count of 9
    // or -1 cannot lead the loops below past the last region.
    w.EditRegionCount =
        static_cast<std::int16_t>(std::clamp<int>(rec.DetectRegionCount, 0, kMotionRegions));
    for (int k = 1; k <= w.EditRegionCount; ++k) {
        w.EditRegions(k) = rec.DetectRegions(k);
    }
    list_.clear();
    for (int k = 1; k <= w.EditRegionCount; ++k) {
        AppendRow(w.EditRegions(k));
    }
    selectedRegion_ = w.EditRegionCount > 0 ? 1 : 0;
    if (selectedRegion_ == 1) {
        list_.setCurrentItem(list_.topLevelItem(0));
    }
    const bool byRegion = rec.DetectMode != 0;
    // This signals ModeChosen only if the index changes. Two cameras in a row with the same mode
    // give no signal, so the controls and marks are set directly below as well.
    mode_.setCurrentIndex(byRegion ? 1 : 0);
    mode_.setEnabled(true);
    EnableRegionControls(byRegion);
    if (byRegion) {
        DrawMotionRegions();
    } else {
        marks_->ClearMarks();
    }
    c_.form.ControlAs<QSlider>("sldSensitivity").setValue(rec.Sensitivity);
    w.PageCamera = static_cast<std::int16_t>(index + 1);
}

// Protocols 3 and 5 deliver the file during the call and it is shown at once. The others only
// start a capture and leave a request flag for the event that follows.
void MotionSettingPage::RequestStillPicture(int slot) {
    const std::filesystem::path file = EditorPictureFile(slot);
    const std::string name = file.string();
    CameraSlots& controls = c_.cameraSlots;
    std::error_code ignored;
    // A control that cannot take the call leaves the waiting picture.
    try {
        switch (c_.state.Cameras(slot).Protocol) {
            case 3:
                if (!controls.HasZelViewer(slot)) {
                    return;
                }
                // An old file must go first, because the test after the capture takes an existing
                // file as proof of a new picture. The error code overloads keep file system errors
                // from throwing.
                std::filesystem::remove(file, ignored);
                controls.ZelViewer(slot).Capture(name);
                if (std::filesystem::exists(file, ignored)) {
                    controls.camTemp().ImageResize(name, kBitmapSource, kEditorWidth,
                                                   kEditorHeight);
                    ShowPicture(file);
                }
                return;
            case 5:
                if (!controls.HasCIM4V(slot)) {
                    return;
                }
                std::filesystem::remove(file, ignored);
                controls.CIM4V(slot).SnapshotFile(name);
                // The file name has to be set before the snapshot is taken.
                controls.CIM4V(slot).TakeSnapshot();
                if (std::filesystem::exists(file, ignored)) {
                    controls.camTemp().ImageResize(name, kJpegSource, kEditorWidth, kEditorHeight);
                    ShowPicture(file);
                }
                return;
            default:
                // The picture comes later, with the control's image event.
                controls.Cam(slot).Capture(name, kEditorSize);
                // Set only after Capture returns, so a control that throws leaves no request
                // behind.
                c_.window.EditorPictureWanted(slot) = true;
                return;
        }
    } catch (const std::exception& error) {
        ui::LogUiProblem("still picture of the region editor", error.what());
    }
}

void MotionSettingPage::ShowPicture(const std::filesystem::path& file) {
    // A missing file leaves the picture empty.
    picture_.setPixmap(QPixmap(QString::fromStdString(file.string())));
}

void MotionSettingPage::ModeChosen(int index) {
    // Entry 1 is detection by region. Changing to entry 0 removes the outlines but keeps
    // EditRegions and the rows, so changing back draws them again.
    const bool byRegion = index == 1;
    EnableRegionControls(byRegion);
    if (byRegion) {
        DrawMotionRegions();
    } else {
        marks_->ClearMarks();
    }
    if (!c_.window.PageLoading) {
        c_.window.RegionsChanged = true;
    }
}

void MotionSettingPage::EnableRegionControls(bool enabled) {
    list_.setEnabled(enabled);
    for (std::string_view button : {"cmdAddRegion", "cmdDeleteRegion", "cmdClearAllRegion"}) {
        c_.form.ControlAs<QPushButton>(button).setEnabled(enabled);
    }
}

void MotionSettingPage::AddRegion() {
    MainWindowVariables& w = c_.window;
    if (w.EditRegionCount >= kMotionRegions) {
        w.DrawArmed = false;
        SettingMessage(c_, kRegionsFull, ui::vbOKOnly);
        return;
    }
    // One past the last region, for example 3 when there are two. No existing outline matches it,
    // so none is highlighted while the new one is drawn.
    selectedRegion_ = w.EditRegionCount + 1;
    w.DrawArmed = true;
    w.RegionsChanged = true;
}

void MotionSettingPage::DeleteRegion() {
    MainWindowVariables& w = c_.window;
    QTreeWidgetItem* chosen = list_.currentItem();
    // An item can be current without being selected, and such a row is not deleted.
    if (list_.topLevelItemCount() == 0 || chosen == nullptr || !chosen->isSelected()) {
        return;
    }
    const int r = list_.indexOfTopLevelItem(chosen) + 1;
    const int n = w.EditRegionCount;
    // Rows are numbered from 1 but indexed from 0, so item row - 1 carries the number row.
    // Deleting 2 of 4 turns rows 3 and 4 into 2 and 3, and the loop below moves regions 3 and 4
    // down the same way.
    for (int row = r + 1; row <= list_.topLevelItemCount(); ++row) {
        list_.topLevelItem(row - 1)->setText(0, QString::number(row - 1));
    }
    for (int k = r; k < n; ++k) {
        w.EditRegions(k) = w.EditRegions(k + 1);
    }
    w.EditRegionCount = static_cast<std::int16_t>(std::max(0, n - 1));
    selectedRegion_ = w.EditRegionCount > 0 ? 1 : 0;
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here. It still
    // sits at index r - 1, because the renumbering changed only texts.
    delete list_.takeTopLevelItem(r - 1);
    if (list_.topLevelItemCount() > 0) {
        list_.setCurrentItem(list_.topLevelItem(0));
        list_.setFocus(Qt::OtherFocusReason);
    }
    w.RegionsChanged = true;
    DrawMotionRegions();
}

void MotionSettingPage::ClearAllRegions() {
    MainWindowVariables& w = c_.window;
    // Old entries stay in EditRegions, but nothing reads beyond the count.
    w.EditRegionCount = 0;
    selectedRegion_ = 0;
    list_.clear();
    marks_->ClearMarks();
    w.RegionsChanged = true;
}

void MotionSettingPage::RowClicked(int row) {
    selectedRegion_ = row;
    DrawMotionRegions();
}

void MotionSettingPage::MouseDown(int button, int x, int y) {
    MainWindowVariables& w = c_.window;
    // Only button 1 draws, and only after AddRegion has armed it; other presses leave the regions
    // alone.
    if (button != 1 || !w.DrawArmed) {
        return;
    }
    w.Dragging = true;
    // Both corners start at the pressed point. The first stays fixed and MouseMove moves the
    // second.
    drag_ = DragRect{x, y, x, y};
}

void MotionSettingPage::MouseMove(int buttons, int x, int y) {
    if ((buttons & 1) == 0 || !c_.window.Dragging) {
        return;
    }
    drag_.X1 = x;
    drag_.Y1 = y;
    DrawMotionRegions();
}

void MotionSettingPage::MouseUp(int button) {
    MainWindowVariables& w = c_.window;
    if (button != 1 || !w.Dragging) {
        return;
    }
    // The corner is the last position seen while the button was held.
    const MotionRegion region = RegionOfDrag(drag_);
    w.DrawArmed = false;
    // Ended before the redraw, or DrawMotionRegions would still draw the drag rectangle. Disarming
    // as well means that each new region needs its own AddRegion.
    w.Dragging = false;
    if (w.EditRegionCount >= kMotionRegions) {
        DrawMotionRegions();
        return;
    }
    w.EditRegionCount = static_cast<std::int16_t>(w.EditRegionCount + 1);
    // The count goes up first because regions are numbered from 1: with two regions, the new one
    // is stored as number 3.
    w.EditRegions(w.EditRegionCount) = region;
    selectedRegion_ = w.EditRegionCount;
    DrawMotionRegions();
    AppendRow(region);
    list_.setCurrentItem(list_.topLevelItem(list_.topLevelItemCount() - 1));
}

void MotionSettingPage::AppendRow(const MotionRegion& region) {
    auto* row = new QTreeWidgetItem;
    // Read before the row is added, so the first row gets 1. The tree owns the row once it is
    // added.
    row->setText(0, QString::number(list_.topLevelItemCount() + 1));
    row->setText(1, QString::fromStdString(RegionListText(region)));
    row->setData(0, kRowKeyRole, QString::fromStdString(services_.cameras->NextFreeListKey(list_)));
    list_.addTopLevelItem(row);
}

// Hands over the complete set of outlines each time, so callers only change the state and call
// this. The highlight follows selectedRegion_, where 0 means none.
void MotionSettingPage::DrawMotionRegions() {
    const MainWindowVariables& w = c_.window;
    std::vector<RegionMarks::Outline> outlines;
    for (int k = 1; k <= w.EditRegionCount && k <= kMotionRegions; ++k) {
        outlines.push_back({w.EditRegions(k), k == selectedRegion_});
    }
    std::optional<DragRect> band;
    if (w.Dragging) {
        band = drag_;
    }
    marks_->SetMarks(band, std::move(outlines));
}

}  // namespace pv::viewer
