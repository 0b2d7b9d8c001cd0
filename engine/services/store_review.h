#pragma once

namespace engine {

class EngineCore;

// The store's rating prompt.
class StoreReview {
public:
    virtual ~StoreReview() = default;
    // Asks the store to show its rating prompt; whether and how it shows one is the store's
    // business.
    virtual void RequestReview() = 0;

    // The engine's service: the one installed, else the desktop one.
    static StoreReview& Of(EngineCore& engine);
    // Puts `service` (which stays its owner's) in place of the desktop one.
    static void Install(EngineCore& engine, StoreReview& service);
};

// A desktop has no store to rate the game in: each request is counted and logged.
class DesktopStoreReview : public StoreReview {
public:
    void RequestReview() override;
    int Requests() const { return requests_; }

private:
    int requests_ = 0;
};

// The double for tests: counts the requests, quietly.
class RecordedStoreReview : public StoreReview {
public:
    void RequestReview() override { ++requests; }
    int requests = 0;
};

}  // namespace engine
