// The motion setting page on the harness: the loader and the camera choice
// (working copy, still picture per family, the question before edits are
// left), regions drawn with the mouse on the picture layer (armed, right
// button, beyond the edges, from outside, five at most), delete and clear,
// the marks' colours, the sensitivity as an edit, and the drawn regions
// reaching each family's control scaled by the height it reports.
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTreeWidget>

#include <fstream>

#include "pages_fixture.h"
#include "viewer/settings/motion_setting_page.h"
#include "viewer/settings/region_marks.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;

// Member ids of the picture height on the three controls. The scaling test sets a result for them,
// so that a control reports the height its row names.
constexpr dispatch::DispId kCamImageHeight = 0x79;
constexpr dispatch::DispId kZelImageHeight = 13;
constexpr dispatch::DispId kIm4PictureHeight = 68;
// The two calls whose answers write a picture file in the still picture test, as those controls do
// before their call returns.
constexpr dispatch::DispId kZelCapture = 58;
constexpr dispatch::DispId kIm4TakeSnapshot = 86;

class MotionSettingPageTest : public PagesFixture {
public:
    void StartWith(int count, const std::function<void(int, CameraRecord&)>& edit = {}) {
        StartPages(count, edit);
        page_ = std::make_unique<MotionSettingPage>(Context(), App().Services());
        Dispatch().draw = [this] { page_->DrawMotionRegions(); };
        Context().window.CurrentPageKey = Context().texts.SettingPageKeys[3];
    }
    void TearDown() override {
        page_.reset();
        PagesFixture::TearDown();
    }
    MotionSettingPage& Page() { return *page_; }
    // Hides the base's static function of the same name, hence the qualified call. It throws when
    // the page has not yet put its layer over the picture.
    RegionMarks& Marks() { return PagesFixture::Marks(Form()); }
    QTreeWidget& List() { return Control<QTreeWidget>("ListViewMotionRegion"); }
    // Joins the number column and the coordinate column of each row, so that a list with one
    // region reads "1: 8 , 16 , 103 , 95".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List().topLevelItemCount(); ++i) {
            rows.push_back(List().topLevelItem(i)->text(0).toStdString() + ": " +
                           List().topLevelItem(i)->text(1).toStdString());
        }
        return rows;
    }
    // Points are pixels of the marks layer over the 320 x 240 picture. They may lie outside it,
    // since the events are sent straight to the layer.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        PagesFixture::Drag(Marks(), from, to, button);
    }
    // Each region needs its own click on Add Region, because a finished drag uses up the arming.
    void DrawRegion(QPoint from, QPoint to) {
        Click("cmdAddRegion");
        Drag(from, to);
    }
    MainWindowVariables& Window() { return Context().window; }
    // Slot 1 with ".jpg" gives temp1.jpg in the data folder. The extension has to match the
    // family, as the viewer control writes a bitmap.
    std::string PictureFile(int slot, const char* extension) {
        return (State().DataFolder / ("temp" + std::to_string(slot) + extension)).string();
    }

private:
    std::unique_ptr<MotionSettingPage> page_;
};

// Camera 1 watches two regions, any other slot the whole picture. The sensitivities 7 and 15
// differ, so a test can tell whose record the slider shows.
void TwoRegions(int slot, CameraRecord& rec) {
    rec.ServerName = "cam" + std::to_string(slot);
    if (slot == 1) {
        rec.DetectMode = 1;
        rec.DetectRegionCount = 2;
        rec.DetectRegions(1) = {8, 16, 103, 95};
        rec.DetectRegions(2) = {0, 0, 7, 7};
        rec.Sensitivity = 7;
    } else {
        rec.DetectMode = 0;
        rec.Sensitivity = 15;
    }
}

// A refused load must leave nothing half filled: the choice stays empty and the page camera stays
// 0, which stands for no camera, as slots count from 1.
TEST_F(MotionSettingPageTest, WithoutACameraThePageRefusesToOpen) {
    StartWith(0);
    EXPECT_FALSE(Page().LoadMotionSettingPage());
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kNoCamera)});
    EXPECT_EQ(Control<QComboBox>("cboMotionSetting").count(), 0);
    EXPECT_EQ(Window().PageCamera, 0);
}

TEST_F(MotionSettingPageTest, TheLoaderShowsTheFirstCameraAndTheChoiceTheNext) {
    StartWith(2, TwoRegions);
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    auto& cameras = Control<QComboBox>("cboMotionSetting");
    ASSERT_EQ(cameras.count(), 2);
    // The entry is the camera's id text, five spaces and the server name. The combo box and the id
    // texts count from 0, so index 1 is camera 2.
    EXPECT_EQ(cameras.itemText(1).toStdString(), State().CameraIDTexts[1] + "     cam2");
    EXPECT_EQ(Window().PageCamera, 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1: 8 , 16 , 103 , 95", "2: 0 , 0 , 7 , 7"}));
    EXPECT_EQ(Page().SelectedRegion(), 1);
    // The combo box index equals the record's DetectMode: 1 for regions, 0 for the whole picture.
    EXPECT_EQ(Control<QComboBox>("cboDetectRegion").currentIndex(), 1);
    EXPECT_TRUE(List().isEnabled());
    EXPECT_TRUE(Control<QAbstractButton>("cmdAddRegion").isEnabled());
    EXPECT_EQ(Control<QSlider>("sldSensitivity").value(), 7);
    // Filling the slider and the lists from the record must not count as an edit, or the camera
    // change below would raise the question.
    EXPECT_FALSE(Window().RegionsChanged);
    EXPECT_TRUE(Runtime().Boxes().empty());
    // The image control writes the still picture later.
    EXPECT_EQ(CamCalls(1),
              std::vector<std::string>{"Capture(\"" + PictureFile(1, ".jpg") + "\",2)"});
    EXPECT_TRUE(Window().EditorPictureWanted(1));

    // The second camera: its request replaces the first's; whole picture.
    cameras.setCurrentIndex(1);
    EXPECT_EQ(Window().PageCamera, 2);
    // A capture of camera 1 that is still under way must not replace camera 2's picture when it
    // arrives.
    EXPECT_FALSE(Window().EditorPictureWanted(1));
    EXPECT_TRUE(Window().EditorPictureWanted(2));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Control<QComboBox>("cboDetectRegion").currentIndex(), 0);
    // In whole picture mode the list and Add Region are disabled, so no region can be drawn that
    // the mode would not use.
    EXPECT_FALSE(List().isEnabled());
    EXPECT_FALSE(Control<QAbstractButton>("cmdAddRegion").isEnabled());
    EXPECT_EQ(Control<QSlider>("sldSensitivity").value(), 15);
    EXPECT_FALSE(Window().RegionsChanged);
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// A picture file as a control writes it.
dispatch::Variant WritePicture(const std::string& file, const char* format) {
    // Twice the size of the picture label's 320 x 240, so the file has to be resized before it is
    // shown. The green fill sets it apart from the waiting picture.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::green);
    picture.save(QString::fromStdString(file), format);
    return dispatch::Variant::I4(0);
}

// Each row belongs to the camera in slot index + 1 and sets its family, whether its control
// delivers a file, and the exact calls each of the three controls may receive.
TEST_F(MotionSettingPageTest, TheStillPictureComesFromTheFamilysControl) {
    struct Row {
        std::int32_t family;
        bool written;  // the control writes the file before its call returns
        const char* extension;
        // The expected calls per control, with "$" in place of the file's path. An empty list
        // means that control must not be called at all.
        std::vector<std::string> cam, zel, im4;
        // Whether the picture is still awaited after the request. That holds for family 0, whose
        // file comes later with an event. The others are settled when their call returns, even if
        // no file was written.
        bool wanted;
    };
    const Row rows[] = {
        {0, false, ".jpg", {"Capture(\"$\",2)"}, {}, {}, true},
        {3, true, ".bmp", {}, {"Capture(\"$\")"}, {}, false},
        {5, true, ".jpg", {}, {}, {"SnapshotFile=\"$\"", "TakeSnapshot()"}, false},
        {3, false, ".bmp", {}, {"Capture(\"$\")"}, {}, false},  // a closed viewer control
    };
    StartWith(4, [&rows](int slot, CameraRecord& rec) { rec.Protocol = rows[slot - 1].family; });
    // Slots 2 and 3 alone get a writing answer: slot 1's file would come later, and slot 4 plays a
    // control that writes nothing.
    for (int slot = 2; slot <= 3; ++slot) {
        const std::string file = PictureFile(slot, rows[slot - 1].extension);
        const char* format = rows[slot - 1].family == 3 ? "BMP" : "JPG";
        // File and format are captured by value, because the control runs the answer long after
        // this pass of the loop has ended.
        auto write = [file, format](const std::vector<Variant>&) {
            return WritePicture(file, format);
        };
        // Both controls get the answer, which saves choosing by family. The call lists below show
        // that just one of them is asked.
        ZelOf(slot).SetAnswer(kZelCapture, write);
        Im4Of(slot).SetAnswer(kIm4TakeSnapshot, write);
    }
    // Both sides of the later comparison are brought to one pixel format, since images of
    // different formats do not compare equal.
    const QImage waiting =
        QImage(QString::fromStdString((State().LanguageFolder / "wait.jpg").string()))
            .convertToFormat(QImage::Format_RGB32);
    // A missing file would give a null image, and the comparisons with it below would prove
    // nothing.
    ASSERT_EQ(waiting.size(), QSize(320, 240)) << "the language folder has no waiting picture";
    auto& cameras = Control<QComboBox>("cboMotionSetting");
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    for (int slot = 1; slot <= 4; ++slot) {
        const Row& row = rows[slot - 1];
        SCOPED_TRACE(slot);
        if (slot > 1) {
            // Camera 1 is shown by the loader, the others by the choice. The records are emptied
            // before each change, so the lists hold the calls of that change alone.
            Forget();
            cameras.setCurrentIndex(slot - 1);
        }
        const std::string file = PictureFile(slot, row.extension);
        // Takes its lines by value, so the table keeps its "$" while the copy gets the path.
        auto expand = [&file](std::vector<std::string> lines) {
            for (std::string& line : lines) {
                if (const auto at = line.find('$'); at != std::string::npos) {
                    line.replace(at, 1, file);
                }
            }
            return lines;
        };
        EXPECT_EQ(CamCalls(slot), expand(row.cam));
        EXPECT_EQ(ZelCalls(slot), expand(row.zel));
        EXPECT_EQ(Im4Calls(slot), expand(row.im4));
        EXPECT_EQ(Window().EditorPictureWanted(slot), row.wanted);
        // A written file is resized to 320 x 240 by the probe control and
        // shown; without one the waiting picture of the language folder
        // stays.
        const auto resized = CamTemp().CallsTo("ImageResize");
        EXPECT_EQ(resized.size(), row.written ? 1u : 0u);
        const QImage shown = Control<QLabel>("picMotion").pixmap().toImage();
        // The picture must equal the waiting one exactly when no file was written. For slot 4 this
        // also shows that slot 3's green picture was taken down again.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32) == waiting, !row.written);
        // The resize count has to start from zero for the next camera.
        CamTemp().ClearCalls();
    }
}

TEST_F(MotionSettingPageTest, TheArrivingPictureIsShownOnlyForTheCameraStillShown) {
    StartWith(2, TwoRegions);
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    QImage still(320, 240, QImage::Format_RGB32);
    still.fill(Qt::blue);
    // The file really is on disk, so the camera choice alone can keep the blue picture from being
    // shown.
    ASSERT_TRUE(still.save(QString::fromStdString(PictureFile(1, ".jpg")), "JPG"));
    // Camera 2 chosen before camera 1's picture arrives: it is not shown.
    Control<QComboBox>("cboMotionSetting").setCurrentIndex(1);
    App().Services().cameras->ImageEvent(1, 15);
    const QPixmap shown = Control<QLabel>("picMotion").pixmap();
    // An empty label passes too; what matters is that camera 1's blue does not appear.
    EXPECT_TRUE(shown.isNull() || shown.toImage().pixelColor(5, 5) != QColor(Qt::blue));

    App().Services().cameras->ImageEvent(2, 15);  // not written: nothing to show
    ASSERT_TRUE(still.save(QString::fromStdString(PictureFile(2, ".jpg")), "JPG"));
    // Raised by hand, so that the second event finds the picture awaited whatever the first one,
    // which had no file, did to the flag.
    Window().EditorPictureWanted(2) = true;
    App().Services().cameras->ImageEvent(2, 15);
    // Showing the picture settles the request.
    EXPECT_FALSE(Window().EditorPictureWanted(2));
    const QImage picture = Control<QLabel>("picMotion").pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(320, 240));
    // JPEG is lossy, so a blue of 240 to 255 is accepted in place of exactly 255.
    EXPECT_LT(std::abs(picture.pixelColor(5, 5).blue() - 255), 16);
}

// Drags snap outwards to blocks of 8 pixels, and points beyond the picture count as its nearest
// edge. Corners are inclusive and sorted, whichever way the mouse went.
TEST_F(MotionSettingPageTest, RegionsAreDrawnWithTheLeftButtonAfterAddRegion) {
    struct Row {
        const char* what;
        bool armed;
        Qt::MouseButton button;
        QPoint from, to;
        std::string row;  // "" when nothing is drawn
    };
    // In the first row the left edge 20 goes down to 16 and the right edge 100 up to 103, the last
    // pixel of its block; 10 and 50 become 8 and 55. In the fourth row both x values are held at
    // 319, whose block starts at 312, so a strip one block wide remains.
    const Row rows[] = {
        {"drawn up and to the left",
         true,
         Qt::LeftButton,
         {100, 50},
         {20, 10},
         "16 , 8 , 103 , 55"},
        {"a click without movement", true, Qt::LeftButton, {5, 5}, {5, 5}, "0 , 0 , 7 , 7"},
        {"beyond the edges", true, Qt::LeftButton, {300, 230}, {400, 300}, "296 , 224 , 319 , 239"},
        {"from outside the picture",
         true,
         Qt::LeftButton,
         {400, 10},
         {500, 20},
         "312 , 8 , 319 , 23"},
        {"without Add Region", false, Qt::LeftButton, {10, 10}, {50, 50}, ""},
        {"with the right button", true, Qt::RightButton, {10, 10}, {50, 50}, ""},
    };
    // Region mode is needed, because Add Region is disabled while the whole picture is watched.
    StartWith(1, [](int, CameraRecord& rec) { rec.DetectMode = 1; });
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptying the list makes every drawn region number 1 again. Clearing is itself an edit,
        // so the changed flag is lowered afterwards; otherwise it would say nothing about the
        // drag.
        Click("cmdClearAllRegion");
        Window().RegionsChanged = false;
        // The row without Add Region must start unarmed whatever the row before it left behind.
        Window().DrawArmed = false;
        if (row.armed) {
            Click("cmdAddRegion");
        }
        Drag(row.from, row.to, row.button);
        if (row.row.empty()) {
            EXPECT_EQ(Window().EditRegionCount, 0);
            EXPECT_TRUE(Rows().empty());
        } else {
            EXPECT_EQ(Rows(), std::vector<std::string>{"1: " + row.row});
            EXPECT_EQ(Window().EditRegionCount, 1);
            EXPECT_EQ(Page().SelectedRegion(), 1);
            EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
            EXPECT_TRUE(Window().RegionsChanged);
            // One click on Add Region is good for one region.
            EXPECT_FALSE(Window().DrawArmed);
        }
        // The release ends the drag in every row, also where nothing was drawn.
        EXPECT_FALSE(Window().Dragging);
    }
}

TEST_F(MotionSettingPageTest, FiveRegionsAreTheMost) {
    StartWith(1, [](int, CameraRecord& rec) { rec.DetectMode = 1; });
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    // The regions start at x = 0, 40, 80, 120 and 160, so they stay apart and inside the picture.
    for (int k = 0; k < 5; ++k) {
        DrawRegion({k * 40, 0}, {k * 40 + 20, 20});
    }
    ASSERT_EQ(Window().EditRegionCount, 5);
    Forget();
    Click("cmdAddRegion");
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kRegionsFull)});
    EXPECT_FALSE(Window().DrawArmed);
    // With the sixth region refused, the mouse is not armed and a drag changes nothing.
    Drag({200, 100}, {250, 150});
    EXPECT_EQ(Window().EditRegionCount, 5);
    EXPECT_EQ(List().topLevelItemCount(), 5);
}

TEST_F(MotionSettingPageTest, DeleteRenumbersTheRowsAndClearEmptiesThem) {
    StartWith(1, [](int, CameraRecord& rec) { rec.DetectMode = 1; });
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    // Each drag spans two pixels and snaps to one block: k = 1 goes from 16 to 17 and becomes 16 ,
    // 16 , 23 , 23.
    for (int k = 0; k < 4; ++k) {
        DrawRegion({k * 16, k * 16}, {k * 16 + 1, k * 16 + 1});
    }
    // Nothing selected: nothing deleted.
    List().clearSelection();
    Window().RegionsChanged = false;
    Click("cmdDeleteRegion");
    EXPECT_EQ(Window().EditRegionCount, 4);
    EXPECT_FALSE(Window().RegionsChanged);

    // Row index 1 is region 2, the block at 16. The Delete key has to do the same as the button,
    // and the list reacts to its release.
    List().setCurrentItem(List().topLevelItem(1));
    QTest::keyRelease(&List(), Qt::Key_Delete);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1: 0 , 0 , 7 , 7", "2: 32 , 32 , 39 , 39",
                                                "3: 48 , 48 , 55 , 55"}));
    EXPECT_EQ(Window().EditRegionCount, 3);
    // The working copy closes the gap just as the rows do: old regions 3 and 4 are now 2 and 3. It
    // counts from 1.
    EXPECT_EQ(Window().EditRegions(2), (MotionRegion{32, 32, 39, 39}));
    EXPECT_EQ(Window().EditRegions(3), (MotionRegion{48, 48, 55, 55}));
    // After a deletion the first region is highlighted, not the one that moved into the freed
    // place.
    EXPECT_EQ(Page().SelectedRegion(), 1);
    EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
    EXPECT_TRUE(Window().RegionsChanged);

    Window().RegionsChanged = false;
    Click("cmdClearAllRegion");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Window().EditRegionCount, 0);
    // 0 stands for no region, as the numbers start at 1.
    EXPECT_EQ(Page().SelectedRegion(), 0);
    EXPECT_TRUE(Window().RegionsChanged);
}

// The marks alone, drawn over black.
QImage MarksOver(RegionMarks& marks) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Passing DrawChildren alone leaves out the window background, so pixels the marks do not
    // paint stay black.
    marks.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(MotionSettingPageTest, TheHighlightedOutlineIsRedTheOthersYellow) {
    StartWith(1, [](int, CameraRecord& rec) { rec.DetectMode = 1; });
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    DrawRegion({8, 8}, {20, 20});    // 8..23
    DrawRegion({40, 40}, {50, 50});  // 40..55, highlighted
    const QColor red(255, 0, 0);
    const QColor yellow(255, 255, 0);
    QImage image = MarksOver(Marks());
    // The corners are the inclusive edges of the snapped region: 8 is its first pixel, 23 its
    // last.
    for (const QPoint corner : {QPoint(8, 8), QPoint(23, 8), QPoint(8, 23), QPoint(23, 23)}) {
        EXPECT_EQ(image.pixelColor(corner), yellow) << corner.x() << "," << corner.y();
    }
    for (const QPoint corner : {QPoint(40, 40), QPoint(55, 40), QPoint(40, 55), QPoint(55, 55)}) {
        EXPECT_EQ(image.pixelColor(corner), red) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::black));  // inside stays clear
    EXPECT_EQ(image.pixelColor(24, 24), QColor(Qt::black));  // just outside

    // A row click moves the highlight.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      List().visualItemRect(List().topLevelItem(0)).center());
    EXPECT_EQ(Page().SelectedRegion(), 1);
    // The image is a copy of one moment, so the marks have to be rendered again after the
    // highlight moved.
    image = MarksOver(Marks());
    EXPECT_EQ(image.pixelColor(8, 8), red);
    EXPECT_EQ(image.pixelColor(40, 40), yellow);

    // Whole picture: the marks go, the regions stay and come back.
    Window().RegionsChanged = false;
    Control<QComboBox>("cboDetectRegion").setCurrentIndex(0);
    EXPECT_TRUE(Window().RegionsChanged);
    EXPECT_EQ(MarksOver(Marks()).pixelColor(8, 8), QColor(Qt::black));
    // The mode hides the marks without touching the working copy, so an operator who switches back
    // loses nothing.
    EXPECT_EQ(Window().EditRegionCount, 2);
    // Lowered again, so that the switch back is seen to count as an edit by itself.
    Window().RegionsChanged = false;
    Control<QComboBox>("cboDetectRegion").setCurrentIndex(1);
    EXPECT_TRUE(Window().RegionsChanged);
    // Region 2 is still yellow: the highlight stayed on region 1 while the marks were hidden.
    EXPECT_EQ(MarksOver(Marks()).pixelColor(40, 40), yellow);
}

TEST_F(MotionSettingPageTest, AMovedSensitivityIsAnEditTheLoaderIsNot) {
    StartWith(2, TwoRegions);
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    EXPECT_FALSE(Window().RegionsChanged);
    // Setting the slider from code sends the same signal as a move by hand, so this stands for the
    // operator's edit.
    Control<QSlider>("sldSensitivity").setValue(12);
    EXPECT_TRUE(Window().RegionsChanged);

    // Leaving the camera asks; Yes stores the slider in the camera shown so
    // far, not in the one chosen.
    Runtime().AnswerNextBox(ui::vbYes);
    Control<QComboBox>("cboMotionSetting").setCurrentIndex(1);
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kApplyChanges)});
    EXPECT_EQ(Dispatch().applied, std::vector<std::string>{Context().texts.SettingPageKeys[3]});
    // The edits must be applied while camera 1 is still the page camera. Were the change made
    // first, camera 2 would get the 12 and lose its 15.
    EXPECT_EQ(State().Cameras(1).Sensitivity, 12);
    EXPECT_EQ(State().Cameras(2).Sensitivity, 15);
    // Loading camera 2 starts with nothing edited, so another change would not ask again.
    EXPECT_FALSE(Window().RegionsChanged);
}

TEST_F(MotionSettingPageTest, ACameraChangeAnsweredNoDropsTheEdits) {
    StartWith(2, TwoRegions);
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    // A third region on top of the stored two, present just in the working copy until it is
    // applied.
    DrawRegion({100, 100}, {120, 120});
    Runtime().AnswerNextBox(ui::vbNo);
    Control<QComboBox>("cboMotionSetting").setCurrentIndex(1);
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kApplyChanges)});
    EXPECT_TRUE(Dispatch().applied.empty());
    EXPECT_EQ(State().Cameras(1).DetectRegionCount, 2);
    EXPECT_FALSE(Window().RegionsChanged);
    // Back on camera 1: its stored regions again.
    Control<QComboBox>("cboMotionSetting").setCurrentIndex(0);
    // Two rows and not three: the loader copies the record afresh, and the dropped region is gone.
    EXPECT_EQ(Rows().size(), 2u);
}

// Regions are kept in the coordinates of the 320 x 240 picture and scaled by the reported height /
// 240 on their way to the control.
TEST_F(MotionSettingPageTest, DrawnRegionsReachEachFamilysControlScaledToItsPicture) {
    struct Row {
        std::int32_t family;
        std::int32_t height;
        std::string block;
    };
    // The drag (10, 20) to (100, 90) draws 8 , 16 , 103 , 95.
    const Row rows[] = {
        {1, 480, "SetMotionBlock(0,16,32,206,190)"},  // 640 x 480: doubled
        {4, 120, "SetMotionBlock(0,4,8,52,48)"},      // 160 x 120: halved, halves to even
        {3, 0, "SetMotionBlock(0,16,32,206,190)"},    // viewer control without a picture
        {5, 240, "SetMotionBlock(0,8,16,103,95)"},    // 320 x 240: as drawn
    };
    StartWith(4, [&rows](int slot, CameraRecord& rec) {
        rec.Protocol = rows[slot - 1].family;
        rec.DetectMode = 1;
    });
    ASSERT_TRUE(Page().LoadMotionSettingPage());
    for (int slot = 1; slot <= 4; ++slot) {
        const Row& row = rows[slot - 1];
        SCOPED_TRACE(row.family);
        // All three controls of the slot report the height, so the test need not choose by family
        // here.
        CamOf(slot).SetResult(kCamImageHeight, Variant::I4(row.height));
        ZelOf(slot).SetResult(kZelImageHeight, Variant::I4(row.height));
        Im4Of(slot).SetResult(kIm4PictureHeight, Variant::I4(row.height));
        // With the flag down, the camera change below raises no question.
        Window().RegionsChanged = false;
        Control<QComboBox>("cboMotionSetting").setCurrentIndex(slot - 1);
        DrawRegion({10, 20}, {100, 90});
        // Drops the calls of the camera change, so that the search sees those of the apply.
        Forget();
        ASSERT_TRUE(App().Services().recording->ApplyMotionSetting());
        // Picks the control that serves the family: 3 and 5 have their own, while 1 and 4 share
        // the image control.
        const std::vector<std::string> calls = row.family == 3   ? ZelCalls(slot)
                                               : row.family == 5 ? Im4Calls(slot)
                                                                 : CamCalls(slot);
        EXPECT_NE(std::find(calls.begin(), calls.end(), row.block), calls.end())
            << testing::PrintToString(calls);
        // The record keeps the region as drawn. Storing the scaled values would scale them again
        // at the next apply.
        EXPECT_EQ(State().Cameras(slot).DetectRegions(1), (MotionRegion{8, 16, 103, 95}));
        EXPECT_EQ(State().Cameras(slot).DetectRegionCount, 1);
    }
}

}  // namespace
}  // namespace pv::viewer::test
