/*
 * Puts counting wrappers in front of the process's allocators. Each wrapper calls note(), which
 * adds to one shared atomic total while a flag is up, then hands the request to the C library. A
 * compile-time switch picks the layer to wrap, either the malloc family or operator new, so one
 * request isn't counted at both. startCounting and stopCounting bracket the measured stretch, and
 * allocations from any thread count in it.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUASTRON_COUNT_MALLOC 0
#elif defined(__GLIBC__)
// __GLIBC__ comes from the C library's headers, so this test must stay below the includes.
#define QUASTRON_COUNT_MALLOC 1
#else
#define QUASTRON_COUNT_MALLOC 0
#endif

namespace {

// Constant-initialised, so allocations made before main can already read it.
std::atomic<bool> counting{false};
// A word-sized count: 32-bit ARM has no lock-free 64-bit atomics without libatomic.
std::atomic<std::size_t> allocations{0};

// Must not allocate: it runs inside malloc or operator new and would recurse.
void note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

#if !QUASTRON_COUNT_MALLOC
void* allocate(std::size_t size) {
    note();
    // malloc(0) may return null, but operator new must not, so an empty request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    note();
    const auto a = static_cast<std::size_t>(align);
    // Size 100 at alignment 64 becomes 163 / 64 * 64 = 128.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;  // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
#endif

}  // namespace

#if QUASTRON_COUNT_MALLOC
// glibc's own entry points, under the names every program can reach.
extern "C" {
// Forwarding to these rather than to malloc keeps the replacements below from calling themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

// operator new calls malloc, so it is counted there, once.
void* malloc(std::size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note();
    return __libc_realloc(p, size);
}
}
#endif

namespace quastron::alloctest {

void startCounting() {
    // Zeroed before the flag goes up, or an allocation in between would be lost.
    allocations.store(0);
    counting.store(true);
}

std::uint64_t stopCounting() {
    counting.store(false);
    return allocations.load();
}

bool countsMalloc() { return QUASTRON_COUNT_MALLOC != 0; }

}  // namespace quastron::alloctest

#if !QUASTRON_COUNT_MALLOC
// Without malloc, every operator new is counted.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // A failed request has already been counted when its exception becomes null.
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
