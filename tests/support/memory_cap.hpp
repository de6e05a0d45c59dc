#pragma once
// A test program that feeds damaged input to a decoder or a driver caps its own memory, so that
// one gone wrong fails its test instead of taking the machine's memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TEST_UNDER_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options();
#endif

namespace testsupport {

// Caps the address space at `bytes`; true when a cap is in force. AddressSanitizer reserves
// terabytes of address space for its shadow memory and cannot start under such a cap: there its own
// limit on resident memory (hard_rss_limit_mb, which the sanitizer build compiles into every program,
// see sanitizer_options.cpp) stands in, and this says whether that limit is set.
inline bool cap_address_space([[maybe_unused]] std::uint64_t bytes)
{
#ifdef TEST_UNDER_ADDRESS_SANITIZER
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::strstr(__asan_default_options(), "hard_rss_limit_mb=") != nullptr ||
           (options != nullptr && std::strstr(options, "hard_rss_limit_mb=") != nullptr);
#else
    const rlimit cap{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return setrlimit(RLIMIT_AS, &cap) == 0;
#endif
}

}  // namespace testsupport
