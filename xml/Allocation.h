// libxml2's memory, watched. Many of its functions give up quietly when an allocation fails (a
// text left empty, a save cut short), so the adapter takes libxml2's allocations through functions
// of its own that count the failures, and an operation that saw one ends with the program's
// out-of-memory error instead of a wrong result. Private to xml/.
#pragma once

namespace xml {

// Routes libxml2's allocations through the counting functions. Once, before the first parse.
void watchLibraryAllocations();

// Notes the failures from its creation on.
class MemoryWatch {
public:
    MemoryWatch();
    // Throws std::bad_alloc when an allocation of libxml2 failed on this thread since the watch
    // began.
    void check() const;
    bool failed() const;

private:
    unsigned long m_start;
};

}  // namespace xml
