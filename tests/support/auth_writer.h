// Builds the two big-endian files of a cut-scene pack for tests: the description (a 16-byte header, the root,
// a tree of nodes with their 128-byte elements) and the resource list (root and 128-byte records). A text
// area follows the word region; offset fields name places in it (-1 for none), so that a test can check
// where each converted offset leads. The layout tells where everything was put.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

constexpr int64_t kAuthNone = -1;

// A word of a record at a byte offset (big-endian as stored; floats by their bits, auth_float_bits).
struct AuthWordAt {
    uint32_t at = 0;
    uint32_t value = 0;
};

struct AuthElementSpec {
    int64_t at32 = kAuthNone;  // place in the text area, or none
    int64_t at36 = kAuthNone;
    // Words of the record (a clip's kind, flags, resource id, start and end) in place of the marker word.
    std::vector<AuthWordAt> words = {};
};

uint32_t auth_float_bits(float f);
// A 128-byte clip record of a node: kind, flags, resource id (first word) and the window [start, end).
AuthElementSpec auth_clip(uint32_t kind, uint32_t resource_id, float start, float end, uint32_t flags = 0);

struct AuthNodeSpec {
    uint32_t kind = 0;         // node word 0
    uint32_t id = 0;           // the first word of the 16-byte id at byte 8 (the others 0)
    uint32_t path_flags = 0;   // word 16
    std::vector<AuthElementSpec> elements;
    bool no_element_array = false;  // element offset 0 (the count is still written)
    int64_t at104 = kAuthNone;
    std::vector<AuthNodeSpec> children;
};

// A section or a cut: [start, end) in frames.
struct AuthSpan {
    float start = 0.0f;
    float end = 0.0f;
};

// A resource entry: kind and the first word of its 16-byte id (the others 0).
struct AuthResourceEntry {
    uint32_t kind = 0;
    uint32_t id = 0;
};

struct AuthDescriptionSpec {
    // Arrays placed in the word region; when one is given it takes the place of the text-area target and
    // the count of its offset (sections: at4 and word 8, resources: at16 and word 20, cuts: at32 and count28).
    std::vector<AuthSpan> sections;
    std::vector<AuthResourceEntry> resources;
    std::vector<AuthSpan> cuts;
    float end_time = 0.0f;  // word 24
    int64_t at4 = kAuthNone;
    int64_t at16 = kAuthNone;
    int32_t count28 = 0;
    int64_t at32 = kAuthNone;
    std::vector<AuthNodeSpec> top;
    uint32_t text_bytes = 64;
};

struct AuthResourceSpec {
    std::vector<AuthElementSpec> records;  // at32/at36 stand for the offsets at 24 and 28
    std::vector<uint32_t> record_ids;      // the first word of each record's id at byte 8 (0 when not given)
    bool no_record_array = false;
    uint32_t text_bytes = 64;
    // The text area's bytes (names, NUL-terminated); letters fill it when empty.
    std::string text;
};

struct AuthLayout {
    uint32_t region_bytes = 0;           // the root's size word
    uint32_t text_start = 0;             // file offset of the text area
    std::vector<uint32_t> nodes;         // file offsets, depth first (a node, its children, then its next)
    std::vector<uint32_t> element_arrays;  // per node in the same order; 0 for none
    uint32_t records = 0;                // resource file: offset of the record array
};

std::string write_auth_description(const AuthDescriptionSpec& spec, AuthLayout* layout = nullptr);
// A 16-byte id whose first word is the given one, as the scene reads it after conversion (native words).
std::string auth_id(uint32_t first);
std::string write_auth_resources(const AuthResourceSpec& spec, AuthLayout* layout = nullptr);

// Big-endian word access for making broken files.
uint32_t auth_word(const std::string& bytes, size_t offset);
void auth_set_word(std::string& bytes, size_t offset, uint32_t value);

}  // namespace zelk_test
