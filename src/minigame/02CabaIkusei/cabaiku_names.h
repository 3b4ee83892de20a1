// The names of the four hostesses raised in the club-training game: the name the player typed into her
// record, else her built-in name; and the in-place replacement of a name placeholder in a text.
#pragma once

#include <cstddef>
#include <cstdint>

// The built-in names, used while a hostess has no name of her own.
inline const char* const CabaikuGirlDefaultNames[4] = {"ホステスA", "ホステスB", "ホステスC", "ホステスD"};
inline const char* CabaikuGirlDefaultName(uint32_t index) { return index < 4 ? CabaikuGirlDefaultNames[index] : nullptr; }

// Null for 4 or more; the name field of hostess n (read up to its 32 bytes) when its first byte is not zero;
// otherwise her built-in name.
const char* GetCabaikuGirlName(uint32_t index);
// The rival hostess's name: the fixed character name of the string table that the talk scripts insert
// (empty until the string table is bound).
const char* GetCabaikuFixedName();
// Replaces, in place, every occurrence of the placeholder in the text by hostess n's name, never writing past
// size bytes (a replacement that does not fit is left out); then writes carriage returns (13) after the text,
// as many as the summed length differences of the replacements, within the buffer. False when nothing was
// replaced (no name, no placeholder, or it did not fit).
bool ReplaceCabaikuGirlName(uint32_t index, char* text, size_t size, const char* placeholder);
