// Work cut in pieces and shared by two threads: this one and one of its own, each taking the next
// piece when it is free, so that neither waits for the other while pieces are left.
#pragma once

#include <cstddef>
#include <functional>

namespace importrun {

// Calls `work(i)` once for every i below `pieces`, on this thread and one other (this one alone
// when no thread can be had). When pieces throw, the lowest one's exception comes out, once
// every piece has ended.
void inTwo(std::size_t pieces, const std::function<void(std::size_t)>& work);

}  // namespace importrun
