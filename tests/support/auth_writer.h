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

struct AuthElementSpec {
    int64_t at32 = kAuthNone;  // place in the text area, or none
    int64_t at36 = kAuthNone;
};

struct AuthNodeSpec {
    std::vector<AuthElementSpec> elements;
    bool no_element_array = false;  // element offset 0 (the count is still written)
    int64_t at104 = kAuthNone;
    std::vector<AuthNodeSpec> children;
};

struct AuthDescriptionSpec {
    int64_t at4 = kAuthNone;
    int64_t at16 = kAuthNone;
    int32_t count28 = 0;
    int64_t at32 = kAuthNone;
    std::vector<AuthNodeSpec> top;
    uint32_t text_bytes = 64;
};

struct AuthResourceSpec {
    std::vector<AuthElementSpec> records;  // at32/at36 stand for the offsets at 24 and 28
    bool no_record_array = false;
    uint32_t text_bytes = 64;
};

struct AuthLayout {
    uint32_t region_bytes = 0;           // the root's size word
    uint32_t text_start = 0;             // file offset of the text area
    std::vector<uint32_t> nodes;         // file offsets, depth first (a node, its children, then its next)
    std::vector<uint32_t> element_arrays;  // per node in the same order; 0 for none
    uint32_t records = 0;                // resource file: offset of the record array
};

std::string write_auth_description(const AuthDescriptionSpec& spec, AuthLayout* layout = nullptr);
std::string write_auth_resources(const AuthResourceSpec& spec, AuthLayout* layout = nullptr);

// Big-endian word access for making broken files.
uint32_t auth_word(const std::string& bytes, size_t offset);
void auth_set_word(std::string& bytes, size_t offset, uint32_t value);

}  // namespace zelk_test
