/*
 * Keeps one element of the skin tree: its place, level, looks, font and texts. Positions are
 * worked out on demand from the parent chain, so a resized form or a changed ancestor needs no
 * update pass. Setters for what is painted tell the form through ElementChanged. Searches by name
 * go to the form's index and are then narrowed to this element's descendants.
 */
#include "platform/ui/skin_element.h"

#include "platform/ui/skin_form.h"

namespace pv::ui {

QFont FontOf(const SkinFontDef& def) {
    QFont font(QString::fromStdString(def.family));
    font.setPointSizeF(def.pointSize);
    font.setBold(def.bold);
    font.setItalic(def.italic);
    return font;
}

// Adds itself to the parent's child list as a plain pointer; the form's model owns the elements.
// Looks are parsed here without the image check that CheckedLook makes.
SkinElement::SkinElement(SkinForm& form, SkinElement* parent, const SkinElementDef& def)
    : form_(form),
      parent_(parent),
      name_(def.name),
      rect_(def.rect),
      dock_(def.dock),
      dockSize_(def.dockSize),
      look_(ParseLook(def.look).look),
      extra_(def.extra),
      extraLook_(ParseLook(def.extra).look),
      text_(def.text),
      textColour_(def.textColour),
      align_(def.align),
      level_(def.level),
      flags_(def.flags),
      hint_(def.hint),
      toolTip_(def.toolTip) {
    if (def.font) {
        font_ = FontOf(*def.font);
    }
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
}

// Names are indexed for the whole form, so a match elsewhere in the tree, or this element itself,
// counts as not found.
SkinElement* SkinElement::FindElement(std::string_view name) const {
    SkinElement* found = form_.FindByName(name);
    return found != nullptr && found != this && found->IsBelow(*this) ? found : nullptr;
}

SkinElement& SkinElement::ElementByName(std::string_view name) const {
    SkinElement* found = FindElement(name);
    if (found == nullptr) {
        throw SkinError("the skin has no element \"" + std::string(name) + "\" below \"" + name_ +
                        "\"");
    }
    return *found;
}

bool SkinElement::IsBelow(const SkinElement& ancestor) const {
    for (const SkinElement* p = parent_; p != nullptr; p = p->parent_) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

// Gives the rectangle in the parent's coordinates; the root covers the whole widget. Each docked
// element is placed against the parent's full area, not what other docked ones leave. With a
// parent 100 high, a Bottom size of 30 gives top 70 and height 30, and a size of 150 is cut to top
// 0 and height 100.
QRect SkinElement::Geometry() const {
    if (parent_ == nullptr) {
        return QRect(0, 0, form_.width(), form_.height());
    }
    const int w = parent_->Width();
    const int h = parent_->Height();
    const int size = dockSize_;
    switch (dock_) {
        case Dock::None:
            return QRect(rect_.left, rect_.top, rect_.width, rect_.height);
        case Dock::Top:
            return QRect(0, 0, w, std::min(size, h));
        case Dock::Bottom:
            return QRect(0, std::max(h - size, 0), w, std::min(size, h));
        case Dock::Left:
            return QRect(0, 0, std::min(size, w), h);
        case Dock::Right:
            return QRect(std::max(w - size, 0), 0, std::min(size, w), h);
        case Dock::Fill:
            return QRect(0, 0, w, h);
    }
    return {};
}

// Adds up the offsets to the root: a child at (10, 5) in a parent at (20, 30) lies at (30, 35) in
// the form.
QRect SkinElement::AbsoluteRect() const {
    QRect rect = Geometry();
    if (parent_ != nullptr) {
        rect.translate(parent_->AbsoluteRect().topLeft());
    }
    return rect;
}

// The part no ancestor cuts off. It is empty for a hidden element, so painting and hit testing
// both skip it.
QRect SkinElement::VisibleRect() const {
    if (!IsShown()) {
        return {};
    }
    QRect rect = AbsoluteRect();
    for (const SkinElement* p = parent_; p != nullptr; p = p->parent_) {
        rect &= p->AbsoluteRect();
    }
    return rect;
}

// A hidden ancestor hides everything below it; other levels count as shown.
bool SkinElement::IsShown() const {
    for (const SkinElement* e = this; e != nullptr; e = e->parent_) {
        if (e->level_ == kSkinLevelHidden) {
            return false;
        }
    }
    return true;
}

void SkinElement::SetElementFlags(int flags) {
    flags_ = flags;
}

void SkinElement::SetElementLevel(int level) {
    if (level < 0 || level > kSkinLevelHidden) {
        throw SkinError("ElementLevel " + std::to_string(level) + " of \"" + name_ +
                        "\" is not 0 to 255");
    }
    if (level != level_) {
        level_ = level;
        form_.ElementChanged();
    }
}

// Parses a look and checks its image against the loaded skin. It throws before a caller has
// changed any member, so a bad look leaves the element as it was.
Look SkinElement::CheckedLook(std::string_view text) const {
    LookParse parsed = ParseLook(text);
    if (!parsed) {
        throw SkinError("element \"" + name_ + "\": " + parsed.error);
    }
    if (!parsed.look.image.empty() && !form_.HasImage(parsed.look.image)) {
        throw SkinError("element \"" + name_ + "\": no image \"" + parsed.look.image +
                        "\" in the skin");
    }
    return parsed.look;
}

void SkinElement::ApplyLook(std::string_view look) {
    // A blank look keeps the current one, whereas in SetExtraText it clears the extra look.
    if (IsBlankLook(look)) {
        return;
    }
    Look checked = CheckedLook(look);
    if (checked != look_) {
        look_ = std::move(checked);
        form_.ElementChanged();
    }
}

QFont SkinElement::Font() const {
    // Resolved on each call, so an element without its own font follows the form's font.
    return font_ ? *font_ : form_.TextFont();
}

void SkinElement::SetFont(const QFont& font) {
    font_ = font;
    form_.ElementChanged();
}

void SkinElement::SetText(std::string_view text) {
    if (text != text_) {
        text_ = std::string(text);
        form_.ElementChanged();
    }
}

void SkinElement::SetHintText(std::string_view text) {
    hint_ = std::string(text);
}

void SkinElement::SetExtraText(std::string_view look) {
    // The check comes before both assignments, so extra_ and extraLook_ stay in step if it throws.
    Look checked = IsBlankLook(look) ? Look{} : CheckedLook(look);
    extra_ = std::string(look);
    extraLook_ = std::move(checked);
    form_.ElementChanged();
}

void SkinElement::SetToolTipText(std::string_view text) {
    toolTip_ = std::string(text);
}

std::string SkinElement::ShownToolTip() const {
    if (!toolTip_.empty()) {
        return toolTip_;
    }
    // The hint stands in for a missing tooltip only when the flag asks for it.
    return (flags_ & kSkinFlagHint) != 0 ? hint_ : std::string();
}

}  // namespace pv::ui
