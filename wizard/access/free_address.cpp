/*
 * Works out which host numbers to try on the PC's network and finds the first that stays silent.
 * ChooseSweepNetwork picks an adapter, PlanSweep turns its address and mask into a prefix and an
 * inclusive range, and SweepForFreeAddress walks that range through callbacks supplied by the
 * caller. No state is kept between the calls.
 */
#include "wizard/access/free_address.h"

#include <array>
#include <charconv>
#include <string_view>

namespace pv::wizard {
namespace {

// The text after the third ".", or nothing when it has fewer.
std::optional<std::string> AfterThirdDot(const std::string& text) {
    std::size_t at = 0;
    for (int dot = 0; dot < 3; ++dot) {
        const std::size_t found = text.find('.', at);
        if (found == std::string::npos) {
            return std::nullopt;
        }
        at = found + 1;
    }
    // A text ending in its third dot gives an empty part here, as substr allows a start at the
    // very end.
    return text.substr(at);
}

std::optional<int> HostNumber(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters count as failure, so "7x" is refused as well as "256" and an empty text.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) {
        return std::nullopt;
    }
    return value;
}

bool IsUnusable(const std::string& address) {
    return address.empty() || address == "0.0.0.0" || address.starts_with("127.");
}

}  // namespace

std::optional<LocalNetwork> ChooseSweepNetwork(const std::vector<LocalNetwork>& adapters) {
    for (const LocalNetwork& adapter : adapters) {
        if (!IsUnusable(adapter.address)) {
            return adapter;
        }
    }
    return std::nullopt;
}

std::optional<SweepPlan> PlanSweep(const std::string& pcAddress, const std::string& pcMask) {
    const std::optional<std::string> hostPart = AfterThirdDot(pcAddress);
    // A fourth dot shows up in the host part: "1.2.3.4.5" leaves "4.5".
    if (!hostPart || hostPart->find('.') != std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int> host = HostNumber(*hostPart);
    if (!host) {
        return std::nullopt;
    }
    SweepPlan plan;
    plan.prefix = pcAddress.substr(0, pcAddress.size() - hostPart->size());
    plan.firstHost = 1;
    plan.lastHost = 254;
    struct Block {
        std::string_view maskPart;
        int size;
    };
    static constexpr std::array<Block, 6> kBlocks = {
        {{"128", 128}, {"192", 64}, {"224", 32}, {"240", 16}, {"248", 8}, {"252", 4}}};
    const std::string maskPart = AfterThirdDot(pcMask).value_or(std::string());
    for (const Block& block : kBlocks) {
        if (maskPart == block.maskPart) {
            // Integer division finds the start of the block. Host 77 with mask part 224 has size
            // 32: 77 / 32 * 32 = 64, so hosts 65 to 94 remain between network 64 and broadcast 95.
            const int base = *host / block.size * block.size;
            plan.firstHost = base + 1;
            plan.lastHost = base + block.size - 2;
        }
    }
    return plan;
}

SweepResult SweepForFreeAddress(const SweepPlan& plan,
                                const std::function<bool(const std::string&)>& answers,
                                const std::function<bool()>& keepGoing) {
    for (int host = plan.firstHost; host <= plan.lastHost; ++host) {
        if (!keepGoing()) {
            return {SweepEnd::Stopped, {}};
        }
        std::string candidate = plan.prefix + std::to_string(host);
        if (!answers(candidate)) {
            return {SweepEnd::Found, std::move(candidate)};
        }
    }
    return {SweepEnd::NoneFree, {}};
}

}  // namespace pv::wizard
