// Writers of the easy-typing text tables: rows of characters given in UTF-8, written as Shift-JIS lines.
#pragma once

#include <string>
#include <vector>

#include "src/util/text_convert.h"

namespace quelbo_test {

// One UTF-8 text in Shift-JIS.
inline std::string Sjis(const std::string& utf8) {
    std::vector<char> out(utf8.size() * 2 + 8, '\0');
    Brix::utf8_to_sjis(out.data(), int(out.size()), utf8.c_str());
    return std::string(out.data());
}

// One line per row, each ended by CR LF.
inline std::string WriteTypingTable(const std::vector<std::string>& rowsUtf8) {
    std::string file;
    for (const std::string& row : rowsUtf8) file += Sjis(row) + "\r\n";
    return file;
}

}  // namespace quelbo_test
