/*
 * Stores a callable behind a heap-allocated, type-erased holder. The constructor picks the holder
 * for the callable's decayed type, and a call goes through the virtual function of the base to the
 * stored object. Moving passes on the pointer and leaves the source empty.
 */
#pragma once
// A move-only callable wrapper (holds callables that cannot be copied).
#include <memory>
#include <type_traits>
#include <utility>

namespace avk {

template <typename Signature>
class unique_function;

template <typename R, typename... Args>
class unique_function<R(Args...)> {
public:
    unique_function() = default;
    // Excluding unique_function itself keeps this template from taking over moves and copies and
    // wrapping a wrapper in another.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, unique_function>>>
    unique_function(F&& f) : mCallable{std::make_unique<holder<std::decay_t<F>>>(std::forward<F>(f))}
    {
    }
    unique_function(unique_function&&) noexcept = default;
    unique_function& operator=(unique_function&&) noexcept = default;
    unique_function(const unique_function&) = delete;
    unique_function& operator=(const unique_function&) = delete;

    explicit operator bool() const { return static_cast<bool>(mCallable); }
    // Needs a stored callable: test an object that may be empty or moved-from with operator bool
    // first.
    R operator()(Args... args) { return mCallable->call(std::forward<Args>(args)...); }

private:
    struct base {
        virtual ~base() = default;
        virtual R call(Args... args) = 0;
    };
    template <typename F>
    struct holder : base {
        explicit holder(F f) : fn{std::move(f)} {}
        R call(Args... args) override { return fn(std::forward<Args>(args)...); }
        F fn;
    };
    std::unique_ptr<base> mCallable;
};

}  // namespace avk
