/*
 * Builds and runs the dialog in which a recording is picked from a folder tree and a list of AVI
 * files. The first show runs Activate, which opens the folder in m_sPath; after that a change in
 * the tree refills the list through ShowFilesOf. A click on a file writes its full path into
 * lblPath, and that label is the store from which cmdOK_Click takes the result. The caller must
 * set m_sPath before the first show, and read m_bCancel before using m_sPath afterwards.
 */
#include "viewer/recording/frm_play_menu.h"

#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pv/base/text.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/control_fonts.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmPlayMenu";

// Twips of the design, as pixels.
constexpr int Px(int twips) {
    // Fifteen twips make a pixel at 96 dots per inch, so the 7050 by 5010 dialog becomes 470 by
    // 334 pixels. Integer division drops any remainder.
    return twips / 15;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

frmPlayMenu::frmPlayMenu(GlobalState& state, ui::Runtime& runtime, QWidget* owner)
    : QDialog(owner), state_(state), runtime_(runtime) {
    setObjectName("frmPlayMenu");
    setWindowTitle("Please Select File");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(7050), Px(5010));
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }

    // The folders of the whole file system, one tree.
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath("/");
    Dir1 = new QTreeView(this);
    Dir1->setObjectName("Dir1");
    Dir1->setModel(folders_);
    // Column 0 holds the folder name; the model's further columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column) {
        Dir1->hideColumn(column);
    }
    Dir1->setHeaderHidden(true);
    Dir1->setGeometry(Px(210), Px(105), Px(2925), Px(3405));
    File1 = new QListWidget(this);
    File1->setObjectName("File1");
    File1->setGeometry(Px(3225), Px(105), Px(3705), Px(3405));
    lblPath = new QLabel(this);
    lblPath->setObjectName("lblPath");
    lblPath->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPath->setGeometry(Px(180), Px(3615), Px(6750), Px(375));
    for (const int top : {4275, 4290}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(0, Px(top), width(), 2);
    }
    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(3945), Px(4530), Px(1455), Px(375));
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(5445), Px(4530), Px(1455), Px(375));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The selection model belongs to the model set on the tree, so this connection must come after
    // setModel.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FolderChanged(); });
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { FileClicked(*item); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The path is written to lblPath first, because cmdOK_Click reads its result from there.
        FileClicked(*item);
        cmdOK_Click();
    });

    m_bCancel = false;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Dir1, File1, lblPath, cmdOK, cmdCancel}) {
        ApplyFontAndScale(*control, 0, true, false, true, state_, nullptr);
    }
    LoadTexts();
}

void frmPlayMenu::LoadTexts() {
    LanguageFile file;
    // Without a language file the texts set in the constructor stay.
    if (!file.Load(state_.LanguageFolder)) {
        return;
    }
    setWindowTitle(Q(file.Text(kSection, "Caption")));
    cmdOK->setText(Q(file.Text(kSection, "cmdOK")));
    cmdCancel->setText(Q(file.Text(kSection, "cmdCancel")));
}

void frmPlayMenu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes each time the dialog is shown, but the start folder is applied just once;
    // later shows keep the folder and path last displayed.
    if (!activated_) {
        activated_ = true;
        Activate();
    }
}

void frmPlayMenu::Activate() {
    // A start folder that is not there ends it: the lists stay as they are.
    std::error_code ec;
    if (m_sPath.empty() || !std::filesystem::is_directory(m_sPath, ec)) {
        return;
    }
    const QModelIndex folder = folders_->index(QDir::cleanPath(Q(m_sPath)));
    if (!folder.isValid()) {
        return;
    }
    // Changing the current index already fills the list through FolderChanged. The direct
    // ShowFilesOf call below covers the case where the index did not change, and tells whether the
    // folder can be listed before its path goes into lblPath.
    Dir1->setCurrentIndex(folder);
    Dir1->expand(folder);
    Dir1->scrollTo(folder);
    if (!ShowFilesOf(m_sPath)) {
        return;
    }
    lblPath->setText(Q(m_sPath));
}

void frmPlayMenu::FolderChanged() {
    const QModelIndex current = Dir1->currentIndex();
    if (current.isValid()) {
        ShowFilesOf(folders_->filePath(current).toStdString());
    }
}

// Names are gathered first and the list is replaced only after the whole folder was read, so a
// failure leaves File1 and folderShown_ matching each other. FileClicked relies on that pairing to
// build a path.
bool frmPlayMenu::ShowFilesOf(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && base::EndsWithIgnoreCase(name, ".avi")) {
            names.push_back(name);
        }
    }
    if (ec) {
        return false;
    }
    // Directory iteration has no set order. This sort compares bytes, so "B.avi" comes before
    // "a.avi".
    std::sort(names.begin(), names.end());
    File1->clear();
    for (const std::string& name : names) {
        File1->addItem(Q(name));
    }
    folderShown_ = folder;
    return true;
}

void frmPlayMenu::FileClicked(const QListWidgetItem& item) {
    std::string path = folderShown_;
    const std::string_view trimmed = base::TrimBlanks(path);
    // The root folder already ends in a slash: "/" gives "/a.avi", while "/video" gives
    // "/video/a.avi".
    if (trimmed.empty() || trimmed.back() != '/') {
        path += '/';
    }
    // The leading blank is for display; cmdOK_Click trims it off again.
    lblPath->setText(Q(" " + path + item.text().toStdString()));
}

void frmPlayMenu::cmdOK_Click() {
    m_bCancel = false;
    accept();
    runtime_.DoEvents();
    // With no file clicked, the label still holds the start folder or is empty, and that is what
    // the caller receives.
    m_sPath = std::string(base::TrimBlanks(lblPath->text().toStdString()));
}

void frmPlayMenu::cmdCancel_Click() {
    m_bCancel = true;
    reject();
    runtime_.DoEvents();
}

// Both accept and reject end here, so the cancel flag is set for every way of closing that is not
// an acceptance.
void frmPlayMenu::done(int result) {
    // The close box and Esc act as Cancel.
    if (result != QDialog::Accepted) {
        m_bCancel = true;
    }
    QDialog::done(result);
}

}  // namespace pv::viewer
