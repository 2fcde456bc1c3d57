/*
 * Lets the user choose a storage folder by drive, in a folder tree or by making a new one. All
 * three ways go through SetFolder, which takes only existing folders and keeps the tree, the path
 * label and the drive list in step with folder_. After the dialog closes, m_bCancel tells whether
 * the choice counts.
 */
#include "viewer/settings/frm_select_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

#include <system_error>

#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/control_fonts.h"
#include "viewer/settings/frm_new_folder.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmSelectDir";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The mounted file system that holds `folder`: the longest root before it.
QString DriveOf(const QComboBox& drives, const std::filesystem::path& folder) {
    QString best;
    const QString path = Q(folder.string());
    for (int i = 0; i < drives.count(); ++i) {
        const QString root = drives.itemText(i);
        // The root "/" starts every absolute path, so the longest match has to win. With "/" and
        // "/media/disk" in the list, "/media/disk/rec" belongs to "/media/disk".
        if (path.startsWith(root) && root.size() > best.size()) {
            best = root;
        }
    }
    return best;
}

}  // namespace

frmSelectDir::frmSelectDir(GlobalState& state, ui::Runtime& runtime, QWidget* owner)
    : QDialog(owner), state_(state), runtime_(runtime) {
    setObjectName("frmSelectDir");
    setWindowTitle("Storage");
    setFixedSize(360, 380);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    Drive1->setGeometry(10, 10, 340, 24);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            Drive1->addItem(volume.rootPath());
        }
    }
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model reads folders in the background from here on; the tree is meant to show the whole
    // file system.
    folders_->setRootPath("/");
    Dir1 = new QTreeView(this);
    Dir1->setObjectName("Dir1");
    Dir1->setModel(folders_);
    // Column 0 holds the name; the model's other columns, such as size and date, are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column) {
        Dir1->hideColumn(column);
    }
    Dir1->setHeaderHidden(true);
    Dir1->setGeometry(10, 40, 340, 220);
    lblPath = new QLabel(this);
    lblPath->setObjectName("lblPath");
    lblPath->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPath->setGeometry(10, 266, 340, 24);
    chkEnable = new QCheckBox("Enable Storage", this);
    chkEnable->setObjectName("chkEnable");
    chkEnable->setGeometry(10, 296, 340, 24);
    chkEnable->setChecked(true);
    cmdNewFolder = new QPushButton("New Folder", this);
    cmdNewFolder->setObjectName("cmdNewFolder");
    cmdNewFolder->setGeometry(10, 340, 110, 28);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(150, 340, 95, 28);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(255, 340, 95, 28);

    for (QWidget* control : std::initializer_list<QWidget*>{Drive1, Dir1, lblPath, chkEnable,
                                                            cmdNewFolder, cmdOK, cmdCancel}) {
        ApplyFontAndScale(*control, 0, true, false, true, state_, nullptr);
    }
    LanguageFile file;
    if (file.Load(state_.LanguageFolder)) {
        setWindowTitle(Q(file.Text(kSection, "Caption")));
        chkEnable->setText(Q(file.Text(kSection, "chkEnable")));
        cmdNewFolder->setText(Q(file.Text(kSection, "cmdNewFolder")));
        cmdOK->setText(Q(file.Text(kSection, "cmdOK")));
        cmdCancel->setText(Q(file.Text(kSection, "cmdCancel")));
    }
    // If the current folder cannot be read, the path is empty and SetFolder refuses it. The
    // signals are connected only afterwards, so this first call sets off no handler.
    std::error_code ignored;
    SetFolder(std::filesystem::current_path(ignored));

    connect(Drive1, &QComboBox::currentTextChanged, this, [this](const QString& root) {
        // A drive that already holds the folder changes nothing, so the folder is not thrown back
        // to the drive's root. Choosing another drive moves to its root.
        if (DriveOf(*Drive1, folder_) != root) {
            SetFolder(root.toStdString());
        }
    });
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        SetFolder(folders_->filePath(index).toStdString());
    });
    connect(cmdNewFolder, &QPushButton::clicked, this, [this] { NewFolder(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_bCancel = false;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Returns false and leaves everything as it was when the path is empty, missing or no folder. The
// error_code form keeps an unreadable path from throwing.
bool frmSelectDir::SetFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return false;
    }
    folder_ = folder;
    const QModelIndex index = folders_->index(Q(folder.string()));
    // A folder that the model cannot find is still accepted; only the tree's selection stays
    // behind.
    if (index.isValid()) {
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
    }
    lblPath->setText(Q(folder_.string() + " "));
    const QString drive = DriveOf(*Drive1, folder_);
    if (!drive.isEmpty() && Drive1->currentText() != drive) {
        // Without the blocker, setCurrentText would emit currentTextChanged and run the drive
        // handler in the middle of this call.
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentText(drive);
    }
    return true;
}

// QDialog also comes here for Escape and the close box, so those count as a cancel just like the
// Cancel button.
void frmSelectDir::reject() {
    m_bCancel = true;
    QDialog::reject();
}

void frmSelectDir::NewFolder() {
    frmNewFolder ask(state_, this);
    runtime_.ShowModal(ask);
    // Only a name that stays inside the folder shown (the dialog offers OK
    // for nothing else) makes a folder.
    if (!NewFolderNameAllowed(ask.NewFolderPath)) {
        return;
    }
    const std::filesystem::path made = folder_ / ask.NewFolderPath;
    std::error_code error;
    // A folder that already exists is no error here, and SetFolder then simply selects it. If the
    // folder could not be made, SetFolder finds none and the former choice stays.
    std::filesystem::create_directory(made, error);
    SetFolder(made);
}

}  // namespace pv::viewer
