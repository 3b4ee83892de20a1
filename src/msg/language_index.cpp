/*
 * Builds the language-dependent strings and reads the texts of db tables 14 and 4. The table 4
 * finders end in one linear search, FindMessage, and differ in how the lookup name is made and in
 * what a miss returns. Names and paths go into fixed-size buffers, are always terminated and are
 * cut rather than overrun.
 */
#include "src/msg/language_index.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/file/db_registry.h"
#include "src/file/db_table.h"

char* LocalizePausePath(char* out, const char* path, uint32_t capacity) {
    if (out == nullptr || capacity == 0) return out;
    if (path == nullptr) {
        out[0] = '\0';
        return out;
    }
    static const char kPause[] = "data/pause/";
    // 11 is the length of the prefix without its terminator, so path + 11 is the remainder: with
    // Korean set, "data/pause/a.bin" becomes "data/pause_ko/a.bin".
    if (std::strncmp(path, kPause, 11) == 0 && GetLanguageIndex() != 0) {
        // `out` may be `path` itself, and snprintf must not read from the buffer it writes, so the
        // new path is built here first.
        char rewritten[kLocalizedPathBytes];
        std::snprintf(rewritten, sizeof(rewritten), "data/pause%s/%s", GetLanguageSuffix(), path + 11);
        std::snprintf(out, capacity, "%s", rewritten);
    } else if (out != path) {
        std::snprintf(out, capacity, "%s", path);
    }
    return out;
}

void ReplaceAll(const char* source, char* out, const char* find, const char* replace, uint32_t capacity) {
    if (out == nullptr || capacity == 0) return;
    // Cleared before `source` is read, so the two must be different buffers: a shared one would
    // read as empty.
    out[0] = '\0';
    if (source == nullptr || source[0] == '\0') return;
    const size_t findLength = find != nullptr ? std::strlen(find) : 0;
    const size_t replaceLength = replace != nullptr ? std::strlen(replace) : 0;
    size_t used = 0;
    auto append = [&](const char* text, size_t n) {
        // `used` never passes capacity - 1, so this cannot wrap, and one byte stays free for the
        // terminator.
        const size_t room = capacity - 1 - used;
        if (n > room) n = room;
        std::memcpy(out + used, text, n);
        used += n;
    };
    const char* p = source;
    while (*p != '\0') {
        // An empty `find` would match at every position without moving `p` on, so it counts as no
        // match and the rest is copied.
        const char* hit = findLength != 0 ? std::strstr(p, find) : nullptr;
        if (hit == nullptr) {
            append(p, std::strlen(p));
            break;
        }
        append(p, size_t(hit - p));
        append(replace, replaceLength);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "a" to "aa" turns "ba" into "baa".
        p = hit + findLength;
    }
    out[used] = '\0';
}

int FormatShort(char (&out)[16], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, sizeof(out), format, args);
    va_end(args);
    return n;
}

const char* GetDbTable14Text(uint32_t row, uint32_t column) {
    const DbTable table = DbGetTableRef(14);
    if (row >= DbTableRowCount(table) || !DbTableRowPresent(table, row)) return "";
    const char* text = DbTableGetText(table, row, column);
    return text != nullptr ? text : "";
}

void MakeDbTable4LookupName(char* out, const char* name, uint32_t variant) {
    std::snprintf(out, kReplacedNameBytes, "%s", name != nullptr ? name : "");
    if (variant == 0 || GetLanguageIndex() == 0) return;
    // The longest suffix, "|4294967295", has 11 characters and fits. Name "x" with variant 2 gives
    // "x|2".
    char suffix[16];
    FormatShort(suffix, "|%u", variant);
    const size_t used = std::strlen(out);
    std::snprintf(out + used, kReplacedNameBytes - used, "%s", suffix);
}

namespace language_lookup {
// The column of db table 4 that holds each row's nested table of entries (the one its schema checks).
constexpr uint32_t kEntriesColumn = 1;

// The entries of row `row` of db table 4 are the rows of the table nested in its entries column.
const char* FindMessage(uint32_t row, const char* name, const char* fallback) {
    const DbTable table = DbGetTableRef(4);
    if (row >= DbTableRowCount(table) || !DbTableRowPresent(table, row)) return fallback;
    const DbTable entries = DbTableGetNested(table, row, kEntriesColumn);
    const uint32_t message = DbTableFindColumn(entries, "message");
    const uint32_t count = DbTableRowCount(entries);
    for (uint32_t i = 0; i < count; ++i) {
        const char* entry = DbTableRowName(entries, i);
        // A null name compares as "" on both sides. The first match wins when names repeat.
        if (std::strcmp(entry != nullptr ? entry : "", name != nullptr ? name : "") != 0) continue;
        const char* text = DbTableGetText(entries, i, message);
        // An entry that exists without text yields "", not the fallback, which is kept for a
        // missing row or name.
        return text != nullptr ? text : "";
    }
    return fallback;
}
}  // namespace language_lookup

const char* FindDbTable4Message(uint32_t row, const char* name, const char* fallback) {
    return language_lookup::FindMessage(row, name, fallback);
}
const char* FindDbTable4MessageOr(uint32_t row, const char* name, const char* fallback) {
    return language_lookup::FindMessage(row, name, fallback);
}
const char* FindDbTable4MessageOrEmpty(uint32_t row, const char* name) {
    return language_lookup::FindMessage(row, name, "");
}
const char* FindDbTable4Text(uint32_t row, const char* name, uint32_t variant) {
    char lookup[kReplacedNameBytes];
    // There is no second try with the bare name: if only "x" exists, variant 2 outside Japanese
    // gives "".
    MakeDbTable4LookupName(lookup, name, variant);
    return language_lookup::FindMessage(row, lookup, "");
}
const char* FindDbTable4MessageReplaced(uint32_t row, const char* pattern, const char* find, const char* replace,
                                        const char* fallback) {
    char lookup[kReplacedNameBytes];
    ReplaceAll(pattern, lookup, find, replace);
    return language_lookup::FindMessage(row, lookup, fallback);
}
