// The viewer on the harness with the operator's hand on the main skin: the
// command subsystem's procedures, the skin's elements by name, the look an
// element shows (as the skin button table's column it came from), and the
// pointer moved, pressed and released over the elements.
#pragma once

#include <string>
#include <string_view>

#include "live_fixture.h"
#include "platform/ui/skin_element.h"
#include "ui_driver.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/skin_buttons.h"
#include "viewer/commands/skin_element_ids.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {

// Where the pointer rests when it is over no command element: the command
// bar's background.
inline constexpr QPoint kAwayFromElements{900, 760};

class OperateFixture : public LiveFixture {
protected:
    Commands& Cmds() { return dynamic_cast<Commands&>(*App().Services().commands); }
    ui::SkinForm& Skin() { return App().Form().sknMain(); }
    ui::SkinElement& Element(std::string_view name) {
        return Skin().RootElement().ElementByName(name);
    }
    MainWindowVariables& Window() { return App().Context().window; }
    CameraRecord& Camera(int slot) { return State().Cameras(slot); }

    // The image word of column `look` of element `id`'s row ("Image Zoom_P -"
    // gives "Zoom_P").
    std::string LookImage(int id, int look) {
        const std::string& text = State()
                                      .SkinButtonTable[static_cast<std::size_t>(id)]
                                      .StateTexts[static_cast<std::size_t>(look)];
        const std::size_t start = text.find(' ') + 1;
        return text.substr(start, text.find(' ', start) - start);
    }
    // The column whose image element `id` shows; -1 for none of the four.
    int LookShown(int id) {
        const std::string image =
            Element(kSkinElementNames[static_cast<std::size_t>(id)]).CurrentImage();
        for (int look = kLookNormal; look <= kLookDisabled; ++look) {
            if (LookImage(id, look) == image) {
                return look;
            }
        }
        return -1;
    }
    void Give(int id, int look) { ShowBtnBitmap(App().Context(), id, look); }

    QPoint Centre(std::string_view name) { return testkit::ui::CentreOf(Skin(), name); }
    void MoveTo(QPoint at) { testkit::ui::MovePointer(Skin(), at, &Runtime()); }
    void Press(QPoint at, int button = ui::kLeftButton) {
        testkit::ui::PressAt(Skin(), at, button, &Runtime());
    }
    void Release(QPoint at, int button = ui::kLeftButton) {
        testkit::ui::ReleaseAt(Skin(), at, button, &Runtime());
    }
    void Click(std::string_view name) { testkit::ui::ClickElement(Skin(), name, &Runtime()); }
};

}  // namespace pv::viewer::test
