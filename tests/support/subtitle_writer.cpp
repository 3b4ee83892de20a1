/*
 * Builds a subtitle block as 32-bit words, two for the header and 68 for each line, and can wrap
 * it in an element. The CSV writer is separate and works on plain text.
 */
#include "tests/support/subtitle_writer.h"

namespace zelk_test {

std::vector<uint32_t> subtitle_block(const std::vector<subtitle_line>& lines, const subtitle_block_options& o) {
    std::vector<uint32_t> block;
    // An override of 0 counts as given, since only negative values mean none. The real lines are
    // written either way.
    block.push_back(uint32_t(o.count_override >= 0 ? o.count_override : int64_t(lines.size())));
    block.push_back(uint32_t(o.offset_override >= 0 ? o.offset_override : 8));
    for (const subtitle_line& line : lines) {
        block.push_back(uint32_t(line.start));
        block.push_back(uint32_t(line.end));
        block.push_back(line.flags);
        block.push_back(0);
        // Cutting to 255 before padding to 256 leaves at least one NUL after the text.
        std::string text = line.text.substr(0, 255);
        text.resize(256, '\0');
        for (size_t at = 0; at < 256; at += 4) {
            uint32_t w = 0;
            // Without the cast, a byte from 0x80 up could sign-extend over the bytes already
            // shifted in. "AB" gives 0x41420000.
            for (size_t i = 0; i < 4; ++i) w = w << 8 | uint8_t(text[at + i]);
            block.push_back(w);  // the first byte in the word's top byte: the bytes lie reversed
        }
    }
    return block;
}

effect_element subtitle_element(const std::vector<subtitle_line>& lines, const subtitle_block_options& o) {
    effect_element e;
    e.type = 20;
    e.block = subtitle_block(lines, o);
    return e;
}

std::string write_subtitle_csv(const std::vector<subtitle_csv_row>& rows, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (const subtitle_csv_row& row : rows) {
        out += row.start + "," + row.end + ",";
        if (row.text.find_first_of(",\"\r\n") != std::string::npos) {
            out += '"';
            for (char c : row.text) {
                // Quotes inside a quoted cell are doubled: a"b is written as "a""b".
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out += row.text;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace zelk_test
