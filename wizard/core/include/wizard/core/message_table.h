// The wizard's 27 message texts, Msg(1) to Msg(27) of Config.ini's section
// "AllMessage"; all empty until the texts are loaded (and for good when the
// file is missing). A bad index reads as the empty text.
#pragma once

#include <array>
#include <string>

namespace pv::wizard {

class MessageTable {
public:
    static constexpr int kCount = 27;

    const std::string& Msg(int index) const;
    void Set(int index, std::string text);
    void Clear();

    // Two entries joined by CR LF, as the administrator page and the
    // password dialog show them.
    std::string Joined(int first, int second) const;

private:
    std::array<std::string, kCount> texts_;
};

}  // namespace pv::wizard
