// The counting allocation functions handed to libxml2 (xmlMemSetup). They only add bookkeeping
// to the C library's own, so memory taken before they were installed is freed by them alike.
#include "xml/Allocation.h"

#include "xml/LibXml.h"
#include "xml/Testing.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace xml {
namespace {

thread_local unsigned long t_failures = 0;
// How many more allocations succeed; negative: all of them.
std::atomic<long> g_allowance{-1};

bool mayAllocate() {
    if (g_allowance.load(std::memory_order_relaxed) < 0) return true;
    return g_allowance.fetch_sub(1, std::memory_order_relaxed) > 0;
}

template <typename T>
T* counted(T* p) {
    if (p == nullptr) ++t_failures;
    return p;
}

void* allocate(std::size_t size) { return counted(mayAllocate() ? std::malloc(size) : nullptr); }

void* reallocate(void* block, std::size_t size) {
    return counted(mayAllocate() ? std::realloc(block, size) : nullptr);
}

char* duplicate(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

void release(void* block) { std::free(block); }

}  // namespace

void watchLibraryAllocations() { xmlMemSetup(release, allocate, reallocate, duplicate); }

MemoryWatch::MemoryWatch() : m_start(t_failures) {}

void MemoryWatch::check() const {
    if (t_failures != m_start) throw std::bad_alloc();
}

namespace testing {

void failAllocationsAfter(long allocations) { g_allowance.store(allocations < 0 ? 0 : allocations); }

void stopFailingAllocations() { g_allowance.store(-1); }

}  // namespace testing
}  // namespace xml
