// The system clipboard for a program without a desktop: text placed on it stays in the process, where the
// program and tests read it. The calls follow the usual desktop order: allocate a movable block, lock it to
// fill it, unlock it, open the clipboard, empty it, hand the block over (the clipboard then owns it), close.
// The control side lets tests read the text and make any step fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::os {

struct ClipboardBlock;

// A movable block of the given size, zero-filled; null when it cannot be had.
ClipboardBlock* clipboard_block_alloc(size_t size);
// The block's bytes while locked; null for a null block or when locking fails.
void* clipboard_block_lock(ClipboardBlock* block);
void clipboard_block_unlock(ClipboardBlock* block);
// Frees a block the caller still owns (one never handed to the clipboard).
void clipboard_block_free(ClipboardBlock* block);

// False when the clipboard is already open or cannot be opened.
bool clipboard_open();
// Drops the clipboard's text; false unless the clipboard is open.
bool clipboard_empty();
// Places the block's text (up to its first zero byte) on the open clipboard, which then owns the block;
// false (the caller keeps the block) when the clipboard is not open or refuses it.
bool clipboard_set_text(ClipboardBlock* block);
void clipboard_close();

// ---- control side
enum class ClipboardFault : uint32_t {
    None = 0,
    Alloc = 1,
    Lock = 2,
    Open = 4,
    Set = 8,
};
// The text on the clipboard ("" when none).
std::string clipboard_text();
// Makes the named steps fail until cleared (a bit set of ClipboardFault values).
void clipboard_set_faults(uint32_t faults);
// Blocks allocated and not yet freed or owned by the clipboard.
size_t clipboard_loose_blocks();
// Empties the clipboard, closes it and clears the faults.
void clipboard_reset();

}  // namespace plat::os
