// The language of the game's texts and data paths (0 Japanese, 1 traditional Chinese, 2 Korean, 3 any
// other), the rewrite of "data/pause/" paths into their language folders, and the text look-ups in db
// tables 14 and 4.
#pragma once

#include <cstdint>

// 3 until start-up sets it from the platform language.
inline int g_LanguageIndex = 3;
// The name older callers and tests use for the same index.
inline int& LanguageIndexStandIn = g_LanguageIndex;

inline int GetLanguageIndex() { return g_LanguageIndex; }
// Only the four language indexes are accepted; anything else leaves the index as it was.
inline void SetLanguageIndex(int index) {
    if (index >= 0 && index <= 3) g_LanguageIndex = index;
}

// The suffix of the current language in data paths: "_ja", "_zh", "_ko" or "_en".
inline const char* GetLanguageSuffix() {
    static const char* const kSuffixes[4] = {"_ja", "_zh", "_ko", "_en"};
    const int index = GetLanguageIndex();
    return kSuffixes[index >= 0 && index < 4 ? index : 3];
}

// Size of the buffers the path and name helpers write into.
constexpr uint32_t kLocalizedPathBytes = 260;
constexpr uint32_t kReplacedNameBytes = 256;

// "data/pause/x" becomes "data/pause<suffix>/x" in every language but Japanese; other paths are copied as
// they are. `out` holds `capacity` bytes (always terminated, cut when too long); it may be `path` itself.
char* LocalizePausePath(char* out, const char* path, uint32_t capacity = kLocalizedPathBytes);
// Copies `source` into `out` (`capacity` bytes, always terminated, cut when too long) with every occurrence
// of `find` replaced by `replace`.
void ReplaceAll(const char* source, char* out, const char* find, const char* replace,
                uint32_t capacity = kReplacedNameBytes);
// Formatted printing into a 16-byte buffer (always terminated); the length it would have had.
int FormatShort(char (&out)[16], const char* format, ...);

// The text cell (row, column) of db table 14; "" when the table, the row or the text is missing.
const char* GetDbTable14Text(uint32_t row, uint32_t column);
// The "message" text of the entry of that name in row `row` of db table 4, or the default.
const char* FindDbTable4Message(uint32_t row, const char* name, const char* fallback);
const char* FindDbTable4MessageOr(uint32_t row, const char* name, const char* fallback);
const char* FindDbTable4MessageOrEmpty(uint32_t row, const char* name);
// As above with "|<variant>" after the name in every language but Japanese (variant 0: the name alone); "".
const char* FindDbTable4Text(uint32_t row, const char* name, uint32_t variant);
// The lookup name is `pattern` with `find` replaced by `replace` first.
const char* FindDbTable4MessageReplaced(uint32_t row, const char* pattern, const char* find, const char* replace,
                                        const char* fallback);
// The name FindDbTable4Text looks for (out holds 256 bytes).
void MakeDbTable4LookupName(char* out, const char* name, uint32_t variant);
