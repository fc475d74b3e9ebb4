// TORNAVEX_SANITIZED is defined in ASan and TSan builds, whose shadow memory
// makes resident-memory figures meaningless.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TORNAVEX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TORNAVEX_SANITIZED 1
#endif
#endif
