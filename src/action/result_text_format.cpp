/*
 * Fills result-screen templates with a value while trusting the template's conversions only after
 * counting them. Both public functions first run CountConversions, which walks the format with
 * Parse, and use the template only when it holds exactly one conversion of the wanted kind;
 * otherwise a fixed fallback is written. The double version then lets snprintf format, while the
 * text version copies the template itself through Writer and does its own padding.
 */
#include "src/action/result_text_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
namespace result_text_format {

// Bounded output that keeps counting past the end: n grows for every character, but bytes are
// stored only while one place is left for the terminator. End must be called last, since Put
// writes no terminator.
struct Writer {
    char* out;
    size_t size;
    size_t n = 0;
    void Put(char c) {
        if (n + 1 < size) out[n] = c;
        ++n;
    }
    void Put(const char* s) {
        while (*s != '\0') Put(*s++);
    }
    size_t End() {
        if (size > 0) out[n < size ? n : size - 1] = '\0';
        return n < size ? n : (size > 0 ? size - 1 : 0);
    }
};

// One conversion starting after its '%': where it ends, its width and alignment, and its conversion letter.
struct Conversion {
    const char* end;
    bool left;
    size_t width;
    char letter;
};
// Flags, width, precision and length modifiers are skipped in printf order. A star width is not
// recognised, so "%*d" gives the letter '*' and fails the callers' checks.
Conversion Parse(const char* p) {
    Conversion c{p, false, 0, '\0'};
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
        if (*p == '-') c.left = true;
        ++p;
    }
    while (*p >= '0' && *p <= '9') {
        // Growth stops once the width reaches 1000, so the largest result is 999 * 10 + 9 = 9999
        // and a long digit run cannot overflow.
        if (c.width < 1000) c.width = c.width * 10 + size_t(*p - '0');
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
    }
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
    c.letter = *p;
    // A format that ends inside a conversion leaves end on the terminator, so the callers' loops
    // stop there.
    c.end = *p != '\0' ? p + 1 : p;
    return c;
}

}  // namespace result_text_format
}  // namespace

namespace {
namespace result_text_format {

// The number of conversions of a format and the letter of the last one.
int32_t CountConversions(const char* format, char* letter) {
    int32_t conversions = 0;
    for (const char* p = format; *p != '\0';) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        const Conversion c = Parse(p);
        ++conversions;
        *letter = c.letter;
        // Continuing after the whole conversion keeps its flags and digits from being read as
        // plain text.
        p = c.end;
    }
    return conversions;
}

}  // namespace result_text_format
}  // namespace

size_t FormatDoubleTemplate(char* out, size_t size, const char* format, double value) {
    if (size == 0) return 0;
    char letter = '\0';
    const bool floating = format != nullptr && result_text_format::CountConversions(format, &letter) == 1 &&
                          letter != '\0' && std::strchr("fFeEgG", letter) != nullptr;
    int n;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    n = floating ? std::snprintf(out, size, format, value) : std::snprintf(out, size, "%.1f", value);
#pragma GCC diagnostic pop
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    // snprintf returns the length it wanted to write, so a cut result is reported as size - 1, the
    // characters really stored.
    return size_t(n) < size ? size_t(n) : size - 1;
}

size_t FormatTextIntoIntegerTemplate(char* out, size_t size, const char* format, const char* text) {
    using namespace result_text_format;
    Writer w{out, size};
    if (text == nullptr) text = "";
    if (format == nullptr) format = "";
    char letter = '\0';
    if (CountConversions(format, &letter) != 1 || (letter != 'd' && letter != 'i')) {
        w.Put(text);
        return w.End();
    }
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            w.Put(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            w.Put('%');
            ++p;
            continue;
        }
        const Conversion c = Parse(p);
        // Padding is counted in bytes: a width of 8 and the text "1,234" give three spaces, before
        // the text or, with '-', after it. A '0' flag still pads with spaces.
        const size_t length = std::strlen(text);
        if (!c.left)
            for (size_t i = length; i < c.width; ++i) w.Put(' ');
        w.Put(text);
        if (c.left)
            for (size_t i = length; i < c.width; ++i) w.Put(' ');
        p = c.end;
    }
    return w.End();
}
