// Linked into every program of the sanitizer build (GLIMMERHOLD_SANITIZE=ON). The sanitizers read
// these defaults at start-up; ASAN_OPTIONS and UBSAN_OPTIONS given in the environment add to them
// and win where they name the same option.

// 4 GiB of resident memory at most: the address-space cap the test programs set in the normal build
// cannot be used under ASan. A process past it ends with ASan's report.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=4096:detect_leaks=1"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// The Vulkan loader unloads the driver and the layers when the instance goes. What their globals
// still pointed to would then be reported as leaked, from an unknown module. In this build libraries
// stay loaded until the process ends: this dlclose, the program's own, takes the place of the C
// library's for every library of the process.
extern "C" int dlclose(void*) { return 0; }
