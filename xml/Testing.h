// A hook for tests of the XML adapter: make libxml2's allocations fail, as they do when the
// memory of the process runs out.
#pragma once

namespace xml::testing {

// From now on `allocations` more of libxml2's allocations succeed, in any thread; every one
// after them fails.
void failAllocationsAfter(long allocations);

// Allocations succeed again.
void stopFailingAllocations();

}  // namespace xml::testing
