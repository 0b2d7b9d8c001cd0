// Feeds arbitrary bytes to the replay of an analytics service's queue, as the queue file a run
// that ended early leaves for the next: every line is a call or is dropped with a warning, and
// the calls that come out are delivered. Nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/services/analytics_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::MemorySink sink;
    for (const engine::Json& call : engine::JsonLinesSink::ReadQueue(text, "fuzz.queue.jsonl")) {
        const auto name = call.find("call");
        if (!call.is_object() || name == call.end() || !name->is_string()) {
            std::fprintf(stderr, "a replayed call is not a call\n");
            std::abort();
        }
        sink.Deliver(call);
        (void)call.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    }
    return 0;
}
