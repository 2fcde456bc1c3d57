/*
 * Runs the record page: it fills the size lists, shows the storage folders as rows with a check
 * box, and tells whether the page differs from the stored state. The state holds indexes into the
 * size lists, not megabytes, so the order and steps of the entries are part of what a saved value
 * means. LoadRecordPage copies the state into the controls; the add, modify and delete buttons
 * then edit the rows, and RecordChanged finds the difference.
 */
#include "viewer/settings/record_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/frm_select_dir.h"
#include "viewer/settings/page_common.h"

namespace pv::viewer {

namespace {

// [frmSetting] messages: the last folder cannot go; sixteen folders.
constexpr std::size_t kLastFolder = 10;
constexpr std::size_t kFoldersFull = 11;
constexpr int kPathColumn = 1;
constexpr int kReserveChoices = 11;
constexpr int kSplitChoices = 5;
constexpr int kRecycleChoices = 250;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Fills an empty list and leaves a filled one alone, so that loading the page again neither
// doubles the entries nor resets the choice.
void FillOnce(QComboBox& list, int count, const std::function<QString(int)>& text) {
    if (list.count() != 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        list.addItem(text(i));
    }
}

}  // namespace

RecordPage::RecordPage(ViewerContext& context, const ViewerServices&)
    : c_(context), list_(context.form.ControlAs<QTreeWidget>("ListViewStorage")) {
    const frmMain& form = c_.form;
    // Index 0 is 500 MB and the last one, 10, is 500 + 50 * 10 = 1000 MB.
    FillOnce(form.ControlAs<QComboBox>("cboReserveSpace"), kReserveChoices,
             [](int i) { return QString::number(500 + 50 * i) + " MB"; });
    FillOnce(form.ControlAs<QComboBox>("cboSplitFileValue"), kSplitChoices,
             [](int i) { return QString::number(10 * (i + 1)) + " MB"; });
    auto& splitMode = form.ControlAs<QComboBox>("cboSplitFileMode");
    FillOnce(splitMode, 2,
             [](int i) { return QString(i == 0 ? "Split File By Size" : "Split File By Time"); });
    // The mode list is filled here and set on load although it is hidden; the value list takes its
    // index by the mode in the state.
    splitMode.hide();
    form.ControlAs<QCheckBox>("chkKeepFile").hide();
    list_.setColumnCount(2);
    list_.setRootIsDecorated(false);
    QObject::connect(&form.ControlAs<QPushButton>("cmdAddPath"), &QPushButton::clicked, &life_,
                     [this] { AddPath(); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdModifyPath"), &QPushButton::clicked, &life_,
                     [this] { ModifyPath(); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdDeletePath"), &QPushButton::clicked, &life_,
                     [this] { DeletePath(); });
    WatchKeys(list_, life_, true, [this](QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete) {
            DeletePath();
        }
        return false;
    });
}

void RecordPage::LoadRecordPage() {
    const GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    ShowPageButtons(form, true, false, false);
    const PageLoadingScope loading(c_.window);
    auto& recycle = form.ControlAs<QComboBox>("cboRecycleSpaceValue");
    // Runs from 200 MB to 50000 MB in steps of 200: index 4 is 200 * 4 + 200 = 1000 MB. It must be
    // filled before the index is set below, since an index into an empty list selects nothing.
    FillOnce(recycle, kRecycleChoices,
             [](int i) { return QString::number(200 * i + 200) + " MB"; });
    form.ControlAs<QComboBox>("cboReserveSpace").setCurrentIndex(state.ReserveSpace);
    form.ControlAs<QComboBox>("cboSplitFileMode").setCurrentIndex(state.SplitFileMode);
    // One list serves two stored values: mode 0 uses FileSize, another mode FileTimeLimited.
    // RecordChanged has to pick by the same rule, or an untouched page would count as changed.
    form.ControlAs<QComboBox>("cboSplitFileValue")
        .setCurrentIndex(state.SplitFileMode == 0 ? state.FileSize : state.FileTimeLimited);
    list_.clear();
    // Entries count from 1. The second bound keeps a stored count above the size of the array from
    // reading past the last entry.
    for (int i = 1; i <= state.StorageCount && i <= kStorageEntries; ++i) {
        AddRow(state.StorageList(i).Path, state.StorageList(i).Checked);
    }
    if (list_.topLevelItemCount() > 0) {
        list_.setCurrentItem(list_.topLevelItem(0));
    }
    recycle.setCurrentIndex(state.RecycleSpaceValue);
    recycle.setVisible(true);
    form.ControlAs<QCheckBox>("chkRecycle").setChecked(state.UseRecycleFlag != 0);
    form.ControlAs<QCheckBox>("chkRestoreRecordStatus").setChecked(state.RestoreRecordStatus != 0);
}

// The number is taken before the row joins the list, hence the + 1: the first row finds 0 rows and
// becomes 1. The list owns the row once it is added.
void RecordPage::AddRow(const std::string& path, bool checked) {
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setText(0, QString::number(list_.topLevelItemCount() + 1));
    row->setText(kPathColumn, Q(path));
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    list_.addTopLevelItem(row);
}

bool RecordPage::RecordChanged() const {
    const GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    if (form.ControlAs<QComboBox>("cboReserveSpace").currentIndex() != state.ReserveSpace) {
        return true;
    }
    const int split = form.ControlAs<QComboBox>("cboSplitFileValue").currentIndex();
    if (split != (state.SplitFileMode == 0 ? state.FileSize : state.FileTimeLimited)) {
        return true;
    }
    const int rows = list_.topLevelItemCount();
    // A different count settles the matter, so the loop below can pair rows and entries by
    // position.
    if (rows != state.StorageCount) {
        return true;
    }
    for (int i = 1; i <= rows && i <= kStorageEntries; ++i) {
        const QTreeWidgetItem& row = *list_.topLevelItem(i - 1);
        if ((row.checkState(0) == Qt::Checked) != state.StorageList(i).Checked ||
            row.text(kPathColumn).trimmed() != Q(state.StorageList(i).Path)) {
            return true;
        }
    }
    // The recycle size matters only while the box is ticked; another size behind an unticked box
    // is no change.
    if (form.ControlAs<QCheckBox>("chkRecycle").isChecked()) {
        if (state.UseRecycleFlag == 0 ||
            form.ControlAs<QComboBox>("cboRecycleSpaceValue").currentIndex() !=
                state.RecycleSpaceValue) {
            return true;
        }
    } else if (state.UseRecycleFlag == 1) {
        return true;
    }
    return form.ControlAs<QCheckBox>("chkRestoreRecordStatus").isChecked() !=
           (state.RestoreRecordStatus != 0);
}

void RecordPage::AddPath() {
    if (list_.topLevelItemCount() >= kStorageEntries) {
        SettingMessage(c_, kFoldersFull, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    frmSelectDir dialog(c_.state, c_.runtime, &c_.form);
    c_.runtime.ShowModal(dialog);
    // A cancelled dialog leaves the list alone. Otherwise the new row goes to the end and becomes
    // the current one, so that Modify and Delete act on it next.
    if (!dialog.m_bCancel) {
        AddRow(dialog.Folder().string(), dialog.chkEnable->isChecked());
        list_.setCurrentItem(list_.topLevelItem(list_.topLevelItemCount() - 1));
    }
}

void RecordPage::ModifyPath() {
    QTreeWidgetItem* row = list_.currentItem();
    // The current item can be unselected, so both are asked; a row that is not marked on the
    // screen is not edited.
    if (row == nullptr || !row->isSelected()) {
        return;
    }
    frmSelectDir dialog(c_.state, c_.runtime, &c_.form);
    // The first folder is always enabled through this dialog.
    if (list_.indexOfTopLevelItem(row) == 0) {
        dialog.chkEnable->setChecked(true);
        dialog.chkEnable->setEnabled(false);
    } else {
        dialog.chkEnable->setChecked(row->checkState(0) == Qt::Checked);
    }
    c_.runtime.ShowModal(dialog);
    if (!dialog.m_bCancel) {
        row->setText(kPathColumn, Q(dialog.Folder().string()));
        row->setCheckState(0, dialog.chkEnable->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
}

// Keeps at least one folder: with a single row it gives the message and stops, before it even asks
// which row is chosen.
void RecordPage::DeletePath() {
    if (list_.topLevelItemCount() < 2) {
        SettingMessage(c_, kLastFolder, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    QTreeWidgetItem* row = list_.currentItem();
    if (row == nullptr || !row->isSelected()) {
        return;
    }
    // takeTopLevelItem gives the row up without freeing it, so it is deleted here, and row must
    // not be used afterwards.
    delete list_.takeTopLevelItem(list_.indexOfTopLevelItem(row));
    // Closes the gap in the numbers: after 2 is deleted from 1, 2, 3, the old 3 becomes 2. AddRow
    // numbers by the row count and would otherwise give a number twice.
    for (int i = 0; i < list_.topLevelItemCount(); ++i) {
        list_.topLevelItem(i)->setText(0, QString::number(i + 1));
    }
    if (list_.topLevelItemCount() > 0) {
        list_.setFocus(Qt::OtherFocusReason);
        list_.setCurrentItem(list_.topLevelItem(list_.topLevelItemCount() - 1));
    }
}

}  // namespace pv::viewer
