// Writers of subtitle data for tests: the subtitle element's parameter block (line count, offset of the
// 272-byte lines; each line's text as big-endian words, as the data holds it) and subtitle CSV files (start,
// end and text per row, comma-separated, texts as the bytes given: code page 932 for Japanese lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/effect_element_writer.h"

namespace zelk_test {

struct subtitle_line {
    int32_t start = 0, end = 0;
    std::string text;  // cut to 255 bytes
    uint32_t flags = 0;
};

struct subtitle_block_options {
    int64_t count_override = -1;   // written as the line count instead of the real one
    int64_t offset_override = -1;  // written as the array offset instead of 8
};
// The parameter block of a subtitle element (type 20) with those lines.
std::vector<uint32_t> subtitle_block(const std::vector<subtitle_line>& lines, const subtitle_block_options& o = {});
effect_element subtitle_element(const std::vector<subtitle_line>& lines, const subtitle_block_options& o = {});

struct subtitle_csv_row {
    std::string start, end;  // as the cells hold them
    std::string text;        // quoted when it holds a comma, a quote or a line break
};
// The CSV text, rows ended by CR LF; a UTF-8 byte-order mark first when bom is set.
std::string write_subtitle_csv(const std::vector<subtitle_csv_row>& rows, bool bom = false);

}  // namespace zelk_test
