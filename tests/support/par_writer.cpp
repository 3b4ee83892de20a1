/*
 * Turns a flat list of members into an archive image in two passes. The first pass sorts the paths
 * into a folder tree, numbers folders and files, compresses what asks for it and gives every
 * member an offset; only then is the size known and the buffer allocated. The second pass fills in
 * the header, names, records and data at those fixed places. Folder and file numbers come from the
 * order of the sorted maps, so names, records and layout lists must all be written in that same
 * order.
 */
#include "tests/support/par_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "engine/system/kvlz.h"

namespace zelk_test {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

// The 64-byte cell a name sorts by once the loader has lower-cased it.
std::string sort_key(const std::string& name) {
    // Cutting to 63 bytes keeps a zero at the end of the cell. Names that differ only in ASCII
    // case, or only after byte 63, get the same key.
    std::string key = lower(name).substr(0, 63);
    key.resize(64, '\0');
    return key;
}

struct Folder {
    std::string name;
    std::map<std::string, std::unique_ptr<Folder>> folders;  // by sort key
    std::map<std::string, size_t> files;                     // sort key -> member index
    uint32_t index = 0;
};

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and an empty path gives no parts.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The buffer must already reach offset + 4; nothing here grows it.
void put_word(std::string& bytes, size_t offset, uint32_t value, bool big) {
    if (big) value = __builtin_bswap32(value);
    std::memcpy(&bytes[offset], &value, 4);
}

}  // namespace

uint32_t par_word(const std::string& bytes, size_t offset, bool big_endian) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return big_endian ? __builtin_bswap32(v) : v;
}

void par_set_word(std::string& bytes, size_t offset, uint32_t value, bool big_endian) {
    put_word(bytes, offset, value, big_endian);
}

std::string compressible_bytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        // The state changes once per 64 bytes and the shift repeats every 16, so each 64-byte
        // block is one 16-byte pattern four times over.
        if (i % 64 == 0) x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>("abcdefgh"[(x >> (i % 16)) & 7]);
    }
    return s;
}

bool write_file_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Compares with the path exactly as the writer was given it, case included, not with the sort key.
int par_file_index(const ParLayout& layout, const std::string& path) {
    for (size_t i = 0; i < layout.file_names.size(); ++i)
        if (layout.file_names[i] == path) return static_cast<int>(i);
    return -1;
}

std::string write_par(const std::vector<ParMember>& members, const ParOptions& options, ParLayout* layout_out) {
    Folder root;
    for (size_t m = 0; m < members.size(); ++m) {
        std::vector<std::string> parts = split(members[m].path);
        Folder* f = &root;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            auto& slot = f->folders[sort_key(parts[i])];
            // The first spelling of a folder is the one kept: "Data/a" and then "data/b" share one
            // folder named "Data".
            if (!slot) {
                slot = std::make_unique<Folder>();
                slot->name = parts[i];
            }
            f = slot.get();
        }
        // A later member with the same key in the same folder replaces the earlier one, so the
        // file count can be lower than the number of members.
        f->files[sort_key(parts.empty() ? std::string() : parts.back())] = m;
    }

    // Folders breadth-first, so that every folder's children are one contiguous range; files by folder.
    std::vector<Folder*> order{&root};
    // The list grows while it is walked, so this must go by index: push_back can invalidate
    // iterators.
    for (size_t i = 0; i < order.size(); ++i)
        for (auto& [key, child] : order[i]->folders) order.push_back(child.get());
    for (uint32_t i = 0; i < order.size(); ++i) order[i]->index = i;
    std::vector<size_t> file_members;
    std::vector<uint32_t> first_file(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        first_file[i] = static_cast<uint32_t>(file_members.size());
        for (auto& [key, m] : order[i]->files) file_members.push_back(m);
    }

    const uint32_t folder_count = static_cast<uint32_t>(order.size());
    const uint32_t file_count = static_cast<uint32_t>(file_members.size());
    ParLayout layout;
    layout.folder_count = folder_count;
    layout.file_count = file_count;
    // With only the root and one file: folder records at 32 + 64 x 2 = 160, file records at 192,
    // header end at 224.
    layout.header_size = 32 + 96 * (folder_count + file_count);
    layout.folder_offset = 32 + 64 * (folder_count + file_count);
    layout.file_offset = layout.folder_offset + 32 * folder_count;

    // Stored forms.
    std::vector<std::string> stored(file_count);
    for (uint32_t j = 0; j < file_count; ++j) {
        const ParMember& m = members[file_members[j]];
        stored[j] = m.data;
        if (m.kvlz_version != 0) {
            std::string packed(m.data.size() + 64, '\0');
            const int32_t n = vqd::kvlz_compress_into(packed.data(), static_cast<uint32_t>(packed.size()), m.data.data(),
                                                      static_cast<uint32_t>(m.data.size()), m.kvlz_version);
            // When compression yields nothing, the member keeps its plain bytes.
            if (n > 0) stored[j] = packed.substr(0, static_cast<size_t>(n));
        }
    }

    // Placement.
    uint64_t cursor = (layout.header_size + 2047) / 2048 * 2048;
    std::vector<uint64_t> offsets(file_count);
    uint64_t end = layout.header_size;
    for (uint32_t j = 0; j < file_count; ++j) {
        const ParMember& m = members[file_members[j]];
        const uint64_t size = stored[j].size();
        // A chosen offset neither moves the cursor nor is checked for overlap; where ranges meet,
        // the later write wins.
        if (m.offset >= 0) {
            offsets[j] = static_cast<uint64_t>(m.offset);
        } else {
            // A small member moves to the next sector only if it would cross into it. From cursor
            // 2048, 1500 bytes go at 2048; 600 more would need 1500 + 600 = 2100 bytes of that
            // sector, so they go at 4096. A small member may also fill the tail of a large one's
            // last sector.
            if (size > 2048 || !options.pack_small || cursor % 2048 + size > 2048) cursor = (cursor + 2047) / 2048 * 2048;
            offsets[j] = cursor;
            cursor += size;
        }
        // Chosen offsets can lie in any order, so the file's end is the furthest end seen, not the
        // last one.
        end = std::max(end, offsets[j] + size);
    }
    std::string bytes((end + 2047) / 2048 * 2048, '\0');
    const bool big = options.big_endian;
    std::memcpy(&bytes[0], "PARC", 4);
    // The order mark is a single byte, so it reads the same whichever order the words use.
    bytes[5] = big ? 1 : 0;
    put_word(bytes, 16, folder_count, big);
    put_word(bytes, 20, layout.folder_offset, big);
    put_word(bytes, 24, file_count, big);
    put_word(bytes, 28, layout.file_offset, big);
    for (uint32_t i = 0; i < folder_count; ++i) {
        const std::string& name = i == 0 ? std::string(".") : order[i]->name;
        std::memcpy(&bytes[32 + 64 * i], name.data(), std::min<size_t>(name.size(), 63));
        const size_t at = layout.folder_offset + 32 * i;
        uint32_t first_child = 0;
        // The map's first child was also numbered first, so the children are the indices from here
        // up to the folder count just below.
        if (!order[i]->folders.empty()) first_child = order[i]->folders.begin()->second->index;
        put_word(bytes, at, static_cast<uint32_t>(order[i]->folders.size()), big);
        put_word(bytes, at + 4, first_child, big);
        put_word(bytes, at + 8, static_cast<uint32_t>(order[i]->files.size()), big);
        put_word(bytes, at + 12, first_file[i], big);
    }
    for (uint32_t j = 0; j < file_count; ++j) {
        const ParMember& m = members[file_members[j]];
        const std::vector<std::string> parts = split(m.path);
        const std::string name = parts.empty() ? std::string() : parts.back();
        std::memcpy(&bytes[32 + 64 * (folder_count + j)], name.data(), std::min<size_t>(name.size(), 63));
        const size_t at = layout.file_offset + 32 * j;
        // Marked by size, so a member that stayed plain after a failed compression gets 0.
        put_word(bytes, at, m.kvlz_version != 0 && stored[j].size() != m.data.size() ? 0x80000000u : 0, big);
        put_word(bytes, at + 4, static_cast<uint32_t>(m.data.size()), big);
        put_word(bytes, at + 8, static_cast<uint32_t>(stored[j].size()), big);
        put_word(bytes, at + 12, static_cast<uint32_t>(offsets[j]), big);
        // Bits 32-35 of the offset go here and the low 32 bits at + 12: 0x100000800 is stored as
        // 0x800 and 1.
        put_word(bytes, at + 20, static_cast<uint32_t>(offsets[j] >> 32) & 0xF, big);
        std::memcpy(&bytes[offsets[j]], stored[j].data(), stored[j].size());
        layout.file_names.push_back(m.path);
        layout.data_offsets.push_back(offsets[j]);
        layout.stored_sizes.push_back(static_cast<uint32_t>(stored[j].size()));
    }
    if (layout_out != nullptr) *layout_out = layout;
    return bytes;
}

}  // namespace zelk_test
