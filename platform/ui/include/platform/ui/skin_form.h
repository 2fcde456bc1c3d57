// The skin component: a widget drawn entirely from a skin file (skin_file.h)
// whose elements the program finds by name, gives looks, texts, levels and
// tool tips, and whose mouse events it receives per element:
//
//   ElementOver / ElementLeave  the pointer enters or leaves an element (the
//                               last shown element in file order under it);
//   ElementDown / ElementUp     a button pressed on an element; the release is
//                               raised with the element that took the press,
//                               wherever the pointer is then;
//   Click                       a left press and release on the same element.
//
// Events are raised on the UI thread; an exception escaping a handler is
// caught and logged. The component never acts on a click itself.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/skin_element.h"

namespace pv::ui {

// Mouse button values of the events.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

struct SkinMouse {
    int button = 0;  // the button of a press or release; the buttons held for a move
    int shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    int x = 0;       // in the form's coordinates
    int y = 0;
};

struct SkinLoad {
    std::string error;  // empty when the skin was loaded
    std::vector<std::string> warnings;
    explicit operator bool() const { return error.empty(); }
};

class SkinForm : public QWidget {
public:
    using ElementHandler = std::function<void(SkinElement&, const SkinMouse&)>;
    using ClickHandler = std::function<void(SkinElement&)>;

    explicit SkinForm(QWidget* parent = nullptr);
    ~SkinForm() override;

    // Loads a skin file; its sheets are read relative to its folder. On
    // failure the skin shown before stays. Elements of the previous skin are
    // destroyed by a successful load.
    SkinLoad LoadSkin(const std::filesystem::path& file);
    const std::filesystem::path& SkinFile() const { return file_; }
    bool HasSkin() const;
    // The design size of the loaded skin (0 x 0 without one).
    QSize DesignSize() const;

    // The root element: the whole form. Throws SkinError without a skin.
    SkinElement& RootElement() const;
    // The last shown element in file order whose visible part holds the
    // point; null when none does.
    SkinElement* ElementAt(QPoint point) const;
    // A named image of the skin (null image when there is none).
    QImage Image(std::string_view name) const;
    // The default font of text elements.
    QFont TextFont() const;

    void SetOnElementOver(ElementHandler handler) { onOver_ = std::move(handler); }
    void SetOnElementLeave(ElementHandler handler) { onLeave_ = std::move(handler); }
    void SetOnElementDown(ElementHandler handler) { onDown_ = std::move(handler); }
    void SetOnElementUp(ElementHandler handler) { onUp_ = std::move(handler); }
    void SetOnClick(ClickHandler handler) { onClick_ = std::move(handler); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class SkinElement;
    struct Model;

    bool HasImage(const std::string& name) const;
    SkinElement* FindByName(std::string_view name) const;
    void ElementChanged();
    // Raises an event; false when the handler replaced the skin or the
    // form is being deleted (then the caller must stop).
    bool Raise(const ElementHandler& handler, const char* what, SkinElement& element,
               const SkinMouse& mouse);
    bool UpdateHover(QPoint point, int buttons, int shift);

    std::filesystem::path file_;
    std::unique_ptr<Model> model_;
    uint64_t generation_ = 0;  // counts loads, so event handling notices a new skin
    SkinElement* hover_ = nullptr;
    SkinElement* pressed_[3] = {nullptr, nullptr, nullptr};  // left, right, middle
    ElementHandler onOver_, onLeave_, onDown_, onUp_;
    ClickHandler onClick_;
};

}  // namespace pv::ui
