/*
 * Replaces the C allocation functions with wrappers that call glibc's internal __libc_ entry
 * points and keep one relaxed atomic total of the usable size of the blocks they hand out and take
 * back. Each allocation adds malloc_usable_size of the block it returns. free and realloc subtract
 * the old block's size first, so the total follows the bytes now live rather than all bytes ever
 * asked for. When a sanitizer build is detected, QM_HEAP_COUNT is 0 and no wrapper is compiled.
 * HeapCounted then reports false and HeapBytesInUse reports zero.
 */
#include "HeapCount.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

// A sanitizer replaces the allocator; the benchmark then reports no heap figures.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_HEAP_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QM_HEAP_COUNT 0
#endif
#endif
#ifndef QM_HEAP_COUNT
#define QM_HEAP_COUNT 1
#endif

#if QM_HEAP_COUNT
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<std::size_t> Live{0};

void* Counted(void* p)
{
    if (p)
        Live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

void Uncount(void* p)
{
    if (p)
        Live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
}

// The program's allocator, wrapped: the dynamic linker binds every library's calls to these.
extern "C" {
void* malloc(size_t size)
{
    return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* p, size_t size)
{
    Uncount(p);
    void* moved = __libc_realloc(p, size);
    // A failed realloc with a nonzero size leaves the old block in place, so its size, subtracted
    // just above, is added back. With size 0 a null result means the block was released, and
    // nothing is added.
    if (!moved && size != 0) {
        Counted(p); // the old block stays
        return nullptr;
    }
    return Counted(moved);
}

void free(void* p)
{
    Uncount(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = Counted(__libc_memalign(alignment, size));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

bool HeapCounted()
{
    return true;
}

std::size_t HeapBytesInUse()
{
    return Live.load(std::memory_order_relaxed);
}
#else
bool HeapCounted()
{
    return false;
}

std::size_t HeapBytesInUse()
{
    return 0;
}
#endif
