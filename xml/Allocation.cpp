// The counting allocation functions handed to libxml2 (xmlMemSetup). They only add bookkeeping
// to the C library's own, so memory taken before they were installed is freed by them alike.
//
// Some of libxml2's steps crash instead of failing when an allocation fails (an XPath evaluation
// whose parser context cannot be made, for one), so memory is set aside: the first allocation
// that fails releases it and is tried again, the failure is counted all the same, and the
// operation then ends with the out-of-memory error once libxml2 has returned. The reserve is
// taken again when the next operation begins.
#include "xml/Allocation.h"

#include "xml/LibXml.h"
#include "xml/Testing.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace xml {
namespace {

constexpr std::size_t kReserve = 1 << 20;

thread_local unsigned long t_failures = 0;
// How many more allocations succeed; negative: all of them (tests make it count down).
std::atomic<long> g_allowance{-1};

std::mutex g_reserveLock;
void* g_reserve = nullptr;
// What the tests' failures may still take after the reserve went, as a real release would give.
std::size_t g_reserveLeft = 0;

bool mayAllocate() {
    if (g_allowance.load(std::memory_order_relaxed) < 0) return true;
    return g_allowance.fetch_sub(1, std::memory_order_relaxed) > 0;
}

// After a failed allocation of `size` bytes: whether the reserve lets it be tried again.
bool fromReserve(std::size_t size) {
    std::lock_guard<std::mutex> lock(g_reserveLock);
    if (g_reserve != nullptr) {
        std::free(g_reserve);
        g_reserve = nullptr;
        g_reserveLeft = kReserve;
    }
    if (size > g_reserveLeft) return false;
    g_reserveLeft -= size;
    return true;
}

void* allocate(std::size_t size) {
    if (void* block = mayAllocate() ? std::malloc(size) : nullptr) return block;
    ++t_failures;
    return fromReserve(size) ? std::malloc(size) : nullptr;
}

void* reallocate(void* block, std::size_t size) {
    if (void* moved = mayAllocate() ? std::realloc(block, size) : nullptr) return moved;
    ++t_failures;
    return fromReserve(size) ? std::realloc(block, size) : nullptr;
}

char* duplicate(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

void release(void* block) { std::free(block); }

void takeReserve() {
    std::lock_guard<std::mutex> lock(g_reserveLock);
    if (g_reserve == nullptr && g_allowance.load(std::memory_order_relaxed) < 0) {
        g_reserve = std::malloc(kReserve);
        g_reserveLeft = 0;
    }
}

}  // namespace

void watchLibraryAllocations() {
    takeReserve();
    xmlMemSetup(release, allocate, reallocate, duplicate);
}

MemoryWatch::MemoryWatch() : m_start(t_failures) { takeReserve(); }

bool MemoryWatch::failed() const { return t_failures != m_start; }

void MemoryWatch::check() const {
    if (failed()) throw std::bad_alloc();
}

namespace testing {

void failAllocationsAfter(long allocations) {
    g_allowance.store(allocations < 0 ? 0 : allocations);
}

void stopFailingAllocations() {
    g_allowance.store(-1);
    takeReserve();
}

}  // namespace testing
}  // namespace xml
