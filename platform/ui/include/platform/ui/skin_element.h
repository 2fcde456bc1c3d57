// One element of a skin: a named rectangle in the skin's tree that shows a
// look (a fill colour and/or a named image), optionally a text, and has the
// level, flags and tool-tip texts the programs set. Elements belong to their
// SkinForm; loading another skin file destroys them.
#pragma once

#include <QFont>
#include <QRect>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/look_text.h"
#include "platform/ui/skin_file.h"

namespace pv::ui {

class SkinForm;

// A failed call on a skin: an element that is not there, a look text that
// does not parse or names no image of the skin, a level out of range.
class SkinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Qt font of a skin file's font.
QFont FontOf(const SkinFontDef& def);

// ElementFlags bit: the hint text is shown as the element's tool tip.
inline constexpr int kSkinFlagHint = 16;
// ElementLevel of an element that is hidden and takes no mouse input.
inline constexpr int kSkinLevelHidden = 255;

class SkinElement {
public:
    SkinElement(SkinForm& form, SkinElement* parent, const SkinElementDef& def);
    SkinElement(const SkinElement&) = delete;
    SkinElement& operator=(const SkinElement&) = delete;

    const std::string& Name() const { return name_; }
    // The containing element; null for the root.
    SkinElement* Parent() const { return parent_; }
    // The element of that name (compared exactly) below this one, at any
    // depth. ElementByName throws SkinError when there is none.
    SkinElement& ElementByName(std::string_view name) const;
    SkinElement* FindElement(std::string_view name) const;

    // Position relative to the parent (the root: 0, 0) and size, in pixels;
    // docked borders follow their parent's current size.
    int Left() const { return Geometry().x(); }
    int Top() const { return Geometry().y(); }
    int Width() const { return Geometry().width(); }
    int Height() const { return Geometry().height(); }
    // The rectangle in the form's coordinates.
    QRect AbsoluteRect() const;
    // What of it can be seen: inside every ancestor, not hidden.
    QRect VisibleRect() const;

    int ElementFlags() const { return flags_; }
    void SetElementFlags(int flags);
    int ElementLevel() const { return level_; }
    // 0 shows the element; 255 hides it and its children and makes them deaf
    // to the mouse. Values outside 0 to 255 throw SkinError.
    void SetElementLevel(int level);
    // True when neither it nor an ancestor is at level 255.
    bool IsShown() const;

    // Applies a look text (look_text.h); a blank text changes nothing. Throws
    // SkinError, leaving the look as it was, for a bad text or an unknown image.
    void ApplyLook(std::string_view look);
    const Look& CurrentLook() const { return look_; }
    // The image word of the look shown: "Image Power_N -" gives "Power_N";
    // empty when the look shows no image.
    std::string CurrentImage() const { return look_.image; }

    QFont Font() const;
    void SetFont(const QFont& font);
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    uint32_t TextColour() const { return textColour_; }
    TextAlign Align() const { return align_; }

    const std::string& HintText() const { return hint_; }
    void SetHintText(std::string_view text);
    // A look drawn over the element's own (empty: none); checked as ApplyLook.
    const std::string& ExtraText() const { return extra_; }
    void SetExtraText(std::string_view look);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string_view text);
    // What the pointer resting on the element shows: the tool tip text, else
    // the hint text while the hint flag is set.
    std::string ShownToolTip() const;

    const std::vector<SkinElement*>& Children() const { return children_; }
    bool IsBelow(const SkinElement& ancestor) const;

private:
    friend class SkinForm;
    QRect Geometry() const;
    Look CheckedLook(std::string_view text) const;

    SkinForm& form_;
    SkinElement* parent_;
    std::string name_;
    SkinRect rect_;
    Dock dock_ = Dock::None;
    int dockSize_ = 0;
    Look look_;
    std::string extra_;
    Look extraLook_;
    std::string text_;
    std::optional<QFont> font_;
    uint32_t textColour_ = 0;
    TextAlign align_ = TextAlign::Left;
    int level_ = 0;
    int flags_ = 0;
    std::string hint_;
    std::string toolTip_;
    std::vector<SkinElement*> children_;
};

}  // namespace pv::ui
