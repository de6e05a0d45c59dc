/*
 * Holds one object in a variant with three states: nothing, the object itself, or a shared pointer
 * to it. Access goes through get(), which hides the difference and throws when empty. Moves leave
 * the source empty. Copies work only from an empty or shared holder, so a solely owned object must
 * first pass through enable_shared_ownership().
 */
#pragma once
// A Vulkan object wrapper that is empty, solely owned, or shared.
#include <memory>
#include <utility>
#include <variant>
#include "avk/errors.hpp"

namespace avk {

inline constexpr const char* uninitialized_resource_message =
    "This owning_resource is uninitialized, i.e. std::monostate.";

template <typename T>
class owning_resource {
public:
    owning_resource() = default;
    owning_resource(T&& value) : mValue{std::move(value)} {}
    // A moved-from variant still holds its old alternative, so other is reset to make has_value()
    // false there.
    owning_resource(owning_resource&& other) noexcept : mValue{std::move(other.mValue)} { other.reset(); }
    // Assignment rebuilds the held alternative, so the wrapped type needs only to be move-constructible.
    owning_resource& operator=(owning_resource&& other) noexcept
    {
        // take() clears mValue first, so a self-move would destroy the object before it could be
        // read.
        if (this != &other) {
            take(std::move(other.mValue));
            other.reset();
        }
        return *this;
    }
    owning_resource& operator=(T&& value)
    {
        mValue.template emplace<std::monostate>();
        mValue.template emplace<T>(std::move(value));
        return *this;
    }

    // Copies are allowed only once ownership is shared.
    owning_resource(const owning_resource& other) : mValue{other.shared_copy()} {}
    owning_resource& operator=(const owning_resource& other)
    {
        // shared_copy() runs before take(), so when it throws for a solely owned source this
        // holder is unchanged.
        if (this != &other) take(other.shared_copy());
        return *this;
    }

    bool has_value() const { return !std::holds_alternative<std::monostate>(mValue); }
    explicit operator bool() const { return has_value(); }
    bool is_shared_ownership_enabled() const { return std::holds_alternative<std::shared_ptr<T>>(mValue); }

    // Moves a solely owned object into shared ownership, so that the handle can be copied.
    owning_resource& enable_shared_ownership()
    {
        // An already shared holder matches neither branch, so a repeated call changes nothing.
        // Otherwise the object moves to a new address, and references taken earlier from get()
        // become invalid.
        if (std::holds_alternative<T>(mValue)) {
            auto shared = std::make_shared<T>(std::move(std::get<T>(mValue)));
            mValue.template emplace<std::monostate>();
            mValue.template emplace<std::shared_ptr<T>>(std::move(shared));
        } else if (!has_value()) {
            throw logic_error(uninitialized_resource_message);
        }
        return *this;
    }

    void reset() { mValue.template emplace<std::monostate>(); }

    T& get()
    {
        if (auto* p = std::get_if<T>(&mValue)) return *p;
        if (auto* s = std::get_if<std::shared_ptr<T>>(&mValue)) return **s;
        throw logic_error(uninitialized_resource_message);
    }
    const T& get() const { return const_cast<owning_resource*>(this)->get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }

private:
    void take(std::variant<std::monostate, T, std::shared_ptr<T>>&& v)
    {
        mValue.template emplace<std::monostate>();
        if (auto* p = std::get_if<T>(&v)) mValue.template emplace<T>(std::move(*p));
        else if (auto* s = std::get_if<std::shared_ptr<T>>(&v))
            mValue.template emplace<std::shared_ptr<T>>(std::move(*s));
    }

    std::variant<std::monostate, T, std::shared_ptr<T>> shared_copy() const
    {
        // An empty source gives an empty copy rather than an error.
        if (std::holds_alternative<std::monostate>(mValue)) return std::monostate{};
        // Copies the pointer, not the T: both holders then refer to one object, which lives until
        // the last of them lets go.
        if (auto* s = std::get_if<std::shared_ptr<T>>(&mValue)) return *s;
        throw logic_error("A solely owned owning_resource can not be copied; call enable_shared_ownership() first.");
    }

    std::variant<std::monostate, T, std::shared_ptr<T>> mValue;
};

}  // namespace avk
