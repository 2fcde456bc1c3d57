/*
 * Each word is first assembled as text, then one helper turns it into the fixed 64-byte array.
 */
#include "viewercontrol/protocol/command_words.h"

#include <algorithm>
#include <string>

namespace pv::viewercontrol {

namespace {

// The array starts zeroed, so short text is padded; anything past 64 characters is cut.
CommandWord WordOf(std::string_view text) {
    CommandWord word{};
    std::copy_n(text.begin(), std::min(text.size(), kCommandWordSize), word.begin());
    return word;
}

}  // namespace

CommandWord InitWord(bool login, std::string_view encodedCredential) {
    if (!login) {
        return WordOf("KORVAND_INIT");
    }
    // Cutting before counting keeps the number true: 60 characters become "KORVAND_INIT#48#", 16
    // characters, plus 48, filling the word exactly.
    const std::string_view carried =
        encodedCredential.substr(0, std::min(encodedCredential.size(), kMaxLoginCharacters));
    std::string text = "KORVAND_INIT#" + std::to_string(carried.size()) + "#";
    text.append(carried);
    return WordOf(text);
}

CommandWord StartWord(std::string_view clientCookie, bool audioOn, bool keepAlive) {
    // The longest text is 14 + 18 + 6 = 38 characters.
    std::string text = "KORVAND_START#";
    text.append(clientCookie.substr(0, std::min(clientCookie.size(), kMaxClientCookie)));
    text += audioOn ? "#1" : "#0";
    text += "#1";
    text += keepAlive ? "#1" : "#0";
    return WordOf(text);
}

CommandWord KeepAliveWord() {
    return WordOf("KORVAND_KEEP_ALIVE");
}

}  // namespace pv::viewercontrol
