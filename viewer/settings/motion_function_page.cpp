/*
 * Edits the alarm, mail, music and output trigger choices of one camera at a time, using controls
 * that belong to the main window. Filling the camera list and choosing its first entry leads into
 * ChooseCamera, which compares the controls with the record of the camera being left, offers to
 * apply any difference, and then loads the new record. PageCamera, shared through the window
 * variables, holds the 1-based position of the camera shown, or 0 for none. Nothing here writes to
 * a camera record: edits stay in the controls until the page is applied.
 */
#include "viewer/settings/motion_function_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/page_common.h"

namespace pv::viewer {

namespace {

constexpr int kMusicIntervals = 20;
// OnTimeKey refuses digits beyond this length, so 9999 is the largest on-time that can be typed.
constexpr int kOnTimeDigits = 4;
constexpr std::string_view kSoundFilter = "Wav file or mp3 file(*.wav *.mp3)|*.wav;*.mp3";

std::string Trigger(int t) {
    return "chkInvokeOutputTrigger" + std::to_string(t);
}

int Checked(const QCheckBox& box) {
    return box.isChecked() ? 1 : 0;
}

// The on-time list's one fixed entry is chosen (it stands for 0).
bool FixedChosen(const QComboBox& box) {
    // The index alone is not enough. The box is editable, and LoadOnTime leaves index 0 chosen
    // while writing a number such as 15 over it, so the text has to match as well.
    return box.currentIndex() == 0 && box.count() > 0 && box.currentText() == box.itemText(0);
}

}  // namespace

MotionFunctionPage::MotionFunctionPage(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      cameras_(context.form.ControlAs<QComboBox>("cboMotionFunction")) {
    const frmMain& form = c_.form;
    auto& interval = form.ControlAs<QComboBox>("cboMusicInterval");
    // Filled only when empty, so building the page again on the same form does not repeat the
    // entries. Index 0 stands for an interval of 1, hence the shift by one wherever the index is
    // read or set.
    if (interval.count() == 0) {
        for (int s = 1; s <= kMusicIntervals; ++s) {
            interval.addItem(QString::number(s));
        }
    }
    form.ControlAs<QLabel>("lblMusicFile").setFrameStyle(QFrame::Box | QFrame::Plain);
    QObject::connect(&cameras_, &QComboBox::currentIndexChanged, &life_,
                     [this](int index) { ChooseCamera(index); });
    QObject::connect(&form.ControlAs<QCheckBox>("chkAlarm"), &QCheckBox::toggled, &life_,
                     [this] { Exclusive("chkAlarm", "chkPlayMusic"); });
    QObject::connect(&form.ControlAs<QCheckBox>("chkPlayMusic"), &QCheckBox::toggled, &life_,
                     [this] { Exclusive("chkPlayMusic", "chkAlarm"); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdBrowseMusic"), &QPushButton::clicked, &life_,
                     [this] { BrowseMusic(); });
    for (int t = 1; t <= kOutputTriggers; ++t) {
        auto& onTime = form.ControlAs<QComboBox>("cboTriggerOnTime", t);
        // The box must be editable before lineEdit() is used, as it is null until then. NoInsert
        // keeps Enter from adding a typed number to the list.
        onTime.setEditable(true);
        onTime.setInsertPolicy(QComboBox::NoInsert);
        WatchKeys(*onTime.lineEdit(), life_, false,
                  [this, t](QKeyEvent& key) { return OnTimeKey(t, key.key(), key.text()); });
    }
}

bool MotionFunctionPage::LoadMotionFunctionPage() {
    ShowPageButtons(c_.form, true, false, false);
    {
        // Blocked so that emptying the list does not run ChooseCamera with index -1.
        const QSignalBlocker quiet(cameras_);
        cameras_.clear();
    }
    // Reset before the first camera is chosen. If 1 were left here, NewlyChosenSlot would take
    // that camera as already shown and nothing would be loaded.
    c_.window.PageCamera = 0;
    if (NoCameraFallback(c_)) {
        return false;
    }
    FillCameraChoice(cameras_, c_.state);
    // FillCameraChoice leaves index -1, so this is a real change, and its signal runs
    // ChooseCamera(0), which loads the controls.
    cameras_.setCurrentIndex(0);
    return true;
}

void MotionFunctionPage::ChooseCamera(int index) {
    MainWindowVariables& w = c_.window;
    // While the page counts as loading, Exclusive does nothing, so a record with both alarm and
    // music on is shown as it is stored.
    const PageLoadingScope loading(w);
    const int slot = NewlyChosenSlot(c_, index);
    if (slot == 0) {
        return;
    }
    if (w.PageCamera != 0) {
        // PageCamera and the controls still belong to the camera being left, so the comparison and
        // the question must come before anything is loaded below.
        const int shown = SlotOfPosition(c_.state, w.PageCamera);
        if (shown != 0 && MotionFunctionChanged(shown)) {
            OfferApply(c_, services_);
        }
        w.RegionsChanged = false;
    }
    const frmMain& form = c_.form;
    const CameraRecord& rec = c_.state.Cameras(slot);
    form.ControlAs<QCheckBox>("chkAlarm").setChecked(rec.Alarm != 0);
    form.ControlAs<QCheckBox>("chkEMail").setChecked(rec.SendEmail != 0);
    form.ControlAs<QCheckBox>("chkPlayMusic").setChecked(rec.PlayMusic != 0);
    form.ControlAs<QLabel>("lblMusicFile").setText(QString::fromStdString(rec.MusicFile).trimmed());
    // An interval outside the list's 1 to 20 chooses no entry.
    auto& interval = form.ControlAs<QComboBox>("cboMusicInterval");
    const int item = rec.MusicInterval - 1;
    interval.setCurrentIndex(item >= 0 && item < interval.count() ? item : -1);
    if (!rec.SupplyTrig) {
        ShowTrigger(1, false);
        ShowTrigger(2, false);
    } else {
        ShowTrigger(1, true);
        form.ControlAs<QCheckBox>(Trigger(1)).setChecked(rec.Triggers(1).Enabled != 0);
        // Protocol 4 has one trigger here. MotionFunctionChanged makes the same test, so the
        // hidden second trigger is not compared; keep the two in step.
        const bool second = rec.Protocol != 4;
        ShowTrigger(2, second);
        if (second) {
            form.ControlAs<QCheckBox>(Trigger(2)).setChecked(rec.Triggers(2).Enabled != 0);
            LoadOnTime(2, rec.Triggers(2).OnTime);
        }
        LoadOnTime(1, rec.Triggers(1).OnTime);
    }
    // Set last, once the controls really hold this camera's values.
    w.PageCamera = static_cast<std::int16_t>(index + 1);
}

void MotionFunctionPage::ShowTrigger(int t, bool shown) {
    const frmMain& form = c_.form;
    form.ControlAs<QCheckBox>(Trigger(t)).setVisible(shown);
    form.ControlAs<QGroupBox>("fraInvokeOutputTrigger", t).setVisible(shown);
    form.ControlAs<QLabel>("lblTriggerOnTime", t).setVisible(shown);
    form.ControlAs<QComboBox>("cboTriggerOnTime", t).setVisible(shown);
    form.ControlAs<QLabel>("lblTriggerOnTimeUnit", t).setVisible(shown);
}

void MotionFunctionPage::LoadOnTime(int t, std::int32_t seconds) {
    auto& box = c_.form.ControlAs<QComboBox>("cboTriggerOnTime", t);
    if (box.count() > 0) {
        box.setCurrentIndex(0);
    }
    // Writing the text leaves index 0 chosen. A stored 0 shows the fixed entry again, while a
    // stored 15 shows "15", which FixedChosen tells apart by the text.
    box.setEditText(seconds != 0 ? QString::number(seconds)
                                 : (box.count() > 0 ? box.itemText(0) : QString()));
}

bool MotionFunctionPage::OnTimeDiffers(int t, std::int32_t stored) const {
    const auto& box = c_.form.ControlAs<QComboBox>("cboTriggerOnTime", t);
    if (FixedChosen(box)) {
        return stored != 0;
    }
    bool number = false;
    const double typed = box.currentText().trimmed().toDouble(&number);
    // Text that is not a number, including an empty box, counts as a change. Reading a double
    // keeps "2.5" from passing as a stored 2.
    return !number || typed != stored;
}

bool MotionFunctionPage::MotionFunctionChanged(int slot) const {
    if (slot < 1 || slot > kCameraSlots) {
        return false;
    }
    const frmMain& form = c_.form;
    const CameraRecord& rec = c_.state.Cameras(slot);
    const auto& play = form.ControlAs<QCheckBox>("chkPlayMusic");
    if (Checked(form.ControlAs<QCheckBox>("chkAlarm")) != rec.Alarm ||
        Checked(form.ControlAs<QCheckBox>("chkEMail")) != rec.SendEmail ||
        Checked(play) != rec.PlayMusic) {
        return true;
    }
    // The file counts only while music is switched on, and a difference in upper or lower case is
    // not a change.
    if (play.isChecked() && form.ControlAs<QLabel>("lblMusicFile")
                                    .text()
                                    .trimmed()
                                    .compare(QString::fromStdString(rec.MusicFile).trimmed(),
                                             Qt::CaseInsensitive) != 0) {
        return true;
    }
    const int interval = form.ControlAs<QComboBox>("cboMusicInterval").currentIndex();
    // With no entry chosen the stored interval was outside the list, and that alone must not raise
    // the question.
    if (interval >= 0 && interval + 1 != rec.MusicInterval) {
        return true;
    }
    if (!rec.SupplyTrig) {
        return false;
    }
    const int triggers = rec.Protocol == 4 ? 1 : kOutputTriggers;
    for (int t = 1; t <= triggers; ++t) {
        if (Checked(form.ControlAs<QCheckBox>(Trigger(t))) != rec.Triggers(t).Enabled ||
            OnTimeDiffers(t, rec.Triggers(t).OnTime)) {
            return true;
        }
    }
    return false;
}

void MotionFunctionPage::Exclusive(std::string_view clicked, std::string_view other) {
    MainWindowVariables& w = c_.window;
    // Only switching a box on clears the other, so both may be off.
    if (w.PageLoading || !c_.form.ControlAs<QCheckBox>(clicked).isChecked()) {
        return;
    }
    auto& box = c_.form.ControlAs<QCheckBox>(other);
    if (box.isChecked()) {
        const PageLoadingScope loading(w);
        box.setChecked(false);
    }
}

// The result goes back to the event filter: true swallows the key, false lets the line edit handle
// it.
bool MotionFunctionPage::OnTimeKey(int t, int key, const QString& text) {
    auto& box = c_.form.ControlAs<QComboBox>("cboTriggerOnTime", t);
    // Keys that type nothing (arrows, Home, Tab) pass.
    if (text.isEmpty() && key != Qt::Key_Backspace) {
        return false;
    }
    // The fixed entry is a whole, not text to edit, so it is cleared before the key takes effect.
    // Typing 5 over it gives "5", and Backspace removes it at once.
    if (FixedChosen(box)) {
        box.setEditText(QString());
    }
    if (key == Qt::Key_Backspace) {
        return false;
    }
    const bool digit = text.size() == 1 && text[0] >= '0' && text[0] <= '9';
    // With "123" in the box another digit is accepted; with "1234" it is swallowed.
    return !(digit && box.currentText().trimmed().size() < kOnTimeDigits);
}

void MotionFunctionPage::BrowseMusic() {
    ui::FileDialogOptions options;
    options.title = "Browse";
    options.filter = std::string(kSoundFilter);
    options.initialFolder = c_.state.AppFolder;
    const std::optional<std::filesystem::path> chosen = c_.runtime.OpenFileDialog(options);
    // Cancelling the dialog keeps the file shown before.
    if (chosen) {
        c_.form.ControlAs<QLabel>("lblMusicFile")
            .setText(QString::fromStdString(chosen->string()).trimmed());
    }
}

}  // namespace pv::viewer
