// The experience notice the talks and the eating scenes show: the string table's text (built-in "経験値 %d ")
// with the points, which English shows with thousands separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/action/result_text_format.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

// Writes the notice for `points` into out (at most size bytes, always terminated).
inline void FormatExperienceNotice(char* out, size_t size, int32_t points) {
    if (out == nullptr || size == 0) return;
    const char* format = ExperiencePointsFormatText;
    // The built-in text when the table feeds none (its integer conversion stays the only one).
    if (format == nullptr || format[0] == '\0') format = "\xE7\xB5\x8C\xE9\xA8\x93\xE5\x80\xA4 %d ";
    char number[32];
    // English groups the digits with commas; no unit or currency word joins them.
    if (GetLanguageIndex() == 3) std::snprintf(number, sizeof number, "%s", FormatWithCommas(points));
    else std::snprintf(number, sizeof number, "%d", points);
    FormatTextIntoIntegerTemplate(out, size, format, number);
}
