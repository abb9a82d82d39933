#include "server/secret_hash.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace server {
namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw rtl::EOutOfResources("No se pudo iniciar la biblioteca criptográfica");
}

// The work areas of the secret checks. An Argon2 check fills tens of megabytes; mapping and
// unmapping them for every check serialises the process's threads on its address space (page
// tables, TLB shootdowns), so that checks at once take several times longer each and stall every
// other thread's page faults. A check that runs alone (nothing else checked now or lately) is
// libsodium's own, the fastest computation, on a mapping of its own; checks that come together
// take areas that are kept and reused while checks come, at most one per core at once (which also
// bounds their memory), and given back to the system after a short idle time.
class WorkAreas {
public:
    static WorkAreas& Instance() {
        static WorkAreas* areas = new WorkAreas; // never destroyed: its reaper may outlive exit's order
        return *areas;
    }

    // A place among the checks at once: alone (no area; the check maps its own) or with an area.
    class Lease {
    public:
        Lease(WorkAreas& owner, size_t size) : owner_(owner), size_(size), memory_(owner.take(size)) {}
        ~Lease() { owner_.giveBack(memory_, size_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        bool Alone() const { return memory_ == nullptr; }
        uint8_t* Memory() const { return memory_; }

    private:
        WorkAreas& owner_;
        size_t size_;
        uint8_t* memory_;
    };

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kKeptIdle = std::chrono::seconds(2);
    struct Area {
        uint8_t* memory;
        size_t size;
        Clock::time_point idleSince;
    };

    WorkAreas() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        limit_ = static_cast<int>(std::clamp(cores, 2u, 16u));
    }

    uint8_t* take(size_t size) {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return inUse_ < limit_; });
        if (inUse_++ == 0 && idle_.empty()) return nullptr;
        for (auto it = idle_.begin(); it != idle_.end(); ++it)
            if (it->size == size) {
                uint8_t* memory = it->memory;
                idle_.erase(it);
                return memory;
            }
        lock.unlock();
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                              -1, 0);
        if (memory == MAP_FAILED) {
            lock.lock();
            --inUse_;
            available_.notify_one();
            throw rtl::EOutOfMemory("No hay memoria suficiente para comprobar la clave");
        }
        return static_cast<uint8_t*>(memory);
    }

    void giveBack(uint8_t* memory, size_t size) {
        std::lock_guard lock(mutex_);
        --inUse_;
        available_.notify_one();
        if (!memory) return;
        idle_.push_back({memory, size, Clock::now()});
        if (!reaper_) {
            reaper_ = true;
            std::thread([this] { reap(); }).detach();
        }
        reaperWake_.notify_one();
    }

    // Unmaps the areas idle for kKeptIdle, outside the lock.
    void reap() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (idle_.empty()) {
                reaperWake_.wait(lock);
                continue;
            }
            const auto now = Clock::now();
            std::vector<Area> old;
            auto keep = std::partition(idle_.begin(), idle_.end(),
                                       [&](const Area& a) { return now - a.idleSince < kKeptIdle; });
            old.assign(keep, idle_.end());
            idle_.erase(keep, idle_.end());
            if (!old.empty()) {
                lock.unlock();
                for (const Area& a : old)
                    ::munmap(a.memory, a.size);
                lock.lock();
                continue;
            }
            auto oldest = std::min_element(idle_.begin(), idle_.end(), [](const Area& a, const Area& b) {
                return a.idleSince < b.idleSince;
            });
            reaperWake_.wait_until(lock, oldest->idleSince + kKeptIdle);
        }
    }

    std::mutex mutex_;
    std::condition_variable available_, reaperWake_;
    int limit_ = 2;
    int inUse_ = 0;
    bool reaper_ = false;
    std::vector<Area> idle_;
};

// The work area of the check running on this thread, handed to Argon2 through its allocator hooks.
thread_local uint8_t* tWorkArea = nullptr;
thread_local size_t tWorkAreaSize = 0;

int allocateWorkArea(uint8_t** memory, size_t bytes) {
    *memory = bytes <= tWorkAreaSize ? tWorkArea : nullptr;
    return *memory ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void keepWorkArea(uint8_t*, size_t) {} // the lease gives it back (Argon2 has wiped it)

// A stored hash in its self-describing form: $argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>, salt
// and hash in base64 without padding.
struct StoredHash {
    uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    std::vector<uint8_t> salt, hash;
};

bool takePrefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool takeNumber(std::string_view& s, uint32_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return true;
}

bool takeBase64(std::string_view& s, std::vector<uint8_t>& out, size_t minimum, size_t maximum) {
    const std::string_view text = s.substr(0, s.find('$'));
    out.resize(text.size());
    size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return false;
    out.resize(length);
    s.remove_prefix(text.size());
    return length >= minimum && length <= maximum;
}

std::optional<StoredHash> parseStoredHash(std::string_view s) {
    StoredHash h;
    // The texts libsodium writes and reads: Argon2id, shorter than its buffer.
    if (s.size() >= crypto_pwhash_STRBYTES || !takePrefix(s, "$argon2id$")) return std::nullopt;
    uint32_t version = 0;
    if (!takePrefix(s, "v=") || !takeNumber(s, version) || version != ARGON2_VERSION_13) return std::nullopt;
    if (!takePrefix(s, "$m=") || !takeNumber(s, h.memoryKiB) || !takePrefix(s, ",t=") || !takeNumber(s, h.passes) ||
        !takePrefix(s, ",p=") || !takeNumber(s, h.lanes) || !takePrefix(s, "$"))
        return std::nullopt;
    // Costs as the library writes them: a hash claiming more than 4 GiB or 256 lanes is not ours.
    if (h.lanes < 1 || h.lanes > 255 || h.passes < 1 || h.memoryKiB < 8 * h.lanes || h.memoryKiB > (1u << 22))
        return std::nullopt;
    if (!takeBase64(s, h.salt, ARGON2_MIN_SALT_LENGTH, 64) || !takePrefix(s, "$") ||
        !takeBase64(s, h.hash, ARGON2_MIN_OUTLEN, 64) || !s.empty())
        return std::nullopt;
    return h;
}

} // namespace

std::string HashSecret(std::string_view secret) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw rtl::EOutOfMemory("No hay memoria suficiente para calcular la clave");
    return out;
}

bool VerifySecret(std::string_view storedHash, std::string_view secret) {
    ensureSodium();
    const std::optional<StoredHash> stored = parseStoredHash(storedHash);
    if (!stored || secret.size() > ARGON2_MAX_PWD_LENGTH) return false;

    // Argon2 arranges its memory in 1 KiB blocks, a multiple of 4 per lane.
    const uint32_t segment = stored->memoryKiB / (4 * stored->lanes);
    const size_t bytes = static_cast<size_t>(segment) * 4 * stored->lanes * 1024;
    WorkAreas::Lease area(WorkAreas::Instance(), bytes);
    if (area.Alone()) {
        const std::string hash(storedHash);
        return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
    }

    std::vector<uint8_t> computed(stored->hash.size());
    std::vector<uint8_t> salt = stored->salt;
    std::string password(secret);
    argon2_context context{};
    context.out = computed.data();
    context.outlen = static_cast<uint32_t>(computed.size());
    context.pwd = reinterpret_cast<uint8_t*>(password.data());
    context.pwdlen = static_cast<uint32_t>(password.size());
    context.salt = salt.data();
    context.saltlen = static_cast<uint32_t>(salt.size());
    context.t_cost = stored->passes;
    context.m_cost = stored->memoryKiB;
    context.lanes = stored->lanes;
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    context.allocate_cbk = allocateWorkArea;
    context.free_cbk = keepWorkArea;
    context.flags = ARGON2_FLAG_CLEAR_PASSWORD;
    tWorkArea = area.Memory();
    tWorkAreaSize = bytes;
    const int result = argon2_ctx(&context, Argon2_id);
    tWorkArea = nullptr;
    tWorkAreaSize = 0;
    sodium_memzero(password.data(), password.size());
    if (result == ARGON2_MEMORY_ALLOCATION_ERROR)
        throw rtl::EOutOfMemory("No hay memoria suficiente para comprobar la clave");
    return result == ARGON2_OK && sodium_memcmp(computed.data(), stored->hash.data(), computed.size()) == 0;
}

} // namespace server
