#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// What a process builds once and shares with every engine that asks for the same (a track's
// collision geometry, a font's glyphs at one size): the ones asked for last stay kept, as many
// as fit a budget between them, and the very last whatever its cost; the others go with the
// last one holding them. Safe to use from many threads at once.
template <class T>
class KeptRecent {
public:
    explicit KeptRecent(std::size_t budget) : budget_(budget) {}

    // The kept one that `same(const T&)` accepts, or else `make()`'s, which is kept; either
    // way it is the most recent now. `cost(const T&)` is what a kept one spends of the budget.
    // `make` runs under the cache's lock: it should leave the costly part for later.
    template <class Same, class Make, class Cost>
    std::shared_ptr<T> Get(Same&& same, Make&& make, Cost&& cost) {
        const std::lock_guard lock(mutex_);
        std::shared_ptr<T> wanted;
        const auto found = std::find_if(kept_.begin(), kept_.end(),
                                        [&](const std::shared_ptr<T>& kept) { return same(*kept); });
        if (found != kept_.end()) {
            wanted = *found;
            kept_.erase(found);
        } else {
            wanted = make();
        }
        kept_.insert(kept_.begin(), wanted);
        std::size_t spent = cost(*wanted);
        std::size_t keep = 1;
        while (keep < kept_.size()) {
            spent += cost(*kept_[keep]);
            if (spent > budget_) break;
            ++keep;
        }
        kept_.resize(keep);
        return wanted;
    }

private:
    const std::size_t budget_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<T>> kept_;  // the most recently asked for first
};

}  // namespace engine
