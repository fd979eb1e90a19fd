/*
 * Keeps up to 64 registered paths, each a malloc'd copy held in an atomic slot. take claims the
 * first empty slot with a compare-exchange, release frees that slot's copy, and drain swaps every
 * slot to null, so each path is handed out at most once, whichever of release and drain reaches it
 * first. drain itself frees nothing.
 */
#include "platform/CleanupSlots.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform::cleanup {
namespace {

constexpr int kSlots = 64;

struct Slot {
    std::atomic<Char*> path{nullptr};
    std::atomic<bool> folder{false};
};

Slot g_slots[kSlots];

}  // namespace

int take(const std::filesystem::path& path, bool folder) {
    const auto& text = path.native();
    auto* copy = static_cast<Char*>(std::malloc((text.size() + 1) * sizeof(Char)));
    if (copy == nullptr) return -1;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(Char));
    for (int i = 0; i < kSlots; ++i) {
        Char* expected = nullptr;
        if (g_slots[i].path.compare_exchange_strong(expected, copy)) {
            g_slots[i].folder.store(folder);
            return i;
        }
    }
    std::free(copy);
    return -1;
}

void release(int slot) {
    if (slot < 0) return;
    std::free(g_slots[slot].path.exchange(nullptr));
}

void drain(void (*remove)(const Char* path, bool folder)) {
    for (bool folders : {false, true}) {
        for (auto& slot : g_slots) {
            if (slot.folder.load() != folders) continue;
            Char* path = slot.path.exchange(nullptr);
            if (path != nullptr) remove(path, folders);
        }
    }
}

}  // namespace platform::cleanup
