#pragma once
// A pool of database connections (or of anything that holds one), handed out as leases.
//
// A Lease cannot be copied; it gives its object back to the pool when it ends, so an object is used by
// one holder at a time and never outlives the pool's accounting. When it comes back, the pool's check
// decides: it serves again, it is dropped (it may not serve again as it is), or it was lost (its
// connection failed) and the idle ones, made with it, are dropped too. New ones are made as calls need
// them, up to the pool's size.
//
// Fair shares: a caller names the share it draws on (a session), and one share holds at most
// `perShare` objects at once. Callers wait in the order they came, except that a caller whose share
// is at its limit lets those behind it go first: one session's work never queues another session
// behind it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace server {

template <typename T> class Pool {
public:
    using Factory = std::function<std::unique_ptr<T>()>;
    enum class Verdict { Keep, Drop, Lost };
    using Check = std::function<Verdict(T&)>; // runs as the object comes back

    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept { *this = std::move(other); }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                release();
                pool_ = std::exchange(other.pool_, nullptr);
                item_ = std::move(other.item_);
                share_ = std::move(other.share_);
            }
            return *this;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }

        T& operator*() const { return *item_; }
        T* operator->() const { return item_.get(); }
        explicit operator bool() const { return item_ != nullptr; }

    private:
        friend class Pool;
        Lease(Pool* pool, std::unique_ptr<T> item, std::string share)
            : pool_(pool), item_(std::move(item)), share_(std::move(share)) {}
        void release() {
            if (pool_) pool_->giveBack(std::move(item_), share_);
            pool_ = nullptr;
        }

        Pool* pool_ = nullptr;
        std::unique_ptr<T> item_;
        std::string share_;
    };

    Pool(int size, int perShare, Factory make, Check reusable)
        : size_(size < 1 ? 1 : size), perShare_(perShare < 1 ? 1 : perShare), make_(std::move(make)),
          reusable_(std::move(reusable)) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Waits for an object of the pool for `share`; a failure to make one raises what the factory
    // raised, and the place it would have taken is free again.
    Lease Acquire(const std::string& share = {}) {
        std::unique_lock lock(mutex_);
        const uint64_t ticket = next_++;
        waiting_.push_back({ticket, share});
        available_.wait(lock, [&] { return mayGo(ticket, share); });
        std::erase_if(waiting_, [&](const Waiter& w) { return w.ticket == ticket; });
        ++held_[share];
        if (!idle_.empty()) {
            std::unique_ptr<T> item = std::move(idle_.back());
            idle_.pop_back();
            available_.notify_all(); // the next in line may go now
            return Lease(this, std::move(item), share);
        }
        ++made_;
        lock.unlock();
        try {
            return Lease(this, make_(), share);
        } catch (...) {
            lock.lock();
            --made_;
            if (--held_[share] == 0) held_.erase(share);
            available_.notify_all();
            throw;
        }
    }

    // Objects made and not dropped (idle or leased).
    int Made() const {
        std::lock_guard lock(mutex_);
        return made_;
    }

private:
    struct Waiter {
        uint64_t ticket;
        std::string share;
    };

    int heldBy(const std::string& share) const {
        auto it = held_.find(share);
        return it == held_.end() ? 0 : it->second;
    }

    // An object is free, the share is under its limit, and no earlier caller that may go waits.
    bool mayGo(uint64_t ticket, const std::string& share) const {
        if (idle_.empty() && made_ >= size_) return false;
        if (heldBy(share) >= perShare_) return false;
        for (const Waiter& w : waiting_) {
            if (w.ticket == ticket) return true;
            if (heldBy(w.share) < perShare_) return false;
        }
        return true;
    }

    void giveBack(std::unique_ptr<T> item, const std::string& share) {
        // The check may speak to the database: outside the lock.
        const Verdict verdict = item ? reusable_(*item) : Verdict::Drop;
        std::lock_guard lock(mutex_);
        if (--held_[share] == 0) held_.erase(share);
        if (verdict == Verdict::Keep) {
            idle_.push_back(std::move(item));
        } else if (verdict == Verdict::Drop) {
            --made_;
        } else {
            // Its connection was lost, and so, most likely, were those of the idle ones.
            made_ -= 1 + static_cast<int>(idle_.size());
            idle_.clear();
        }
        available_.notify_all();
    }

    const int size_;
    const int perShare_;
    Factory make_;
    Check reusable_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<T>> idle_;
    std::deque<Waiter> waiting_;
    std::map<std::string, int> held_;
    int made_ = 0;
    uint64_t next_ = 0;
};

} // namespace server
