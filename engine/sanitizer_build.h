#pragma once

// Which sanitizer runtime this build links, for the few places whose code has
// to step aside for one. GCC says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__; clang answers __has_feature instead.
#if defined(__SANITIZE_ADDRESS__)
#define BRVL_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define BRVL_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRVL_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define BRVL_THREAD_SANITIZER 1
#endif
#endif
