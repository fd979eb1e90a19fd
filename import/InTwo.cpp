// Two walkers over a shared count of pieces.
#include "import/InTwo.h"

#include <atomic>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace importrun {

void inTwo(std::size_t pieces, const std::function<void(std::size_t)>& work) {
    std::vector<std::exception_ptr> failed(pieces);
    std::atomic<std::size_t> next{0};
    const auto walker = [&] {
        for (std::size_t i = next++; i < pieces; i = next++) {
            try {
                work(i);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        }
    };
    std::future<void> other;
    if (pieces > 1) {
        try {
            other = std::async(std::launch::async, walker);
        } catch (const std::system_error&) {
            // No thread to be had: this one takes every piece.
        }
    }
    walker();
    if (other.valid()) other.get();
    for (const auto& thrown : failed)
        if (thrown) std::rethrow_exception(thrown);
}

}  // namespace importrun
