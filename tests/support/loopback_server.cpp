/*
 * Answers GET requests from a table of fixed answers on a background thread and counts them by
 * path. The constructor binds a port, installs one handler for every path, starts the thread and
 * waits until the server runs, so a URL can be used as soon as it returns. Handlers and the test's
 * thread share Impl, and a held answer waits there on a condition variable until Release wakes it.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testing_support {

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards releasing, answers and requests. The port needs no lock, being written before the
    // thread starts and only read afterwards.
    std::mutex mutex;
    std::condition_variable released;
    bool releasing = false;
    std::map<std::string, Answer> answers;
    std::map<std::string, int> requests;
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    // One request a connection: a client's idle connection would keep the server's stop waiting
    // for the keep-alive time.
    impl_->server.set_keep_alive_max_count(1);
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("the loopback server could not bind a port");
    impl_->server.Get(
        ".*", [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(impl->mutex);
            // Counted before the lookup, so paths that get a 404 are counted too, and a held
            // request is visible to Requests while it waits.
            ++impl->requests[request.path];
            const auto found = impl->answers.find(request.path);
            if (found == impl->answers.end()) {
                response.status = 404;
                return;
            }
            // A copy, because the wait below gives up the mutex and Serve may replace the entry
            // meanwhile.
            const Answer answer = found->second;
            if (answer.held) {
                // Never longer than a test may take, even when nobody releases it.
                impl->released.wait_for(lock, std::chrono::seconds(20),
                                        [impl] { return impl->releasing; });
            }
            response.status = answer.status;
            if (!answer.location.empty()) response.set_header("Location", answer.location);
            response.set_content(answer.body, "text/plain");
        });
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Comes first so that handlers holding an answer finish; otherwise the shutdown could wait out
    // their 20 seconds. The join then ends all use of impl_ before it is destroyed.
    Release();
    impl_->server.stop();
    impl_->thread.join();
}

void LoopbackServer::Serve(std::string path, Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers.insert_or_assign(std::move(path), std::move(answer));
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void LoopbackServer::Release() {
    {
        std::lock_guard lock(impl_->mutex);
        // Never set back, so held answers requested after this go out without waiting.
        impl_->releasing = true;
    }
    impl_->released.notify_all();
}

int LoopbackServer::Requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->requests.find(path);
    return found == impl_->requests.end() ? 0 : found->second;
}

std::string LoopbackServer::RefusingUrl(std::string_view path) {
    // A port the system hands out and nobody listens on once the socket is closed.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the system for a free one; getsockname then reads back the
    // port it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(socket);
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

}  // namespace testing_support
