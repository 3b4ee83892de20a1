#include "src/string_tbl/file_string_tbl.h"

#include <cstring>
#include <vector>

#include "src/string_tbl/string_tbl_binding.h"

namespace {

uint32_t ReadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void WriteNative32(uint8_t* p, int64_t value) {
    const int32_t v = int32_t(value);
    std::memcpy(p, &v, 4);
}
uint32_t ReadNative32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One count or offset field of the image and the big-endian value it held.
struct StringTableField {
    uint32_t at;
    uint32_t value;
};

// Marks [at, at + bytes) as taken; false when a byte of it already is.
bool TakeBytes(std::vector<uint8_t>& taken, uint32_t at, uint32_t bytes) {
    for (uint32_t i = at; i < at + bytes; ++i) {
        if (taken[i] != 0) return false;
        taken[i] = 1;
    }
    return true;
}

// The structure check of the big-endian image: every field it names, in conversion order (header, then per
// table its entry and its array).
bool PlanStringTable(const uint8_t* data, uint32_t size, std::vector<StringTableField>& fields) {
    if (data == nullptr || size < 8 || size > 0x7FFFFFFFu) return false;
    std::vector<uint8_t> taken(size, 0);
    TakeBytes(taken, 0, 8);
    const uint32_t count = ReadBigEndian32(data);
    const auto directory = int32_t(ReadBigEndian32(data + 4));
    fields.push_back({0, count});
    fields.push_back({4, uint32_t(directory)});
    if (directory < 0 || uint64_t(directory) + uint64_t(count) * 8u > size) return false;
    if (count > 0 && directory == 0) return false;
    if (!TakeBytes(taken, uint32_t(directory), count * 8u)) return false;
    for (uint32_t t = 0; t < count; ++t) {
        const uint32_t entry = uint32_t(directory) + t * 8u;
        const uint32_t strings = ReadBigEndian32(data + entry);
        const auto array = int32_t(ReadBigEndian32(data + entry + 4));
        fields.push_back({entry, strings});
        fields.push_back({entry + 4, uint32_t(array)});
        if (array < 0 || uint64_t(array) + uint64_t(strings) * 4u > size) return false;
        if (strings > 0 && array == 0) return false;
        if (!TakeBytes(taken, uint32_t(array), strings * 4u)) return false;
        for (uint32_t s = 0; s < strings; ++s) {
            const uint32_t element = uint32_t(array) + s * 4u;
            const auto offset = int32_t(ReadBigEndian32(data + element));
            fields.push_back({element, uint32_t(offset)});
            if (offset == 0) continue;
            if (offset < 0 || uint32_t(offset) >= size) return false;
            if (std::memchr(data + offset, 0, size - uint32_t(offset)) == nullptr) return false;
        }
    }
    return true;
}

}  // namespace

bool FixUpStringTableImage(uint8_t* data, uint32_t size) {
    std::vector<StringTableField> fields;
    if (!PlanStringTable(data, size, fields)) return false;
    // Counts stay counts; an offset becomes relative to its own field (0 stays 0). Fields come in the plan's
    // order: header count, directory offset, then per table its count, its array offset and its strings.
    size_t i = 0;
    WriteNative32(data + fields[i].at, fields[i].value), ++i;
    WriteNative32(data + fields[i].at, fields[i].value != 0 ? int64_t(fields[i].value) - 4 : 0), ++i;
    const uint32_t count = fields[0].value;
    for (uint32_t t = 0; t < count; ++t) {
        const StringTableField strings = fields[i++];
        const StringTableField array = fields[i++];
        WriteNative32(data + strings.at, strings.value);
        WriteNative32(data + array.at, array.value != 0 ? int64_t(array.value) - array.at : 0);
        for (uint32_t s = 0; s < strings.value; ++s, ++i) {
            const StringTableField& e = fields[i];
            WriteNative32(data + e.at, e.value != 0 ? int64_t(e.value) - e.at : 0);
        }
    }
    // A string that starts inside a count or offset field was reordered with it: it must still end inside
    // the buffer.
    i = 2;
    for (uint32_t t = 0; t < count; ++t) {
        const uint32_t strings = fields[i].value;
        i += 2;
        for (uint32_t s = 0; s < strings; ++s, ++i) {
            const uint32_t offset = fields[i].value;
            if (offset != 0 && std::memchr(data + offset, 0, size - offset) == nullptr) return false;
        }
    }
    return true;
}

CFileStringTbl::~CFileStringTbl() {
    // Only an image that is bound is released; the first word is read only when it is there.
    if (result == 1 && buffer != nullptr && size >= 4 && ReadNative32(static_cast<const uint8_t*>(buffer)) ==
                                                             kStringTableCount &&
        BoundStringTableImage() == buffer)
        ReleaseStringTable();
}

void CFileStringTbl::OnLoaded(uint32_t /*size*/, int32_t /*result*/, uint32_t /*fileHandle*/) {
    if (result != 1) return;
    auto* data = static_cast<uint8_t*>(buffer);
    if (data == nullptr || !FixUpStringTableImage(data, size)) {
        // A malformed file counts as a failed read: nothing of it is used.
        result = 0;
        return;
    }
    if (ReadNative32(data) == kStringTableCount) BindStringTable(data);
}

const char* GetStringTableFileText(uint32_t table, uint32_t string) {
    const CFileStringTbl* f = g_pFileStringTbl;
    // A loader that has not finished, or whose file failed its checks, holds no converted image.
    if (f == nullptr || f->result != 1 || f->buffer == nullptr || f->size < 8) return "";
    const char* text = FindStringTableImageText(f->buffer, table, string);
    return text != nullptr ? text : "";
}
