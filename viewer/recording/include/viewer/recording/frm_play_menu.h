// The playback dialog "Please Select File": a tree of folders and the AVI
// files of the folder chosen in it, the path chosen so far, OK and Cancel.
// It starts in the folder given in m_sPath; OK (or a double click on a file)
// gives the chosen path back in m_sPath, Cancel and the close box set
// m_bCancel. A start folder that does not exist leaves the lists as they are
// and the path empty.
#pragma once

#include <QDialog>

#include <string>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/global_state.h"

class QFileSystemModel;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;

namespace pv::viewer {

class frmPlayMenu : public QDialog {
public:
    frmPlayMenu(GlobalState& state, ui::Runtime& runtime, QWidget* owner);

    std::string m_sPath;
    bool m_bCancel = false;

    QTreeView* Dir1;
    QListWidget* File1;
    QLabel* lblPath;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The folder shown in the file list.
    std::string FolderShown() const { return folderShown_; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void LoadTexts();
    void Activate();
    // False when the folder cannot be listed.
    bool ShowFilesOf(const std::string& folder);
    void FolderChanged();
    void FileClicked(const QListWidgetItem& item);

    GlobalState& state_;
    ui::Runtime& runtime_;
    QFileSystemModel* folders_;
    std::string folderShown_;
    bool activated_ = false;
};

}  // namespace pv::viewer
