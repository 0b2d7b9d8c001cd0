#pragma once

#include <algorithm>
#include <vector>

namespace engine {

// The components a platform module walks every frame (its animators, its player inputs), listed
// while they are enabled. A callback made during the walk may list or unlist any of them: an
// unlisted one leaves a hole that the walk skips and that is swept out once no walk is running;
// a newly listed one joins at the end and is walked in the same pass. Once it has grown, neither
// listing nor walking allocates.
template <class T>
class WalkList {
public:
    void Add(T& item) {
        if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
    }

    void Remove(T& item) {
        auto it = std::find(items_.begin(), items_.end(), &item);
        if (it == items_.end()) return;
        if (depth_ > 0) {
            *it = nullptr;
            holes_ = true;
        } else {
            items_.erase(it);
        }
    }

    template <class Fn>
    void ForEach(Fn&& fn) {
        ++depth_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (T* item = items_[i]) fn(*item);
        }
        if (--depth_ == 0 && holes_) {
            std::erase(items_, nullptr);
            holes_ = false;
        }
    }

    std::size_t Count() const {
        return items_.size() -
               static_cast<std::size_t>(std::count(items_.begin(), items_.end(), nullptr));
    }

private:
    std::vector<T*> items_;
    int depth_ = 0;
    bool holes_ = false;
};

}  // namespace engine
