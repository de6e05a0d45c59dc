#pragma once
// Source of descriptor sets, keyed by their layouts and bindings. Made by the framework context.
#include <string>

namespace avk {

class descriptor_cache {
public:
    explicit descriptor_cache(std::string name = "descriptor cache") : mName{std::move(name)} {}
    descriptor_cache(descriptor_cache&&) noexcept = default;
    descriptor_cache& operator=(descriptor_cache&&) noexcept = default;
    const std::string& name() const { return mName; }

private:
    std::string mName;
};

}  // namespace avk
