// Writes string-table files (big-endian, the only byte order the format has) for tests, fuzz seeds and the
// generated data tree: a header, the directory, the string-offset arrays, then the strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk_test {

// Table t, string s: the text, or nullopt for an absent string (offset 0). An empty table has count 0 and
// array offset 0.
using StringTableTexts = std::vector<std::vector<std::optional<std::string>>>;

struct StringTableDamage {
    int32_t badStringOffsetTable = -1;  // this table's first string offset points past the end of the file
    int32_t badArrayOffsetTable = -1;   // this table's array offset points past the end of the file
    bool badDirectoryOffset = false;    // the directory offset points past the end of the file
    bool unterminatedLastString = false;  // the last string loses its NUL (the file ends inside it)
    uint32_t cutBytes = 0;              // the file is this many bytes shorter
    int32_t tableCountOverride = -1;    // the header claims this many tables
};

std::string write_string_table(const StringTableTexts& tables, const StringTableDamage& damage = {});

// The texts of a string table of the one shape the program binds: `count` tables (856 unless a test asks for
// another), each as long as the program's text catalogue has elements for it (the tables the catalogue does
// not use are empty), every string "t<table>_<string>" followed by the printf conversions its readers pass.
StringTableTexts full_string_table_texts(uint32_t count = 856);
// The text full_string_table_texts gives string `s` of table `t` (with the conversions of the element it feeds).
std::string full_string_table_text(uint32_t t, uint32_t s);

// Offsets of the header fields and of the directory (which follows the header).
constexpr size_t kStringTableCountOffset = 0;
constexpr size_t kStringTableDirectoryOffset = 4;
constexpr size_t kStringTableDirectoryStart = 8;

}  // namespace zelk_test
