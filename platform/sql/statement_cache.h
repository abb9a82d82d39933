#pragma once
// The statements a connection keeps prepared, by their text: a bounded cache that drops the least
// recently used one when it is full. A driver keeps one per connection (SQLite: its sqlite3_stmt;
// PostgreSQL: the name of a statement prepared on the server) and releases what is dropped.
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace sql {

template <typename Handle> class StatementCache {
public:
    // `release` is called for every handle that leaves the cache other than by Take.
    StatementCache(size_t capacity, std::function<void(Handle&)> release)
        : capacity_(capacity ? capacity : 1), release_(std::move(release)) {}
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The handle kept for the text (now the most recently used), or null.
    Handle* Find(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        items_.splice(items_.begin(), items_, it->second);
        return &it->second->second;
    }

    // Removes the handle kept for the text and hands it over (not released), or nothing.
    std::optional<Handle> Take(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        Handle h = std::move(it->second->second);
        items_.erase(it->second);
        index_.erase(it);
        return h;
    }

    // Keeps the handle for the text, releasing one kept before for the same text and, when the
    // cache is full, the least recently used one.
    void Put(const std::string& key, Handle handle) {
        if (auto old = Take(key)) release_(*old);
        if (items_.size() >= capacity_) {
            auto& last = items_.back();
            release_(last.second);
            index_.erase(last.first);
            items_.pop_back();
        }
        items_.emplace_front(key, std::move(handle));
        index_[key] = items_.begin();
    }

    // Releases every handle.
    void Clear() {
        for (auto& item : items_)
            release_(item.second);
        items_.clear();
        index_.clear();
    }

    // Forgets every handle without releasing it (the connection that held them is gone).
    void Forget() {
        items_.clear();
        index_.clear();
    }

    size_t Size() const { return items_.size(); }
    size_t Capacity() const { return capacity_; }

private:
    using Item = std::pair<std::string, Handle>;
    size_t capacity_;
    std::function<void(Handle&)> release_;
    std::list<Item> items_; // most recently used first
    std::unordered_map<std::string, typename std::list<Item>::iterator> index_;
};

// How many statements a connection keeps prepared.
inline constexpr size_t kPreparedStatements = 128;

} // namespace sql
