/*
 * Picks a queue family by running a list of tries, from most to least preferred, over the
 * families. The last try in either list asks for nothing beyond the required flags, so a
 * preference alone never rules a family out.
 */
#include "gvk/queue_selection.hpp"

namespace gvk {

std::optional<std::uint32_t> select_queue_family(const std::vector<vk::QueueFamilyProperties>& families,
                                                 vk::QueueFlags required, avk::queue_selection_preference preference,
                                                 const std::function<bool(std::uint32_t)>& canPresent)
{
    using F = vk::QueueFlagBits;
    auto usable = [&](std::uint32_t i, vk::QueueFlags wanted, bool exact) {
        const auto& f = families[i];
        if (f.queueCount == 0) return false;
        vk::QueueFlags all = wanted | required;
        // Other bits, such as sparse binding, are masked off so that they do not spoil an exact
        // match.
        vk::QueueFlags relevant = f.queueFlags & (F::eGraphics | F::eCompute | F::eTransfer);
        if ((f.queueFlags & all) != all) return false;
        if (exact && relevant != (all & (F::eGraphics | F::eCompute | F::eTransfer))) return false;
        return canPresent(i);
    };
    std::vector<std::pair<vk::QueueFlags, bool>> tries;
    if (preference == avk::queue_selection_preference::versatile_queue) {
        tries = {{F::eGraphics | F::eCompute | F::eTransfer, false},
                 {F::eGraphics | F::eCompute, false},
                 {F::eGraphics | F::eTransfer, false},
                 {F::eGraphics, false},
                 {{}, false}};
    } else {
        tries = {{{}, true}, {{}, false}};
    }
    // The tries are the outer loop, so preference outranks family order. If transfer is required,
    // family 0 has all three flags and family 1 only transfer, the specialised preference takes 1.
    for (auto& [wanted, exact] : tries)
        for (std::uint32_t i = 0; i < families.size(); ++i)
            if (usable(i, wanted, exact)) return i;
    return std::nullopt;
}

}  // namespace gvk
