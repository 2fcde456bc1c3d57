// The apply of the recording and storage page on the harness: a storage list
// that is empty or has no ticked folder is refused with the no-folder message before
// anything is stored or pushed; an accepted page gives the reserve and split
// values to every slot's three controls and takes the list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

class ApplyRecordSettingTest : public LiveFixture {
protected:
    void SetUp() override {
        StartQuiet(2, nullptr);
        // The page's lists as the page fills them.
        Combo("cboReserveSpace", 11);
        Combo("cboSplitFileMode", 2);
        Combo("cboSplitFileValue", 5);
        Combo("cboRecycleSpaceValue", 250);
    }
    QComboBox& Combo(std::string_view name, int items = 0) {
        auto& combo = App().Form().ControlAs<QComboBox>(name);
        for (int i = combo.count(); i < items; ++i) {
            combo.addItem(QString::number(i));
        }
        return combo;
    }
    QTreeWidget& List() {
        auto& list = App().Form().ControlAs<QTreeWidget>("ListViewStorage");
        list.setColumnCount(2);
        return list;
    }
    void AddRow(const std::string& path, bool ticked) {
        auto* row = new QTreeWidgetItem(&List());
        row->setText(0, QString::number(List().topLevelItemCount()));
        row->setText(1, QString::fromStdString(path));
        row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    bool Apply() { return App().Services().recording->ApplyRecordSetting(); }
};

TEST_F(ApplyRecordSettingTest, ARefusedListStoresAndPushesNothing) {
    Combo("cboReserveSpace").setCurrentIndex(2);    // 600 MB
    Combo("cboSplitFileMode").setCurrentIndex(0);   // by size
    Combo("cboSplitFileValue").setCurrentIndex(1);  // 20 MB
    State().FileTimeLimited = 2;                    // 30 minutes
    const GlobalState before = State();
    for (const bool ticked : {false, true}) {
        List().clear();
        if (ticked) {
            AddRow("/rec/a", false);
        }
        ClearAllCalls();
        Runtime().ClearRecords();
        EXPECT_FALSE(Apply());
        ASSERT_EQ(Runtime().Boxes().size(), 1u);
        // Both say that no folder is ticked; the empty list must not show
        // Message1, the region editor's five-region limit.
        EXPECT_EQ(Runtime().Boxes()[0].prompt, App().Context().texts.SettingMessages[9]);
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation + ui::vbOKOnly);
        for (int slot = 1; slot <= 16; ++slot) {
            EXPECT_TRUE(CamCalls(slot).empty());
            EXPECT_TRUE(ZelCalls(slot).empty());
            EXPECT_TRUE(Im4Calls(slot).empty());
        }
        EXPECT_TRUE(State() == before);
    }

    // Once a folder is ticked, the reserve and split reach every control.
    List().topLevelItem(0)->setCheckState(0, Qt::Checked);
    ClearAllCalls();
    EXPECT_TRUE(Apply());
    for (int slot = 1; slot <= 16; ++slot) {
        SCOPED_TRACE(slot);
        // The reserve less one split.
        EXPECT_EQ(CamCalls(slot),
                  (std::vector<std::string>{"MinReservedSpace=580", "SplitFileMode=0",
                                            "SplitFileSpace=20", "SplitFileTime=30"}));
        EXPECT_EQ(ZelCalls(slot), std::vector<std::string>{"FileSize=20"});
        EXPECT_EQ(Im4Calls(slot),
                  (std::vector<std::string>{"MinReservedSpace=580", "SplitFileMode=0",
                                            "SplitFileSize=20"}));
    }
    EXPECT_EQ(State().ReserveSpace, 2);
    EXPECT_EQ(State().FileSize, 1);
    EXPECT_EQ(State().FileTimeLimited, 2);
}

TEST_F(ApplyRecordSettingTest, TheListAndTheRecyclingChoicesAreTaken) {
    State().StorageCount = 3;
    State().StorageList(3) = {"/old/third", true};
    State().ActiveStorage = 3;
    Combo("cboSplitFileMode").setCurrentIndex(1);   // by time
    Combo("cboSplitFileValue").setCurrentIndex(3);  // 40 minutes
    Combo("cboRecycleSpaceValue").setCurrentIndex(7);
    App().Form().ControlAs<QCheckBox>("chkRecycle").setChecked(true);
    App().Form().ControlAs<QCheckBox>("chkRestoreRecordStatus").setChecked(true);
    const std::int16_t fileSize = State().FileSize;
    AddRow("/rec/a", false);
    AddRow("/rec/b", true);
    EXPECT_TRUE(Apply());
    EXPECT_TRUE(Runtime().Boxes().empty());
    EXPECT_EQ(State().StorageCount, 2);
    EXPECT_EQ(State().StorageList(1), (StorageEntry{"/rec/a", false}));
    EXPECT_EQ(State().StorageList(2), (StorageEntry{"/rec/b", true}));
    // Entries above the count keep their contents; the active entry stays.
    EXPECT_EQ(State().StorageList(3), (StorageEntry{"/old/third", true}));
    EXPECT_EQ(State().ActiveStorage, 3);
    EXPECT_EQ(State().SplitFileMode, 1);
    EXPECT_EQ(State().FileTimeLimited, 3);
    EXPECT_EQ(State().FileSize, fileSize);
    EXPECT_EQ(State().RecycleSpaceValue, 7);
    EXPECT_EQ(State().UseRecycleFlag, 1);
    // The start-up restores the record modes only for the value 1.
    EXPECT_EQ(State().RestoreRecordStatus, 1);
    EXPECT_EQ(CamCalls(1)[3], "SplitFileTime=40");
}

}  // namespace
}  // namespace pv::viewer::test
