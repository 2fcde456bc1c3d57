// The dialog that picks a recording folder and its enable mark: a drive (a
// mounted file system), a folder tree, the chosen folder's path, the enable
// box and a button that makes a new folder inside the chosen one. The
// caller reads m_bCancel, the folder and chkEnable after the modal show.
#pragma once

#include <QDialog>

#include <filesystem>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/global_state.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace pv::viewer {

class frmSelectDir : public QDialog {
public:
    frmSelectDir(GlobalState& state, ui::Runtime& runtime, QWidget* owner);

    // The folder shown in Dir1.
    const std::filesystem::path& Folder() const { return folder_; }
    // Moves Dir1 to `folder`; a folder that cannot be read leaves it.
    bool SetFolder(const std::filesystem::path& folder);

    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QLabel* lblPath = nullptr;
    QCheckBox* chkEnable = nullptr;
    QPushButton* cmdNewFolder = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    bool m_bCancel = false;

protected:
    void reject() override;

private:
    void NewFolder();

    GlobalState& state_;
    ui::Runtime& runtime_;
    QFileSystemModel* folders_ = nullptr;
    std::filesystem::path folder_;
};

}  // namespace pv::viewer
