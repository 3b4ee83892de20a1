// Small containers the system services share: a sorted map from 32-bit ids to pointer-sized values in
// one flat array, growable arrays that own packed strings, and substrings of packed strings.
#pragma once

#include <cstdint>

namespace vqd {

struct packed_string;
struct packed_wstring;

struct sorted_id_map_entry {
    uint32_t id;
    void* value;
};

// Entries in ascending id order, each id at most once. The owner provides the array and its room;
// the map never grows it and refuses a new id once count has reached capacity.
struct sorted_id_map {
    sorted_id_map_entry* entries;
    int32_t count;
    int32_t capacity;
};

// Index of the entry with that id, or -1.
int32_t sorted_id_map_find(const sorted_id_map* map, uint32_t id);
// Address of the value of that id's entry; a missing id is inserted in order with a null value.
// Null when the id is missing and the map is full.
void** sorted_id_map_get(sorted_id_map* map, uint32_t id);

// An array of packed strings (blocks from operator new) that owns what it holds.
struct packed_string_array {
    packed_string* items;
    uint32_t capacity;
    uint32_t count;
};

struct packed_wstring_array {
    packed_wstring* items;
    uint32_t capacity;
    uint32_t count;
};

// Appends the string and takes it over (the caller's handle is cleared); the index it got.
uint32_t packed_string_array_push(packed_string_array* array, packed_string* handle);
uint32_t packed_wstring_array_push(packed_wstring_array* array, packed_wstring* handle);
// Releases the string at the index and closes the gap; an index past the end does nothing.
void packed_string_array_erase(packed_string_array* array, uint32_t index);
void packed_wstring_array_erase(packed_wstring_array* array, uint32_t index);
// Erases the last string; nothing when empty.
void packed_string_array_pop(packed_string_array* array);
void packed_wstring_array_pop(packed_wstring_array* array);

// `out` receives a new string (operator new block) of the characters [first, first + count), cut at
// the source's length; the null handle when the source is empty or first is not below its length.
void packed_string_substr(const packed_string* source, packed_string* out, uint32_t first, uint32_t count);
void packed_wstring_substr(const packed_wstring* source, packed_wstring* out, uint32_t first, uint32_t count);

}  // namespace vqd
