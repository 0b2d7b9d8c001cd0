#pragma once

#include <exception>
#include <utility>

#include "engine/core/log.h"

namespace engine {

class Object;

// Runs a callback into game code at the engine boundary: an exception it throws is logged as an
// error with `context` (the component, usually) and goes no further, so the frame carries on.
// Returns false when it threw. Every dispatcher of callbacks goes through here.
template <class Fn>
bool SafeCall(const Object* context, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& error) {
        Log::Exception(error, context);
    } catch (...) {
        Log::Error("unknown exception", context);
    }
    return false;
}

}  // namespace engine
