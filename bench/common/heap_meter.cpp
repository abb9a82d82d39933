#include "bench/common/heap_meter.h"

#if defined(__SANITIZE_ADDRESS__)

namespace bench {
bool HeapMeterActive() { return false; }
double HeapInUse() { return 0; }
double HeapPeak() { return 0; }
void ResetHeapPeak() {}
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

std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void* counted(void* block) {
    if (!block) return block;
    const long long now = inUse.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                          static_cast<long long>(malloc_usable_size(block));
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block;
}

void uncounted(void* block) {
    if (block) inUse.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
}

bool validAlignment(size_t alignment) {
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    return counted(__libc_malloc(size));
}

void free(void* block) {
    uncounted(block);
    __libc_free(block);
}

void* calloc(size_t count, size_t size) {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved || size == 0) inUse.fetch_sub(before); // the old block is gone (or freed by size 0)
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
double HeapInUse() {
    return static_cast<double>(inUse.load());
}
double HeapPeak() {
    return static_cast<double>(peak.load());
}
void ResetHeapPeak() {
    peak.store(inUse.load());
}

} // namespace bench

#endif
