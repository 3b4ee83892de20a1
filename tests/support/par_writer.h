// Builds ".par" archives in memory for tests: nested folders from '/'-separated member paths, names kept
// in the case given (sorted as the loader will see them, lower-cased), plain or KVLZ members, either byte
// order, members placed by the writer or at a chosen offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ParMember {
    std::string path;       // "folder/sub/Name.bin"
    std::string data;       // the unpacked bytes
    int kvlz_version = 0;   // 0 stored plainly, 1 or 2 KVLZ-compressed
    int64_t offset = -1;    // where the data goes in the file; -1 lets the writer place it
};

struct ParOptions {
    bool big_endian = false;
    // Members of at most 2,048 stored bytes are packed one after the other (never across a sector);
    // larger ones start on a sector boundary.
    bool pack_small = true;
};

struct ParLayout {
    uint32_t folder_count = 0;
    uint32_t file_count = 0;
    uint32_t folder_offset = 0;
    uint32_t file_offset = 0;
    uint32_t header_size = 0;            // 32 + 96 x (folders + files)
    std::vector<std::string> file_names;  // in file-table order, full paths as given
    std::vector<uint64_t> data_offsets;   // per file, in file-table order
    std::vector<uint32_t> stored_sizes;
};

// The archive's bytes; the layout when asked for.
std::string write_par(const std::vector<ParMember>& members, const ParOptions& options = {},
                      ParLayout* layout = nullptr);

// Index of a member in the file table by the path given to the writer, or -1.
int par_file_index(const ParLayout& layout, const std::string& path);

// Word access in the archive's byte order.
uint32_t par_word(const std::string& bytes, size_t offset, bool big_endian = false);
void par_set_word(std::string& bytes, size_t offset, uint32_t value, bool big_endian = false);

// Bytes that compress well, and bytes that don't.
std::string compressible_bytes(size_t n, uint32_t seed = 7);

// Writes bytes to a file (directories must exist); false on failure.
bool write_file_bytes(const std::string& path, const std::string& bytes);

}  // namespace zelk_test
