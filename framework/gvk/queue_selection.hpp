#pragma once
// Choice of a queue family for a queue request.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/queue.hpp"

namespace gvk {

// First family that has `required` and passes `canPresent`. With the versatile preference a family
// with graphics, compute and transfer together is preferred, then graphics with compute, graphics
// with transfer, graphics alone, any family. With the specialised preference a family with exactly
// the required flags is preferred.
std::optional<std::uint32_t> select_queue_family(const std::vector<vk::QueueFamilyProperties>& families,
                                                 vk::QueueFlags required, avk::queue_selection_preference preference,
                                                 const std::function<bool(std::uint32_t)>& canPresent);

}  // namespace gvk
