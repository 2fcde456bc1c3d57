/*
 * Loads a skin into a tree of elements, paints it and turns mouse events into calls of the
 * registered handlers. A load builds a complete Model and swaps it in at the end, so a failed load
 * keeps the old skin. hover_ and pressed_ point into the current model without owning anything. A
 * handler may load another skin or destroy the form, so generation_ counts loads and event code
 * checks it before touching an element again.
 */
#include "platform/ui/skin_form.h"

#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <map>
#include <unordered_map>

#include "platform/ui/entry_point.h"
#include "platform/ui/ui_file.h"

namespace pv::ui {

// Everything that one skin file brings, replaced as a whole. The root is held apart from elements,
// so FindByName and ElementAt do not return it. The pointers in byName refer to objects owned by
// elements.
struct SkinForm::Model {
    QSize design;
    std::optional<QFont> font;
    std::unordered_map<std::string, QImage> images;
    std::unique_ptr<SkinElement> root;
    std::vector<std::unique_ptr<SkinElement>> elements;  // file order
    std::unordered_map<std::string, SkinElement*> byName;
};

namespace {

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. The top byte is
// ignored.
QColor ColourOf(uint32_t vbColour) {
    return QColor(static_cast<int>(vbColour & 0xFF), static_cast<int>((vbColour >> 8) & 0xFF),
                  static_cast<int>((vbColour >> 16) & 0xFF));
}

int ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

int ButtonsOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

// The values add up as a mask, so Ctrl with Alt gives 6.
int ShiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// Index into pressed_, where each button remembers its own element; -1 for buttons that are not
// tracked.
int PressSlot(int button) {
    return button == kLeftButton     ? 0
           : button == kRightButton  ? 1
           : button == kMiddleButton ? 2
                                     : -1;
}

// The colour goes under the image, so it shows through transparent pixels. The image is scaled to
// the rectangle, and an unknown image is skipped.
void PaintLook(QPainter& painter, const Look& look, const QRect& rect, const SkinForm& form) {
    if (look.bgColor) {
        painter.fillRect(rect, ColourOf(*look.bgColor));
    }
    if (!look.image.empty()) {
        const QImage image = form.Image(look.image);
        if (!image.isNull()) {
            painter.drawImage(rect, image);
        }
    }
}

}  // namespace

SkinForm::SkinForm(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

SkinForm::~SkinForm() = default;

bool SkinForm::HasSkin() const {
    return model_ != nullptr;
}

QSize SkinForm::DesignSize() const {
    return model_ ? model_->design : QSize();
}

QSize SkinForm::sizeHint() const {
    return model_ ? model_->design : QWidget::sizeHint();
}

SkinLoad SkinForm::LoadSkin(const std::filesystem::path& file) {
    SkinLoad result;
    const UiFileText read = ReadUiFile(file, "skin file");
    if (!read) {
        result.error = read.error;
        return result;
    }
    SkinParse parsed = ParseSkin(read.text);
    if (!parsed) {
        result.error = file.string() + ": " + parsed.error;
        return result;
    }
    result.warnings = parsed.skin.warnings;

    auto model = std::make_unique<Model>();
    model->design = QSize(parsed.skin.width, parsed.skin.height);
    if (parsed.skin.font) {
        model->font = FontOf(*parsed.skin.font);
    }
    // Several images can be cut from one sheet, so each sheet is read and converted once per load.
    std::map<std::string, QImage> sheets;
    for (const SkinImageDef& def : parsed.skin.images) {
        auto sheet = sheets.find(def.sheet);
        if (sheet == sheets.end()) {
            // Sheet names are relative to the folder of the skin file.
            const std::filesystem::path path = file.parent_path() / def.sheet;
            QImage image(QString::fromStdString(path.string()));
            if (image.isNull()) {
                result.error = file.string() + ": [Images] " + def.name +
                               ": cannot read the sheet " + path.string();
                return result;
            }
            sheet = sheets.emplace(def.sheet, image.convertToFormat(QImage::Format_ARGB32)).first;
        }
        const QRect cut(def.rect.left, def.rect.top, def.rect.width, def.rect.height);
        // QImage::copy would fill the area outside the sheet with blank pixels instead of failing,
        // so the cut is checked first. A sheet 100 wide accepts left 90 with width 10, but not
        // width 11.
        if (!sheet->second.rect().contains(cut)) {
            result.error = file.string() + ": [Images] " + def.name + ": the rectangle lies " +
                           "outside the sheet " + def.sheet + " (" +
                           std::to_string(sheet->second.width()) + " x " +
                           std::to_string(sheet->second.height()) + ")";
            return result;
        }
        model->images.emplace(def.name, sheet->second.copy(cut));
    }

    // Build the tree; every reference the reader let through is valid.
    SkinElementDef rootDef;
    rootDef.look = parsed.skin.rootLook;
    // model_ is still the old skin here; the element constructor does not look anything up in the
    // form, so this does no harm.
    model->root = std::make_unique<SkinElement>(*this, nullptr, rootDef);
    for (const SkinElementDef& def : parsed.skin.elements) {
        // A negative parent means the root. Otherwise it is an index into the elements built so
        // far, so a parent must come before its children in the file.
        SkinElement* parent =
            def.parent < 0 ? model->root.get() : model->elements[def.parent].get();
        model->elements.push_back(std::make_unique<SkinElement>(*this, parent, def));
        // emplace keeps the first element if a name occurs twice.
        model->byName.emplace(def.name, model->elements.back().get());
    }

    // This frees the previous elements. The hover and press pointers must be cleared before the
    // next event, and the new generation tells handlers' callers still on the stack that their
    // elements are gone.
    model_ = std::move(model);
    file_ = file;
    ++generation_;
    hover_ = nullptr;
    for (SkinElement*& pressed : pressed_) {
        pressed = nullptr;
    }
    // The size hint comes from the skin, so the layout has to ask for it again.
    updateGeometry();
    update();
    return result;
}

SkinElement& SkinForm::RootElement() const {
    if (!model_) {
        throw SkinError("no skin file is loaded");
    }
    return *model_->root;
}

SkinElement* SkinForm::FindByName(std::string_view name) const {
    if (!model_) {
        return nullptr;
    }
    const auto found = model_->byName.find(std::string(name));
    return found == model_->byName.end() ? nullptr : found->second;
}

bool SkinForm::HasImage(const std::string& name) const {
    return model_ && model_->images.contains(name);
}

QImage SkinForm::Image(std::string_view name) const {
    if (!model_) {
        return {};
    }
    const auto found = model_->images.find(std::string(name));
    return found == model_->images.end() ? QImage() : found->second;
}

QFont SkinForm::TextFont() const {
    // Falls back to the widget's own font when there is no skin or the skin names none.
    return model_ && model_->font ? *model_->font : font();
}

void SkinForm::ElementChanged() {
    update();
}

// Searches in reverse painting order, so the topmost element wins and a child comes before its
// parent. A point over nothing but the root gives null.
SkinElement* SkinForm::ElementAt(QPoint point) const {
    if (!model_) {
        return nullptr;
    }
    for (auto it = model_->elements.rbegin(); it != model_->elements.rend(); ++it) {
        if ((*it)->VisibleRect().contains(point)) {
            return it->get();
        }
    }
    return nullptr;
}

void SkinForm::paintEvent(QPaintEvent* event) {
    if (!model_) {
        return;
    }
    QPainter painter(this);
    PaintLook(painter, model_->root->CurrentLook(), rect(), *this);
    // Only elements inside the region being painted: the rest would be
    // clipped away after their text was laid out.
    const QRegion& dirty = event->region();
    for (const auto& element : model_->elements) {
        const QRect visible = element->VisibleRect();
        if (visible.isEmpty() || !dirty.intersects(visible)) {
            continue;
        }
        painter.save();
        painter.setClipRect(visible);
        // Looks and text are laid out in the full rectangle and only clipped to the visible one,
        // so a partly covered element is cut off rather than squeezed.
        const QRect area = element->AbsoluteRect();
        PaintLook(painter, element->CurrentLook(), area, *this);
        // The extra look lies over the normal look and below the text.
        PaintLook(painter, element->extraLook_, area, *this);
        if (!element->Text().empty()) {
            painter.setFont(element->Font());
            painter.setPen(ColourOf(element->TextColour()));
            const int align = element->Align() == TextAlign::Center  ? Qt::AlignHCenter
                              : element->Align() == TextAlign::Right ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
            painter.drawText(area, align | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::fromStdString(element->Text()));
        }
        painter.restore();
    }
}

// Calls a handler and returns whether the form and its elements still exist. After false the
// caller must return at once without using members or element pointers. A handler that is not set
// counts as true.
bool SkinForm::Raise(const ElementHandler& handler, const char* what, SkinElement& element,
                     const SkinMouse& mouse) {
    if (!handler) {
        return true;
    }
    const uint64_t generation = generation_;
    QPointer<SkinForm> self(this);
    RunGuarded(what, [&] { handler(element, mouse); });
    // self is tested first because generation_ can be read only while the form is alive.
    return !self.isNull() && generation == generation_;
}

// Raises ElementLeave for the old element and then ElementOver for the new one. False has the same
// meaning as in Raise.
bool SkinForm::UpdateHover(QPoint point, int buttons, int shift) {
    SkinElement* now = ElementAt(point);
    if (now == hover_) {
        return true;
    }
    SkinElement* before = hover_;
    // Set before the handlers run, so an event nested in one of them compares with the new element
    // and does not raise the same change twice.
    hover_ = now;
    const SkinMouse mouse{buttons, shift, point.x(), point.y()};
    if (before != nullptr && before->IsShown() &&
        !Raise(onLeave_, "ElementLeave", *before, mouse)) {
        return false;
    }
    if (now != nullptr && !Raise(onOver_, "ElementOver", *now, mouse)) {
        return false;
    }
    return true;
}

void SkinForm::mouseMoveEvent(QMouseEvent* event) {
    UpdateHover(event->position().toPoint(), ButtonsOf(event->buttons()),
                ShiftOf(event->modifiers()));
}

void SkinForm::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int shift = ShiftOf(event->modifiers());
    if (!UpdateHover(at, ButtonsOf(event->buttons()), shift)) {
        return;
    }
    const int button = ButtonOf(event->button());
    const int slot = PressSlot(button);
    // Looked up again, since the hover handlers may have hidden or moved elements.
    SkinElement* element = ElementAt(at);
    if (slot < 0 || element == nullptr) {
        return;
    }
    // Stored before the handler runs: if that loads a skin, LoadSkin clears the slot and the
    // release finds nothing.
    pressed_[slot] = element;
    Raise(onDown_, "ElementDown", *element, {button, shift, at.x(), at.y()});
}

// The release goes to the element that took the press, even when the pointer has since left it. A
// press outside the elements or before a skin load leaves the slot empty.
void SkinForm::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int button = ButtonOf(event->button());
    const int slot = PressSlot(button);
    if (slot < 0 || pressed_[slot] == nullptr) {
        return;
    }
    SkinElement* element = pressed_[slot];
    pressed_[slot] = nullptr;
    if (!element->IsShown()) {
        return;
    }
    const SkinMouse mouse{button, ShiftOf(event->modifiers()), at.x(), at.y()};
    if (!Raise(onUp_, "ElementUp", *element, mouse)) {
        return;
    }
    // A click needs the left button and a release over the pressed element. The test follows
    // ElementUp, whose handler may have changed what lies under the pointer.
    if (button == kLeftButton && ElementAt(at) == element && onClick_) {
        const uint64_t generation = generation_;
        QPointer<SkinForm> self(this);
        RunGuarded("Click", [&] { onClick_(*element); });
        if (self.isNull() || generation != generation_) {
            return;
        }
    }
}

void SkinForm::leaveEvent(QEvent*) {
    SkinElement* before = hover_;
    hover_ = nullptr;
    if (before != nullptr && before->IsShown()) {
        Raise(onLeave_, "ElementLeave", *before, {});
    }
}

bool SkinForm::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const SkinElement* element = ElementAt(help->pos());
        const std::string tip = element != nullptr ? element->ShownToolTip() : std::string();
        if (tip.empty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // With the rectangle given, Qt hides the tip once the pointer leaves the visible part
            // of the element.
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this,
                               element->VisibleRect());
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace pv::ui
