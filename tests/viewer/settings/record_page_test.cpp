// The record and storage page on the harness: the loader, the change test
// edit by edit, the folder list's add, change and delete through
// frmSelectDir, and frmNewFolder making a folder inside the one shown (names
// that would leave it are refused).
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "pages_fixture.h"
#include "temp_folder.h"
#include "viewer/settings/frm_new_folder.h"
#include "viewer/settings/frm_select_dir.h"
#include "viewer/settings/record_page.h"

namespace pv::viewer::test {
namespace {

// Fills the stored settings before it builds the page, so each test begins from the same known
// values: two folders with only the first ticked, recycling on and the restoring of recordings
// off.
class RecordPageTest : public PagesFixture {
public:
    void SetUp() override {
        StartPages(1);
        GlobalState& state = State();
        // The sizes are stored as positions in their lists and not as megabytes: here 2 is shown
        // as 600 MB, FileSize 4 as 50 MB and RecycleSpaceValue 3 as 800 MB.
        state.ReserveSpace = 2;
        state.SplitFileMode = 0;
        state.FileSize = 4;
        state.StorageCount = 2;
        state.StorageList(1) = {"/rec/one", true};
        state.StorageList(2) = {"/rec/two", false};
        state.UseRecycleFlag = 1;
        state.RecycleSpaceValue = 3;
        state.RestoreRecordStatus = 0;
        page_ = std::make_unique<RecordPage>(Context(), App().Services());
    }
    void TearDown() override {
        // The page was built on the fixture's context and services, so it goes before the base
        // class takes those down.
        page_.reset();
        PagesFixture::TearDown();
    }
    RecordPage& Page() { return *page_; }
    QTreeWidget& List() { return Control<QTreeWidget>("ListViewStorage"); }
    // Puts each row into one string, as in "[x]1 /rec/one": the tick and the number from column 0,
    // the path from column 1.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List().topLevelItemCount(); ++i) {
            const QTreeWidgetItem& row = *List().topLevelItem(i);
            rows.push_back((row.checkState(0) == Qt::Checked ? "[x]" : "[ ]") +
                           row.text(0).toStdString() + " " + row.text(1).toStdString());
        }
        return rows;
    }
    // The next frmSelectDir: `act` works on it, then OK or Cancel.
    void NextSelectDir(std::function<void(frmSelectDir&)> act, bool ok = true) {
        // The handler runs only later, when a click opens the dialog, so it keeps its own copies
        // of the action and the choice of button.
        Runtime().OnNextModal([act = std::move(act), ok](QDialog& dialog) {
            // A cast to a reference throws if another kind of dialog opens, so a wrong dialog
            // cannot go unnoticed.
            auto& select = dynamic_cast<frmSelectDir&>(dialog);
            act(select);
            (ok ? select.cmdOK : select.cmdCancel)->click();
        });
    }
    testkit::TempFolder folders;

private:
    std::unique_ptr<RecordPage> page_;
};

TEST_F(RecordPageTest, TheLoaderShowsTheStoredSettings) {
    Page().LoadRecordPage();
    // The second load must replace the first: if the lists were only added to, the counts of 250
    // sizes and two rows below would double.
    Page().LoadRecordPage();
    auto& recycle = Control<QComboBox>("cboRecycleSpaceValue");
    ASSERT_EQ(recycle.count(), 250);
    // The quotas rise in steps of 200 MB from position 0, so position 249 is 250 * 200 = 50000 MB
    // and the stored 3 is 4 * 200 = 800 MB.
    EXPECT_EQ(recycle.itemText(249), "50000 MB");
    EXPECT_EQ(recycle.currentText(), "800 MB");
    EXPECT_EQ(Control<QComboBox>("cboReserveSpace").currentText(), "600 MB");
    EXPECT_EQ(Control<QComboBox>("cboSplitFileValue").currentText(), "50 MB");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[x]1 /rec/one", "[ ]2 /rec/two"}));
    EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
    EXPECT_TRUE(Control<QCheckBox>("chkRecycle").isChecked());
    EXPECT_FALSE(Page().RecordChanged());
}

TEST_F(RecordPageTest, EachEditIsAChange) {
    struct Row {
        const char* what;
        std::function<void(RecordPageTest&)> edit;
    };
    // Each edit moves one control away from its loaded value. The lambdas are generic, so the type
    // of t is dependent and the calls to Control need the word template.
    const Row rows[] = {
        {"reserve",
         [](auto& t) { t.template Control<QComboBox>("cboReserveSpace").setCurrentIndex(0); }},
        {"split",
         [](auto& t) { t.template Control<QComboBox>("cboSplitFileValue").setCurrentIndex(0); }},
        {"a row ticked", [](auto& t) { t.List().topLevelItem(1)->setCheckState(0, Qt::Checked); }},
        {"a row cleared",
         [](auto& t) { t.List().topLevelItem(0)->setCheckState(0, Qt::Unchecked); }},
        {"a path", [](auto& t) { t.List().topLevelItem(1)->setText(1, "/rec/other"); }},
        {"a row more",
         [](auto& t) {
             // The item adds itself to the tree given as its parent, and the tree owns it from
             // then on.
             new QTreeWidgetItem(&t.List(), QStringList{"3", "/rec/3"});
         }},
        {"recycling off",
         [](auto& t) { t.template Control<QCheckBox>("chkRecycle").setChecked(false); }},
        {"quota",
         [](auto& t) { t.template Control<QComboBox>("cboRecycleSpaceValue").setCurrentIndex(0); }},
        {"restore",
         [](auto& t) { t.template Control<QCheckBox>("chkRestoreRecordStatus").setChecked(true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Loading again undoes the edit of the row before, so each edit is judged alone; the check
        // after it proves that nothing was left over.
        Page().LoadRecordPage();
        ASSERT_FALSE(Page().RecordChanged());
        row.edit(*this);
        EXPECT_TRUE(Page().RecordChanged());
    }
    // A path with blanks around it is no change.
    Page().LoadRecordPage();
    List().topLevelItem(1)->setText(1, " /rec/two ");
    EXPECT_FALSE(Page().RecordChanged());
}

TEST_F(RecordPageTest, FoldersAreAddedAndChangedThroughTheFolderDialog) {
    Page().LoadRecordPage();
    NextSelectDir([this](frmSelectDir& dialog) {
        ASSERT_TRUE(dialog.SetFolder(folders.path()));
        dialog.chkEnable->setChecked(false);
    });
    Click("cmdAddPath");
    ASSERT_EQ(List().topLevelItemCount(), 3);
    // The new folder goes to the end with the next number, unticked as the dialog left it, and
    // becomes the current row.
    EXPECT_EQ(Rows()[2], "[ ]3 " + folders.path().string());
    EXPECT_EQ(List().currentItem(), List().topLevelItem(2));
    NextSelectDir([](frmSelectDir&) {}, false);  // cancelled
    Click("cmdAddPath");
    EXPECT_EQ(List().topLevelItemCount(), 3);

    // Row 1 stays enabled through the dialog; another row takes its mark.
    const std::filesystem::path other = folders.path() / "other";
    std::filesystem::create_directory(other);
    // Change works on the current row, so the row has to be chosen before the click.
    List().setCurrentItem(List().topLevelItem(0));
    NextSelectDir([&other](frmSelectDir& dialog) {
        EXPECT_TRUE(dialog.chkEnable->isChecked());
        // Row 1 is the only ticked one of the three at this point, and the dialog locks its tick;
        // its path can still be changed.
        EXPECT_FALSE(dialog.chkEnable->isEnabled());
        ASSERT_TRUE(dialog.SetFolder(other));
    });
    Click("cmdModifyPath");
    List().setCurrentItem(List().topLevelItem(1));
    NextSelectDir([](frmSelectDir& dialog) {
        EXPECT_FALSE(dialog.chkEnable->isChecked());
        EXPECT_TRUE(dialog.chkEnable->isEnabled());
        dialog.chkEnable->setChecked(true);
    });
    Click("cmdModifyPath");
    EXPECT_EQ(Rows()[0], "[x]1 " + other.string());
    // Only the tick and the number are compared, the first five characters of the row.
    EXPECT_EQ(Rows()[1].substr(0, 5), "[x]2 ");
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(RecordPageTest, SixteenFoldersAtMostOneAtLeast) {
    State().StorageCount = 16;
    for (int i = 1; i <= 16; ++i) {
        State().StorageList(i) = {"/rec/" + std::to_string(i), true};
    }
    Page().LoadRecordPage();
    Click("cmdAddPath");
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kFoldersFull)});
    // With 16 folders the limit is reported at once, and the folder dialog does not open.
    EXPECT_TRUE(Runtime().ModalForms().empty());

    State().StorageCount = 4;
    Page().LoadRecordPage();
    List().setCurrentItem(List().topLevelItem(1));
    // The page acts when the Delete key is released, so a key press alone would not test it.
    QTest::keyRelease(&List(), Qt::Key_Delete);
    // Row 2 is gone and the later rows are numbered anew: /rec/3 moves from 3 to 2 and /rec/4 from
    // 4 to 3. The last row becomes the current one, not the row that moved into the gap.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[x]1 /rec/1", "[x]2 /rec/3", "[x]3 /rec/4"}));
    EXPECT_EQ(List().currentItem(), List().topLevelItem(2));

    State().StorageCount = 1;
    Page().LoadRecordPage();
    // The message about the full list is still on record and would otherwise appear among the
    // prompts checked below.
    Runtime().ClearRecords();
    Click("cmdDeletePath");
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kLastFolder)});
    EXPECT_EQ(List().topLevelItemCount(), 1);
}

TEST(NewFolderName, OnlyANameInsideTheFolderShownIsTaken) {
    struct Row {
        const char* name;
        bool allowed;
    };
    // Dots are refused only where they make up the whole name, so "a..b" is allowed. A slash is
    // refused anywhere, which rules out absolute paths and ways upward alike.
    const Row rows[] = {{"recordings", true}, {"two words", true}, {"a..b", true},
                        {"", false},          {"..", false},       {".", false},
                        {"a/b", false},       {"/abs", false},     {"../up", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NewFolderNameAllowed(row.name), row.allowed);
    }
}

TEST_F(RecordPageTest, TheNewFolderDialogMakesAFolderInsideTheOneShown) {
    struct Row {
        const char* name;
        bool made;
    };
    // A folder that already exists is no error: the dialog accepts its name and goes to it as if
    // it were new.
    std::filesystem::create_directory(folders.path() / "existing");
    const Row rows[] = {{"fresh", true}, {"existing", true}, {"..", false}, {"a/b", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new dialog for each row, so every name is tried from the same folder and not from the
        // one made before.
        frmSelectDir select(State(), Runtime(), nullptr);
        ASSERT_TRUE(select.SetFolder(folders.path()));
        bool offered = false;
        Runtime().OnNextModal([&](QDialog& dialog) {
            auto& ask = dynamic_cast<frmNewFolder&>(dialog);
            EXPECT_FALSE(ask.cmdOK->isEnabled());
            // Typed key by key, so that OK is enabled or disabled by the text as it changes,
            // starting from disabled for the empty name.
            QTest::keyClicks(ask.txtNewFolder, row.name);
            // Noted before the click, because it also decides how the dialog ends: a disabled OK
            // ignores clicks, so a refused name has to leave through Cancel.
            offered = ask.cmdOK->isEnabled();
            (offered ? ask.cmdOK : ask.cmdCancel)->click();
        });
        select.cmdNewFolder->click();
        EXPECT_EQ(offered, row.made);
        const std::filesystem::path expected = folders.path() / row.name;
        if (row.made) {
            EXPECT_EQ(select.Folder(), expected);
            EXPECT_TRUE(std::filesystem::is_directory(expected));
        } else {
            // After a refused name the dialog still shows the folder it started from.
            EXPECT_EQ(select.Folder(), folders.path());
        }
        // Nothing may appear beside the folder shown either, whichever name was typed.
        EXPECT_FALSE(std::filesystem::exists(folders.path().parent_path() / "b"));
    }
}

}  // namespace
}  // namespace pv::viewer::test
