/*
 * Matches names against '*' and '?' patterns without regard to case, and offers the
 * last-occurrence search and character replacement as functions of their own. The narrow and wide
 * entry points share templates, with a rules type supplying lower-casing, difference and search
 * for each width. File name matching splits name and pattern at their last dots and runs the
 * general matcher on each part. Matching works on lower-cased stack copies, so the caller's
 * strings stay unchanged, while the replace functions edit in place.
 */
#include "engine/base/wildcard.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/string_func.h"

// The aligned block loads below may read up to 15 bytes past the terminator, never past the page
// that holds it; the sanitizers cannot know that, so these functions are not instrumented.
#define ZELK_BLOCK_READS __attribute__((no_sanitize_address, no_sanitize_thread))

namespace vqd {

namespace {

// Counts the terminator, so 259 characters is the longest text or pattern that fits.
constexpr int kWorkChars = 260;

template <typename Char>
size_t length_of(const Char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Per-width rules: how copies are lower-cased and how a stop is turned into a result.
struct narrow_rules {
    using Char = char;
    static void lower(char* text) { str_lower(text); }
    // Bytes from 0x80 up count as negative here, so 0xE9 gives -23 and sorts below ASCII. The wide
    // version compares unsigned values.
    static int difference(char a, char b) {
        return static_cast<int>(static_cast<signed char>(a)) - static_cast<int>(static_cast<signed char>(b));
    }
    static const char* rfind(const char* text, const char* sub) { return str_rfind(text, sub); }
    // Room for a whole name before it is split. Each part must still fit kWorkChars when compare
    // receives it.
    static constexpr int kNameChars = 272;
};

struct wide_rules {
    using Char = char16_t;
    static void lower(char16_t* text) { wstr_lower(text); }
    static int difference(char16_t a, char16_t b) { return static_cast<int>(a) - static_cast<int>(b); }
    static const char16_t* rfind(const char16_t* text, const char16_t* sub) { return wstr_rfind(text, sub); }
    static constexpr int kNameChars = 264;
};

template <typename Rules>
int compare(const typename Rules::Char* text_in, const typename Rules::Char* pattern_in) {
    using Char = typename Rules::Char;
    const size_t text_length = length_of(text_in);
    const size_t pattern_length = length_of(pattern_in);
    // The same -1 can also be an ordinary difference, such as 'a' against 'b', so callers can rely
    // only on zero or non-zero.
    if (text_length >= kWorkChars || pattern_length >= kWorkChars) return -1;

    Char text[kWorkChars];
    Char pattern[kWorkChars];
    std::memcpy(text, text_in, (text_length + 1) * sizeof(Char));
    std::memcpy(pattern, pattern_in, (pattern_length + 1) * sizeof(Char));
    Rules::lower(text);
    Rules::lower(pattern);

    size_t t = 0;
    size_t p = 0;
    while (pattern[p] != 0) {
        const Char c = pattern[p];
        if (c == '*') {
            // A run of '*' and '?' after a '*' (an empty segment) acts as one '*' after the '?'s:
            // each '?' takes one text character while there is one.
            ++p;
            while (pattern[p] == '*' || pattern[p] == '?') {
                // The check for the end of the text keeps t from passing the terminator; a '?'
                // with nothing left to take is simply dropped.
                if (pattern[p] == '?' && text[t] != 0) ++t;
                ++p;
            }
            if (pattern[p] == 0) return 0;  // a trailing '*' matches whatever is left
            size_t end = p;
            while (pattern[end] != 0 && pattern[end] != '*' && pattern[end] != '?') ++end;
            const Char saved = pattern[end];
            // The segment is terminated in place for the search and restored right after, because
            // the loop still has to see the '*' or '?' that stood there.
            pattern[end] = 0;
            // Searching from text + t means t never moves back. Taking the last occurrence lets
            // "*.txt" match "a.txt.txt": it is found at 5, t becomes 9 and the text is used up.
            // The first occurrence would leave ".txt" over.
            const Char* found = Rules::rfind(text + t, pattern + p);
            pattern[end] = saved;
            if (found == nullptr) return 1;  // the segment does not occur: no match
            t = static_cast<size_t>(found - text) + (end - p);
            p = end;
            continue;
        }
        if (c == '?') {
            if (text[t] != 0) ++t;
        } else {
            // At the end of the text text[t] is 0 and c is not, so this returns before t can step
            // past the terminator.
            if (text[t] != c) return Rules::difference(text[t], c);
            ++t;
        }
        ++p;
    }
    // The pattern is used up here, so the result is 0 only if the text has ended too.
    return Rules::difference(text[t], pattern[p]);
}

// Works on const and writable text alike, so it can inspect the caller's pattern and also give a
// pointer for cutting the copies.
template <typename Char>
Char* last_dot(Char* text) {
    Char* dot = nullptr;
    for (Char* q = text; *q != 0; ++q) {
        if (*q == '.') dot = q;
    }
    return dot;
}

template <typename Rules>
int compare_filename(const typename Rules::Char* name_in, const typename Rules::Char* pattern_in) {
    using Char = typename Rules::Char;
    const Char* pattern_dot = last_dot(pattern_in);
    // A pattern whose last dot is its first character, such as ".txt", is matched against the
    // whole name without splitting.
    if (pattern_dot == pattern_in) return compare<Rules>(name_in, pattern_in);

    constexpr size_t kChars = Rules::kNameChars;
    const size_t name_length = length_of(name_in);
    const size_t pattern_length = length_of(pattern_in);
    if (name_length >= kChars || pattern_length >= kChars) return -1;
    Char name[kChars];
    Char pattern[kChars];
    std::memcpy(name, name_in, (name_length + 1) * sizeof(Char));
    std::memcpy(pattern, pattern_in, (pattern_length + 1) * sizeof(Char));

    static constexpr Char kEmpty[1] = {0};
    // A name without a dot has an empty extension, which is why "readme" matches "*.*": the base
    // matches '*' and so does the empty text.
    const Char* extension = kEmpty;
    if (Char* dot = last_dot(name)) {
        *dot = 0;
        extension = dot + 1;
    }
    Char* extension_pattern = last_dot(pattern);
    if (extension_pattern != nullptr) *extension_pattern++ = 0;

    const int base = compare<Rules>(name, pattern);
    if (base != 0) return base;
    // The base matched but the pattern has no dot, so the result is forced to non-zero; "*" alone
    // matches no file name.
    if (extension_pattern == nullptr) return 1;
    return compare<Rules>(extension, extension_pattern);
}

template <typename Char>
const Char* rfind(const Char* text, const Char* sub) {
    const size_t sub_length = length_of(sub);
    const size_t text_length = length_of(text);
    if (sub_length == 0) return text + text_length;
    if (sub_length == 1) {
        for (size_t i = text_length; i-- > 0;) {
            if (text[i] == sub[0]) return text + i;
        }
        return nullptr;
    }
    // Must come before the subtraction below, which is unsigned and would wrap for a text shorter
    // than sub.
    if (text_length < sub_length) return nullptr;
    // Starts at the last place where sub still fits: for "abcabc" and "bc" the first index tried
    // is 4. The first and last characters are compared first to avoid most memcmp calls.
    for (size_t i = text_length - sub_length + 1; i-- > 0;) {
        const Char* at = text + i;
        if (at[0] == sub[0] && at[sub_length - 1] == sub[sub_length - 1] &&
            std::memcmp(at, sub, sub_length * sizeof(Char)) == 0) {
            return at;
        }
    }
    return nullptr;
}

}  // namespace

int wildcard_compare(const char* text, const char* pattern) { return compare<narrow_rules>(text, pattern); }
int wwildcard_compare(const char16_t* text, const char16_t* pattern) { return compare<wide_rules>(text, pattern); }

int filename_wildcard_compare(const char* name, const char* pattern) {
    return compare_filename<narrow_rules>(name, pattern);
}
int wfilename_wildcard_compare(const char16_t* name, const char16_t* pattern) {
    return compare_filename<wide_rules>(name, pattern);
}

const char* str_rfind(const char* text, const char* sub) { return rfind(text, sub); }
const char16_t* wstr_rfind(const char16_t* text, const char16_t* sub) { return rfind(text, sub); }

ZELK_BLOCK_READS char* str_replace_char(char* text, char find, char replacement) {
    // The terminator is not a character of the text, so a request to replace it changes nothing.
    if (find == '\0') return text;
    if (replacement == '\0') {
        // The first occurrence becomes the terminator; nothing behind it is part of the text.
        if (char* at = std::strchr(text, find)) *at = '\0';
        return text;
    }
    char* p = text;
#if defined(__SSE2__)
    // Aligned 16-byte blocks (a load never leaves the string's page); the block holding the
    // terminator and the unaligned head go byte by byte so no store passes the terminator.
    for (; (reinterpret_cast<uintptr_t>(p) & 15) != 0; ++p) {
        if (*p == '\0') return text;
        if (*p == find) *p = replacement;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i wanted = _mm_set1_epi8(find);
    const __m128i with = _mm_set1_epi8(replacement);
    for (;;) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        // Leaves p at the start of the block that holds the terminator; the byte loop below
        // finishes from there.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)) != 0) break;
        const __m128i hit = _mm_cmpeq_epi8(block, wanted);
        // hit is 0xFF in matching bytes and 0 elsewhere, so the masks take the replacement there
        // and keep the original bytes in the rest.
        const __m128i blended = _mm_or_si128(_mm_and_si128(hit, with), _mm_andnot_si128(hit, block));
        _mm_store_si128(reinterpret_cast<__m128i*>(p), blended);
        p += 16;
    }
#endif
    for (; *p != '\0'; ++p) {
        if (*p == find) *p = replacement;
    }
    return text;
}

char16_t* wstr_replace_char(char16_t* text, char16_t find, char16_t replacement) {
    for (char16_t* p = text; *p != 0; ++p) {
        if (*p == find) {
            *p = replacement;
            // The new zero ends the text. Without the break the loop would step over it and go on
            // editing what follows.
            if (replacement == 0) break;
        }
    }
    return text;
}

}  // namespace vqd
