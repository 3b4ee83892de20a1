/*
 * Formats done/total counts, in colour 20 once done reaches total (0 of 0 included), and puts five
 * question marks in place of a text that is null or not open.
 */
#include "src/pause/pause_complete.h"

#include <cstdio>

namespace {
constexpr const char* kUnknownText = "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F";  // five full-width ?
}

void CPauseComplete::FormatCounts(char* out, size_t size, uint32_t done, uint32_t total) {
    if (out == nullptr || size == 0) return;
    if (done >= total) std::snprintf(out, size, "<Color:20>%03u/%03u<Color:Default>", done, total);
    else std::snprintf(out, size, "%03u/%03u", done, total);
}

const char* CPauseComplete::ShownText(const char* text, bool open) {
    return open && text != nullptr ? text : kUnknownText;
}
