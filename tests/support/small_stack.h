#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <exception>
#include <functional>

namespace testing_support {

// Runs `body` on a thread with a 1 MiB stack, an eighth of the main thread's: a walk that gets
// through this, under the sanitizers too, has room to spare on any thread. The sanitizer build
// compiles test sources without optimisation, which makes the frames of the library code they
// instantiate (copying JSON, say) several times larger than the game's own: there the bound is
// four times as generous, still half the main thread's.
inline void OnSmallStack(const std::function<void()>& body) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__OPTIMIZE__)
#define QUILLFEN_UNOPTIMISED_SANITIZER 1
#endif
#endif
#if defined(QUILLFEN_UNOPTIMISED_SANITIZER)
    constexpr std::size_t kStack = 4 * 1024 * 1024;
#else
    constexpr std::size_t kStack = 1024 * 1024;
#endif
    struct Call {
        const std::function<void()>* body;
        std::exception_ptr error;
    } call{&body, nullptr};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStack), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        auto* c = static_cast<Call*>(argument);
        try {
            (*c->body)();
        } catch (...) {
            c->error = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    if (call.error) std::rethrow_exception(call.error);
}

}  // namespace testing_support
