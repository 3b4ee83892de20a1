/*
 * Finds the name to show for a raised hostess and writes it into a text in place of a placeholder.
 * The replacement asks the lookup for the name, so typed and built-in names are treated alike. The
 * lookup returns a constant or one of its own static buffers, which a later lookup for the same
 * hostess may rewrite, so a caller that needs to keep a name must copy it.
 */
#include "src/minigame/02CabaIkusei/cabaiku_names.h"

#include <cstdlib>
#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/string_tbl/text_tables.h"

const char* GetCabaikuGirlName(uint32_t index) {
    if (index >= 4) return nullptr;
    // A copy cut at the field's end: a full field without a terminator never runs into the next one.
    static char names[4][cabaiku_block::kNameBytes + 1];
    const CabaikuGirlRecord girl = GetCabaikuGirlRecord(int32_t(index));
    if (!girl.IsValid() || girl.Values().Name()[0] == 0) return CabaikuGirlDefaultNames[index];
    std::memcpy(names[index], girl.Values().Name(), cabaiku_block::kNameBytes);
    names[index][cabaiku_block::kNameBytes] = '\0';
    return names[index];
}

const char* GetCabaikuFixedName() { return ClubRivalHostessNameText; }

bool ReplaceCabaikuGirlName(uint32_t index, char* text, size_t size, const char* placeholder) {
    const char* name = GetCabaikuGirlName(index);
    if (name == nullptr || text == nullptr || size == 0 || placeholder == nullptr || placeholder[0] == '\0') return false;
    const size_t nameLength = std::strlen(name), placeholderLength = std::strlen(placeholder);
    size_t length = strnlen(text, size);
    if (length == size) return false;  // no terminator inside the buffer
    size_t padding = 0;
    bool replaced = false;
    for (size_t at = 0; at + placeholderLength <= length;) {
        if (std::memcmp(text + at, placeholder, placeholderLength) != 0) {
            ++at;
            continue;
        }
        const size_t newLength = length - placeholderLength + nameLength;
        // The terminator counts too: with size 16 a new length of 15 fits and 16 does not. A
        // misfit ends the pass, keeping the replacements already made.
        if (newLength + 1 > size) break;
        // The tail, terminator included, moves before the name is written, since a longer name
        // would overwrite its start.
        std::memmove(text + at + nameLength, text + at + placeholderLength, length - at - placeholderLength + 1);
        std::memcpy(text + at, name, nameLength);
        padding += nameLength > placeholderLength ? nameLength - placeholderLength : placeholderLength - nameLength;
        length = newLength;
        at += nameLength;
        replaced = true;
    }
    // The carriage returns follow the terminator, as far as the buffer reaches.
    for (size_t k = 0; k < padding && length + 1 + k < size; ++k) text[length + 1 + k] = 13;
    return replaced;
}
