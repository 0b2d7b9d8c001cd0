#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// A real HTTP server on 127.0.0.1, on a port of its own, serving fixed answers from a thread of
// its own for the life of a test: what a web client is tested against without the internet.
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string location;  // a redirect's target, for a status in the 300s
        // Held back until Release (or the server goes): a server too slow to answer in time.
        bool held = false;

        Answer(int status, std::string body) : status(status), body(std::move(body)) {}
        static Answer Redirect(std::string target) {
            Answer answer(302, "");
            answer.location = std::move(target);
            return answer;
        }
        static Answer Held(std::string body) {
            Answer answer(200, std::move(body));
            answer.held = true;
            return answer;
        }
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers GET requests for `path`; set before the first request.
    void Serve(std::string path, Answer answer);
    // http://127.0.0.1:<port><path>
    std::string Url(std::string_view path) const;
    // Lets held answers go.
    void Release();
    // Requests received so far for `path`.
    int Requests(const std::string& path) const;

    // The address of a port on 127.0.0.1 that nothing listens on: connections are refused.
    static std::string RefusingUrl(std::string_view path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
