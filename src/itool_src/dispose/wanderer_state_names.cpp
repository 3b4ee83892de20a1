/*
 * Builds a fixed-size list of names and kinds from a text file and looks entries up by name or
 * position. Loading reads the file into one zero-ended buffer, cuts it into lines and appends one
 * entry per line; the buffer is freed afterwards because the entries hold their own copies.
 * Loading again appends until the list is full, so a fresh list needs a clear first.
 */
#include "src/itool_src/dispose/wanderer_state_names.h"

#include <algorithm>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/format.h"
#include "engine/system/file_request.h"
#include "platform/os/message_box.h"
#include "port/utf8_file.h"
#include "src/itool_src/dispose/wanderer_state_decl.h"

namespace {

bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == '"' || c == ','; }
bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// entries points into this object's own storage, so a bytewise copy would still point at the first
// object.
WandererStateNameList::WandererStateNameList() : entries(storage) { std::memset(storage, 0, sizeof storage); }

void WandererStateNameList::Clear() { count = 0; }

char* WandererStateNameList::LoadText(const char* path) {
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) return nullptr;
    const int64_t size = vqd::file_get_size(file);
    // The upper limit lets the size fit the 32-bit read length with room for the terminator.
    if (size < 0 || size >= int64_t(UINT32_MAX)) {
        vqd::file_close(file);
        return nullptr;
    }
    auto* text = static_cast<char*>(vqd::mem_alloc(size_t(size) + 1, 16));
    if (text == nullptr) {
        vqd::file_close(file);
        return nullptr;
    }
    std::memset(text, 0, size_t(size) + 1);
    // A short read leaves the rest zero: the text ends where the data did.
    vqd::file_read(file, text, uint32_t(size));
    vqd::file_close(file);
    return text;
}

int32_t WandererStateNameList::ReadLine(char* destination, const char** cursor, size_t capacity) {
    const char* p = *cursor;
    size_t n = 0;
    for (;; ++p) {
        const char c = *p;
        if (c == '\n' || c == '\0') {
            // n also counts bytes that were passed over, so n < capacity shows that the CR really
            // is in the destination. The text "ab" CR LF reaches n = 3 and becomes "ab".
            if (c == '\n' && n > 0 && n < capacity && destination[n - 1] == '\r') --n;
            if (capacity > 0) destination[std::min(n, capacity - 1)] = '\0';
            *cursor = p + 1;
            return c == '\n' ? 0 : 1;
        }
        // Bytes past the destination's room are passed over.
        if (n + 1 < capacity) destination[n] = c;
        ++n;
    }
}

void WandererStateNameList::Tokenize(char (*words)[kWordBytes], const char* line) {
    uint32_t found = 0;
    for (const char* p = line; *p != '\0';) {
        if (IsWordSeparator(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (*p != '\0' && !IsWordSeparator(*p)) ++p;
        if (found < kWords) {
            const size_t n = std::min(size_t(p - start), kWordBytes - 1);
            std::memcpy(words[found], start, n);
            words[found][n] = '\0';
        }
        ++found;
    }
}

// A blank line still takes an entry, with an empty name and kind 0. With a bracket, the name is
// the run of name bytes after it: "X(WDR_A, 1)" gives WDR_A and kind 1. Without one it is the
// first word.
void WandererStateNameList::Append(const char* line) {
    if (count >= kCapacity) return;
    WandererStateName& entry = entries[count];
    // Clearing the entry supplies the terminator, as at most 259 bytes are copied over it.
    std::memset(&entry, 0, sizeof entry);
    const size_t room = sizeof entry.name - 1;
    if (const char* open = std::strchr(line, '(')) {
        const char* p = open + 1;
        while (*p == ' ' || *p == '\t' || *p == '(') ++p;
        size_t n = 0;
        while (IsNameByte(p[n])) ++n;
        std::memcpy(entry.name, p, std::min(n, room));
    } else {
        char words[kWords][kWordBytes] = {};
        Tokenize(words, line);
        std::memcpy(entry.name, words[0], std::min(std::strlen(words[0]), room));
    }
    entry.kind = std::strncmp(entry.name, "WDR_", 4) == 0 ? 1 : std::strncmp(entry.name, "NPC_", 4) == 0 ? 2 : 0;
    count += 1;
    addedCount += 1;
}

void WandererStateNameList::Load() {
    char path[260];
    FormatPathBuffer(path, kWandererStatePath);
    char* text = LoadText(path);
    if (text == nullptr) return;
    const char* cursor = text;
    char line[kLineBytes];
    // Only lines ended by LF count: what follows the last one is not a line.
    while (ReadLine(line, &cursor) == 0) Append(line);
    vqd::mem_free(text);
}

const WandererStateName* WandererStateNameList::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (uint64_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
    if (name[0] != '\0') {
        char message[320];
        vqd::snprintf(message, int32_t(sizeof message), kNotFoundFormat, name);
        plat::os::SystemMessageBoxA(nullptr, message, nullptr, plat::os::kMbOk);
    }
    return nullptr;
}

// The pointer leads into the list's storage; after a clear, later appends overwrite the entry.
const WandererStateName* WandererStateNameList::At(uint32_t index) const {
    return index < count ? &entries[index] : nullptr;
}
