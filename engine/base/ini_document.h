// The engine's settings-file document: an INI file loaded whole into sections of key/value pairs,
// queried and changed by name, and written back in one piece (in first-appearance order) when changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class isl_allocator;

constexpr uint32_t kIniFail = 0x80004005;             // E_FAIL
constexpr uint32_t kIniCreateIfMissing = 0x1;         // create flag: make an empty file when none exists
constexpr uint32_t kIniChanged = 0x80000000u;         // document flag: unsaved changes
constexpr size_t kIniPathSize = 260;

// One key of a section: its value is an exact copy of what was stored (or null).
struct ini_entry {
    avl_link link;
    isl_allocator* allocator;
    uint32_t number;  // creation number, 1 for the first key of its section
    char* value;
    char* key;
};

// One [section]: its keys in a tree ordered by key.
struct ini_section {
    avl_link link;
    isl_allocator* allocator;
    uint32_t number;  // creation number, 1 for the first section of the document
    uint32_t next_key_number;
    char* name;
    uint64_t keys;  // tree root of ini_entry
};

struct ini_document {
    uint64_t sections;  // tree root of ini_section, ordered by name
    isl_allocator* allocator;
    uint32_t flags;  // kIniChanged while there are unsaved changes
    uint32_t next_section_number;
    char path[kIniPathSize];
};

// Loads the file at path (flags: kIniCreateIfMissing). Null when it cannot be loaded or memory is short.
ini_document* ini_document_create(const char* path, uint32_t flags, isl_allocator* allocator);
// Saves when changed, then frees the document and everything in it.
void ini_document_release(ini_document* document);
// 1 when there is nothing to save, 0 after writing, kIniFail when the text buffer cannot be had or the
// file cannot be written (the changes then stay marked and the old file stays whole).
uint32_t ini_document_save(ini_document* document);

int32_t ini_get_int(ini_document* document, const char* section, const char* key, int32_t default_value);
float ini_get_float(ini_document* document, const char* section, const char* key, float default_value);
// Copies the value (or else default_text) into out; returns the length of the text in out.
size_t ini_get_string(ini_document* document, const char* section, const char* key, const char* default_text,
                      char* out, size_t out_size);

// Stores value as given; true when an entry was created or changed.
bool ini_set_raw(ini_document* document, const char* section, const char* key, const char* value);
bool ini_set_int(ini_document* document, const char* section, const char* key, int32_t value, bool save);
// Stores the text between double quotes.
bool ini_set_string(ini_document* document, const char* section, const char* key, const char* text, bool save);
// Stores the value formatted with "%f", between double quotes.
bool ini_set_float(ini_document* document, const char* section, const char* key, float value, bool save);

// Lookups by exact name (not trimmed); null when absent.
ini_section* ini_find_section(ini_document* document, const char* name);
ini_entry* ini_find_entry(ini_section* section, const char* key);

// One entry's value read with the same trimming and quote rules as the document getters.
int32_t ini_entry_get_int(const ini_entry* entry, int32_t default_value);
float ini_entry_get_float(const ini_entry* entry, float default_value);
size_t ini_entry_get_string(const ini_entry* entry, const char* default_text, char* out, size_t out_size);

}  // namespace vqd
