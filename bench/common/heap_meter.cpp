/*
 * Defines the C allocation functions for the whole program, passing each call on to glibc and,
 * while the meter runs, keeping a net byte count and its highest value. Blocks handed out go
 * through counted(), which raises both; blocks given back go through released(), which lowers the
 * count alone. The three atomics are shared by every allocating thread. Under AddressSanitizer
 * none of this is compiled and the meter functions are stubs.
 */
#include "bench/common/heap_meter.h"

#if defined(__SANITIZE_ADDRESS__)

namespace bench {
bool HeapMeterActive() { return false; }
void StartHeapMeter() {}
void StopHeapMeter() {}
double HeapGrowthPeak() { return 0; }
} // namespace bench

#else

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

// glibc's own allocator under the names it exports for allocators that wrap it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// Constant-initialized, so they are valid even for allocations made before main.
std::atomic<bool> running{false};
std::atomic<long long> growth{0};
std::atomic<long long> peak{0};

long long sizeOf(void* block) {
    return static_cast<long long>(malloc_usable_size(block));
}

void* counted(void* block) {
    if (!block || !running.load(std::memory_order_relaxed)) return block;
    const long long size = sizeOf(block);
    const long long now = growth.fetch_add(size) + size;
    long long seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block;
}

void released(long long size) {
    if (size > 0 && running.load(std::memory_order_relaxed)) growth.fetch_sub(size);
}

bool validAlignment(size_t alignment) {
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, while 24 & 23 is 16 and is
    // refused.
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    return counted(__libc_malloc(size));
}

void free(void* block) {
    // The size must be read before the block is freed.
    if (block && running.load(std::memory_order_relaxed)) released(sizeOf(block));
    __libc_free(block);
}

void* calloc(size_t count, size_t size) {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    const long long before = block && running.load(std::memory_order_relaxed) ? sizeOf(block) : 0;
    void* moved = __libc_realloc(block, size);
    // Taking the old size off first keeps a move from counting both blocks: from 24 to 1032 usable
    // bytes, growth rises by 1008. A failed call leaves the old block alive and counted.
    if (moved || size == 0) released(before); // the old block is gone (or freed by size 0)
    return counted(moved);
}

void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void* memalign(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (!validAlignment(alignment)) return EINVAL;
    void* block = counted(__libc_memalign(alignment, size));
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) {
    return counted(__libc_valloc(size));
}

void* pvalloc(size_t size) {
    return counted(__libc_pvalloc(size));
}

} // extern "C"

namespace bench {

bool HeapMeterActive() {
    return true;
}

void StartHeapMeter() {
    growth.store(0);
    peak.store(0);
    // Switched on last, so that the resets cannot wipe out blocks already counted.
    running.store(true);
}

void StopHeapMeter() {
    running.store(false);
}

double HeapGrowthPeak() {
    return static_cast<double>(peak.load());
}

} // namespace bench

#endif
