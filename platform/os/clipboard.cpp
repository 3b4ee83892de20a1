#include "platform/os/clipboard.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace plat::os {

struct ClipboardBlock {
    std::vector<char> bytes;
    int locks = 0;
};

namespace {
namespace clipboard_state {

struct State {
    std::mutex mutex;
    std::unique_ptr<ClipboardBlock> owned;  // the block the clipboard holds
    bool open = false;
    uint32_t faults = 0;
    size_t loose = 0;
};

State& Get() {
    static State state;
    return state;
}

bool Fails(const State& s, ClipboardFault fault) { return (s.faults & static_cast<uint32_t>(fault)) != 0; }

}  // namespace clipboard_state
}  // namespace

ClipboardBlock* clipboard_block_alloc(size_t size) {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (clipboard_state::Fails(s, ClipboardFault::Alloc)) return nullptr;
    auto* block = new (std::nothrow) ClipboardBlock;
    if (block == nullptr) return nullptr;
    block->bytes.assign(size, '\0');
    ++s.loose;
    return block;
}

void* clipboard_block_lock(ClipboardBlock* block) {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (block == nullptr || clipboard_state::Fails(s, ClipboardFault::Lock)) return nullptr;
    ++block->locks;
    return block->bytes.data();
}

void clipboard_block_unlock(ClipboardBlock* block) {
    if (block != nullptr && block->locks > 0) --block->locks;
}

void clipboard_block_free(ClipboardBlock* block) {
    if (block == nullptr) return;
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (block == s.owned.get()) return;  // the clipboard's own block is never freed by a caller
    if (s.loose > 0) --s.loose;
    delete block;
}

bool clipboard_open() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.open || clipboard_state::Fails(s, ClipboardFault::Open)) return false;
    s.open = true;
    return true;
}

bool clipboard_empty() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return false;
    s.owned.reset();
    return true;
}

bool clipboard_set_text(ClipboardBlock* block) {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (block == nullptr || !s.open || clipboard_state::Fails(s, ClipboardFault::Set)) return false;
    if (block == s.owned.get()) return true;
    s.owned.reset(block);
    if (s.loose > 0) --s.loose;
    return true;
}

void clipboard_close() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.open = false;
}

std::string clipboard_text() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.owned) return std::string();
    const std::vector<char>& b = s.owned->bytes;
    return std::string(b.data(), strnlen(b.data(), b.size()));
}

void clipboard_set_faults(uint32_t faults) {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.faults = faults;
}

size_t clipboard_loose_blocks() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.loose;
}

void clipboard_reset() {
    clipboard_state::State& s = clipboard_state::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.owned.reset();
    s.open = false;
    s.faults = 0;
}

}  // namespace plat::os
