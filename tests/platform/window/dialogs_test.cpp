// The modal dialogs a control shows: the message box with its text and
// title, and the folder browser's choice and cancel. A timer plays the
// person who answers.
#include "platform/window/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "app_environment.h"
#include "temp_folder.h"

namespace pv::window {
namespace {

::testing::Environment* const kApp =
    ::testing::AddGlobalTestEnvironment(new pv::testing::AppEnvironment);

// Runs `answer` on the modal dialog once it is shown.
void AnswerWhenShown(std::function<void(QWidget*)> answer) {
    // The timer lives on the heap because this function returns before the dialog opens; the
    // callback disposes of it.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping first keeps a later tick from answering twice, since the dialog runs its
            // own event loop. deleteLater is used because this lambda belongs to the timer's
            // connection and is still running.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(10);
}

TEST(Dialogs, MessageBoxShowsItsTextAndTitleUntilClosed) {
    QString text;
    QString title;
    // The captured references stay valid since ShowMessageBox blocks until the box is closed; the
    // answer runs within that call.
    AnswerWhenShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        box->accept();
    });
    ShowMessageBox(0, "!!! ERROR : unknown timer !!!", "Dravix");
    EXPECT_EQ(text.toStdString(), "!!! ERROR : unknown timer !!!");
    EXPECT_EQ(title.toStdString(), "Dravix");
}

TEST(Dialogs, FolderBrowserGivesTheChosenFolderOrNothing) {
    const pv::test::TempFolder folder;
    const std::filesystem::path chosen = folder / "recordings";
    std::filesystem::create_directory(chosen);
    AnswerWhenShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Please Choose a Directory");
        dialog->selectFile(QString::fromStdString(chosen.string()));
        // QFileDialog declares accept as protected, so it is called through the public slot of
        // QDialog and still reaches the override.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(ChooseFolder(0, "Please Choose a Directory"), chosen.string());

    // A cancelled dialog gives nullopt, which a caller can tell from a chosen path.
    AnswerWhenShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ChooseFolder(0, "Please Choose a Directory"), std::nullopt);
}

}  // namespace
}  // namespace pv::window
