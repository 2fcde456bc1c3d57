// Playback on the harness: the "Play" command shows the playback dialog in
// the first storage folder, the operator picks an AVI file in it, and the
// file reaches the opener as its one argument (a test opener first on PATH
// that writes down its arguments); cancelled, nothing is opened; a missing
// file or a missing or failing opener is told in a box.
#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

#include <fstream>

#include "environment_guard.h"
#include "live_fixture.h"
#include "ui_driver.h"
#include "viewer/recording/frm_play_menu.h"

namespace pv::viewer::test {
namespace {

namespace stdfs = std::filesystem;

class PlaybackTest : public LiveFixture {
protected:
    void SetUp() override {
        const stdfs::path bin = folder.Path() / "bin";
        stdfs::create_directories(bin);
        opener_ = bin / "xdg-open";
        SetOpenerExit(0);
        env_.set("PATH", bin.string() + ":/usr/bin:/bin");
        StartQuiet(1, [](int, CameraRecord& rec) { rec.Enable = true; });
        recordings_ = folder.Path() / "Recordings" / "CAM1_Yard";
        stdfs::create_directories(recordings_);
        for (const char* name :
             {"20240517_120000.avi", "20240517_121000.AVI", "notes.txt", "20240517_121000.sub"}) {
            std::ofstream(recordings_ / name) << "x";
        }
        State().StorageCount = 2;
        State().StorageList(1) = {(folder.Path() / "Recordings").string(), false};
        State().StorageList(2) = {"/nowhere", true};
    }
    // The test opener writes its arguments, one a line, and exits with `code`.
    void SetOpenerExit(int code) {
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Opened().string()
                               << "'\nexit " << code << "\n";
        stdfs::permissions(opener_, stdfs::perms::owner_all);
    }
    stdfs::path Opened() const { return folder.Path() / "opened.txt"; }
    std::string OpenedText() const {
        std::ifstream in(Opened());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Clicks "Play" with the operator's part in the dialog.
    void Play(std::function<void(frmPlayMenu&)> operatorActions) {
        Runtime().OnNextModal([operatorActions = std::move(operatorActions)](QDialog& dialog) {
            operatorActions(dynamic_cast<frmPlayMenu&>(dialog));
        });
        ClickSkin("Play");
    }
    static std::vector<std::string> Listed(const frmPlayMenu& form) {
        std::vector<std::string> names;
        for (int i = 0; i < form.File1->count(); ++i) {
            names.push_back(form.File1->item(i)->text().toStdString());
        }
        return names;
    }
    // A click and a double click on row `row` of the file list.
    void ClickFile(frmPlayMenu& form, int row) {
        ASSERT_LT(row, form.File1->count());
        testkit::ui::ClickWidget(*form.File1->viewport(),
                                 form.File1->visualItemRect(form.File1->item(row)).center(),
                                 ui::kLeftButton, &Runtime());
    }
    void DoubleClickFile(frmPlayMenu& form, int row) {
        ASSERT_LT(row, form.File1->count());
        testkit::ui::DoubleClickWidget(*form.File1->viewport(),
                                       form.File1->visualItemRect(form.File1->item(row)).center(),
                                       &Runtime());
    }
    // Chooses `folder` in the folder tree as the operator does.
    static void ChooseFolder(frmPlayMenu& form, const stdfs::path& folder) {
        auto* model = form.Dir1->model();
        const auto* files = dynamic_cast<const QFileSystemModel*>(model);
        ASSERT_NE(files, nullptr);
        form.Dir1->setCurrentIndex(files->index(QString::fromStdString(folder.string())));
    }
    std::vector<std::string> BoxPrompts() {
        std::vector<std::string> prompts;
        for (const auto& box : Runtime().Boxes()) {
            prompts.push_back(box.prompt + "/" + std::to_string(box.style));
        }
        return prompts;
    }
    std::string General(int n) {
        return State().GeneralMessages.at(static_cast<std::size_t>(n - 1));
    }

    testkit::EnvironmentGuard env_;
    stdfs::path opener_;
    stdfs::path recordings_;
};

TEST_F(PlaybackTest, ChosenFileReachesTheOpenerAsItsOneArgument) {
    std::string shownPath;
    std::vector<std::string> listed;
    Play([&](frmPlayMenu& form) {
        // The dialog starts in the first storage folder, ticked or not.
        EXPECT_EQ(form.windowTitle().toStdString(), "Play Back a Recording");
        EXPECT_EQ(form.FolderShown(), State().StorageList(1).Path);
        EXPECT_EQ(form.lblPath->text().toStdString(), State().StorageList(1).Path);
        // The operator opens the camera's folder and clicks a recording.
        ChooseFolder(form, recordings_);
        listed = Listed(form);
        ClickFile(form, 1);
        shownPath = form.lblPath->text().toStdString();
        form.cmdOK->click();
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"20240517_120000.avi", "20240517_121000.AVI"}));
    const stdfs::path chosen = recordings_ / "20240517_121000.AVI";
    EXPECT_EQ(shownPath, " " + chosen.string());
    EXPECT_EQ(OpenedText(), chosen.string() + "\n");
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(PlaybackTest, DoubleClickOpensAtOnceAndTheDialogClosesFirst) {
    bool visibleWhenOpened = true;
    Play([&](frmPlayMenu& form) {
        ChooseFolder(form, recordings_);
        DoubleClickFile(form, 0);
        visibleWhenOpened = form.isVisible();
    });
    EXPECT_FALSE(visibleWhenOpened);
    EXPECT_EQ(OpenedText(), (recordings_ / "20240517_120000.avi").string() + "\n");
}

TEST_F(PlaybackTest, CancelAndTheCloseBoxOpenNothing) {
    Play([](frmPlayMenu& form) { form.cmdCancel->click(); });
    Play([&](frmPlayMenu& form) {
        ChooseFolder(form, recordings_);
        form.File1->setCurrentRow(0);
        form.close();
    });
    EXPECT_FALSE(stdfs::exists(Opened()));
    EXPECT_TRUE(Runtime().Boxes().empty());
    EXPECT_EQ(Runtime().ModalForms(), (std::vector<std::string>{"frmPlayMenu", "frmPlayMenu"}));
}

TEST_F(PlaybackTest, WhatCannotBeOpenedIsToldInABox) {
    // OK without a file: the start folder is no file.
    Play([](frmPlayMenu& form) { form.cmdOK->click(); });
    // A start folder that does not exist: the path stays empty.
    State().StorageList(1).Path = (folder.Path() / "gone").string();
    Play([](frmPlayMenu& form) {
        EXPECT_EQ(form.lblPath->text().toStdString(), "");
        form.cmdOK->click();
    });
    State().StorageList(1).Path = recordings_.string() + "/";
    const auto pickFirst = [this](frmPlayMenu& form) {
        // A folder that ends in a separator gets none added.
        ClickFile(form, 0);
        EXPECT_EQ(form.lblPath->text().toStdString().find("//"), std::string::npos);
        form.cmdOK->click();
    };
    // The opener knows no program for the file, then fails otherwise.
    SetOpenerExit(3);
    Play(pickFirst);
    SetOpenerExit(1);
    Play(pickFirst);
    // No opener at all.
    stdfs::remove(opener_);
    env_.set("PATH", (folder.Path() / "bin").string());
    Play(pickFirst);
    EXPECT_EQ(BoxPrompts(),
              (std::vector<std::string>{General(6) + "/0", General(6) + "/0", General(1) + "/16",
                                        General(2) + "/16", General(1) + "/16"}));
    for (const auto& box : Runtime().Boxes()) {
        EXPECT_EQ(box.title, State().AppTitle);
    }
}

TEST_F(PlaybackTest, WithoutStorageTheDialogStartsInTheDataFolder) {
    State().StorageCount = 0;
    std::string start;
    Play([&](frmPlayMenu& form) { start = form.FolderShown(); });
    EXPECT_EQ(start, State().DataFolder.string());
    // Only the live view plays.
    App().Context().window.UiState = kUiLocked;
    ClickSkin("Play");
    App().Context().window.UiState = kUiLive;
    EXPECT_EQ(Runtime().ModalForms().size(), 1u);
}

}  // namespace
}  // namespace pv::viewer::test
