/*
 * Replaces the program's global allocation so that one allocation of a chosen size throws
 * std::bad_alloc, once. failNext arms a size, allocate disarms it atomically on the first matching
 * request, and callOff clears an unused arming. Every new and delete form shown goes through
 * malloc and free.
 */
#include "FailingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no failure asked for.
std::atomic<std::size_t> failing{0};

void *allocate(std::size_t size)
{
    std::size_t expected = size;
    // A failure happens only when the armed size equals the request, and the exchange disarms it
    // at the same time. For example, after failNext(24) the first 24-byte new throws and later
    // ones succeed. A zero size never fails.
    if (size != 0 && failing.compare_exchange_strong(expected, 0))
        throw std::bad_alloc();
    // malloc(0) may return null, so one byte is asked for instead.
    if (void *memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void FailingNew::failNext(std::size_t size)
{
    failing = size;
}

bool FailingNew::callOff()
{
    // Reads and clears in one step, so a later allocation cannot consume the arming.
    return failing.exchange(0) != 0;
}

// Every form but the aligned ones, so that what one form allocates another
// frees alike (a sanitizer checks that they pair).
void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    // Shares the scalar nothrow form's catch.
    return operator new(size, std::nothrow);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}
