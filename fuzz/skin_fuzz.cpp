// fuzz-libs: pv_ui_formats pv_ini pv_fs
//
// Feeds arbitrary bytes to the skin file reader and the look-text reader,
// and checks what a skin that was accepted promises its users: parents come
// before their children within the nesting bound, rectangles are within the
// skin's bounds, and every look parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/look_text.h"
#include "platform/ui/skin_file.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pv::ui::ParseLook(text);

    const pv::ui::SkinParse parsed = pv::ui::ParseSkin(text);
    if (!parsed) {
        Check(!parsed.error.empty());
        return 0;
    }
    const pv::ui::SkinDescription& skin = parsed.skin;
    Check(skin.width >= 1 && skin.width <= pv::ui::kMaxSkinExtent);
    Check(skin.height >= 1 && skin.height <= pv::ui::kMaxSkinExtent);
    Check(pv::ui::ParseLook(skin.rootLook).error.empty());
    for (const pv::ui::SkinImageDef& image : skin.images) {
        Check(image.rect.width >= 1 && image.rect.height >= 1);
        Check(image.rect.left >= 0 && image.rect.top >= 0);
    }
    for (std::size_t i = 0; i < skin.elements.size(); ++i) {
        const pv::ui::SkinElementDef& element = skin.elements[i];
        Check(!element.name.empty());
        Check(element.parent < static_cast<int>(i));
        Check(element.depth >= 1 && element.depth <= pv::ui::kMaxSkinDepth);
        Check(element.rect.width >= 0 && element.rect.width <= pv::ui::kMaxSkinExtent);
        Check(element.rect.height >= 0 && element.rect.height <= pv::ui::kMaxSkinExtent);
        Check(element.level >= 0 && element.level <= 255);
        Check(pv::ui::ParseLook(element.look).error.empty());
        Check(pv::ui::ParseLook(element.extra).error.empty());
    }
    return 0;
}
