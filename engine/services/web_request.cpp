/*
 * Runs HTTP GET requests on the engine's own thread through one libcurl multi handle shared by all
 * of them. Send passes a request to WebRequests::Start, which configures a transfer and lists it;
 * Run then moves all transfers along at the end of each frame, and libcurl's callbacks fill in the
 * body and status line. Finish records the outcome, which the awaiter from Send is polling for.
 * The module holds plain pointers to requests, so a request must be detached before it or its
 * transfer is destroyed.
 */
#include "engine/services/web_request.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/services/curl_library.h"

namespace engine {
namespace {

// libcurl, loaded when the first request module starts.
const CurlLibrary& Curl() {
    return CurlLibrary::Get();
}

}  // namespace

// What libcurl holds of a request while it is in flight.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;

    ~Transfer() {
        // The handle must already be out of the multi handle, which is why callers detach before
        // they drop a transfer.
        if (easy) Curl().curl_easy_cleanup(easy);
    }

    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& request = *static_cast<WebRequest*>(user);
        const std::size_t bytes = size * count;
        // Compares with the room left, clamped so the unsigned subtraction cannot wrap. With a
        // limit of 100 and 90 bytes held, a chunk of 16 exceeds the remaining 10 and is refused
        // whole.
        if (bytes > request.maxBodyBytes_ - std::min(request.maxBodyBytes_, request.body_.size())) {
            request.transfer_->tooLarge = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        request.body_.append(data, bytes);
        return bytes;
    }

    // Keeps the last status line: after redirects, the one of the answer that counts.
    static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& request = *static_cast<WebRequest*>(user);
        // libcurl passes one header line per call without a terminating null, so its length must
        // come from the arguments.
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.remove_suffix(1);
            request.statusLine_ = std::string(line);
        }
        return size * count;
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(EngineCore& engine, std::string url) {
    // Shared ownership is required, because Send calls weak_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(engine, std::move(url)));
}

WebRequest::WebRequest(EngineCore& engine, std::string url)
    : engine_(&engine), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // Dropping the last reference cancels a request in flight; otherwise libcurl would write into
    // a destroyed object.
    if (module_) module_->Abort(*this);
}

detail::WaitAwaiter WebRequest::Send() {
    // A second call starts nothing, but its awaiter still waits for the first transfer.
    if (sent_) {
        Log::Error("a web request is sent only once: " + url_);
    } else {
        sent_ = true;
        WebRequests::Of(*engine_).Start(*this);
    }
    // Holds the request weakly, so waiting does not keep it alive; if it is destroyed, the wait
    // ends instead of hanging.
    return WaitUntil([self = weak_from_this()] {
        const auto request = self.lock();
        return !request || request->IsDone();
    });
}

std::string WebRequest::Text() const {
    return ToValidUtf8(body_);
}

void WebRequest::Finish(Result result, std::string error) {
    // Frees the libcurl handle, so a listed request must have been detached by now. Clearing
    // module_ also keeps the destructor from aborting a finished request.
    transfer_.reset();
    module_ = nullptr;
    result_ = result;
    error_ = std::move(error);
    done_ = true;
}

WebRequests::WebRequests() {
    // A failure to load libcurl is kept as text instead of escaping, so the engine still runs and
    // each later request fails with that reason.
    try {
        multi_ = Curl().curl_multi_init();
        if (!multi_) startError_ = "libcurl could not make a transfer queue";
    } catch (const std::runtime_error& error) {
        startError_ = error.what();
        Log::Error("Web requests cannot be made: " + startError_);
    }
}

WebRequests::~WebRequests() {
    // Loops over a copy, because Detach erases from inFlight_. Requests may outlive the module, so
    // each is finished here and its waiter released.
    for (WebRequest* request : std::vector<WebRequest*>(inFlight_)) {
        Detach(*request);
        request->Finish(WebRequest::Result::ConnectionError, "the engine shut down");
    }
    if (multi_) Curl().curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebRequests& WebRequests::Of(EngineCore& engine) {
    if (auto* requests = engine.FindModule<WebRequests>()) return *requests;
    return engine.AddModule<WebRequests>();
}

void WebRequests::Start(WebRequest& request) {
    if (!multi_) {
        request.Finish(WebRequest::Result::ConnectionError,
                       "the web client could not start: " + startError_);
        return;
    }
    // Held locally until everything succeeds; on an early return its destructor cleans up the
    // handle.
    auto transfer = std::make_unique<WebRequest::Transfer>();
    CURL* easy = transfer->easy = Curl().curl_easy_init();
    if (!easy) {
        request.Finish(WebRequest::Result::ConnectionError, "the web client could not start");
        return;
    }
    Curl().curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str());
    Curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Content names the address: it may fetch from the web, never read a file or talk to
    // another kind of server, not even by way of a redirect.
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Seconds to milliseconds: 30 becomes 30000. libcurl takes 0 as no time limit.
    Curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout_) * 1000L);
    // Keeps libcurl from using signals for timeouts, which would affect the whole process.
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The buffer lies inside the heap-allocated transfer, so its address survives the move into
    // the request below.
    Curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::Transfer::WriteBody);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    Curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::Transfer::ReadHeader);
    Curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    // Lets Run get from a finished libcurl handle back to its request.
    Curl().curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    if (Curl().curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        request.Finish(WebRequest::Result::ConnectionError, "the web client could not start");
        return;
    }
    // Set only once the handle is queued. The callbacks run later, inside curl_multi_perform, so
    // they find transfer_ in place.
    request.transfer_ = std::move(transfer);
    request.module_ = this;
    inFlight_.push_back(&request);
}

void WebRequests::Detach(WebRequest& request) {
    if (request.transfer_ && request.transfer_->easy)
        Curl().curl_multi_remove_handle(static_cast<CURLM*>(multi_), request.transfer_->easy);
    std::erase(inFlight_, &request);
}

void WebRequests::Abort(WebRequest& request) {
    // Detaching comes first, since the handle must leave the queue before it is freed. The request
    // is not marked done, as this serves its destructor.
    Detach(request);
    request.transfer_.reset();
    request.module_ = nullptr;
}

std::vector<PhaseSlot> WebRequests::Phases() const {
    return {{FramePhase::EndOfFrame, 0}};
}

void WebRequests::Run(FramePhase, EngineCore&) {
    if (inFlight_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    // Does the work that is possible now and returns without waiting for the network; the body and
    // header callbacks run inside this call.
    Curl().curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = Curl().curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        Curl().curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* request = reinterpret_cast<WebRequest*>(owner);
        if (!request) continue;
        // Copied out at once, because the message is no longer valid after its handle is removed
        // from the queue.
        const CURLcode code = message->data.result;
        long status = 0;
        Curl().curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        request->responseCode_ = status;
        const WebRequest::Transfer& transfer = *request->transfer_;
        WebRequest::Result result = WebRequest::Result::Success;
        std::string error;
        // Tested before the libcurl code, which would describe a refused chunk only as a write
        // error.
        if (transfer.tooLarge) {
            result = WebRequest::Result::ConnectionError;
            error = fmt::format("the answer is larger than {} bytes", request->maxBodyBytes_);
        } else if (code != CURLE_OK) {
            result = WebRequest::Result::ConnectionError;
            error = Curl().curl_easy_strerror(code);
            if (transfer.errorBuffer[0] != '\0') error += std::string(": ") + transfer.errorBuffer;
        } else if (status >= 400) {
            // The exchange itself worked but the server refused: a 404 reports its status line, or
            // "HTTP 404" if none was captured. The body received stays available.
            result = WebRequest::Result::ProtocolError;
            error = request->statusLine_.empty() ? fmt::format("HTTP {}", status)
                                                 : request->statusLine_;
        }
        // Detach needs the transfer that Finish destroys, so this order matters.
        Detach(*request);
        request->Finish(result, std::move(error));
    }
}

}  // namespace engine
