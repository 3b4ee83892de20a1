// Writes ".tec" tables for the batting tests: a header of four-character tags and one line per row, shared
// under the path the game acquires (released when the writer goes).
#pragma once

#include <string>
#include <vector>

#include "src/file/resource_csv.h"

namespace batting_test {

struct TecTable {
    std::vector<std::string> tags;
    std::vector<std::vector<std::string>> rows;

    std::string Text() const {
        std::string out;
        for (size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + tags[i];
        out += "\r\n";
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
            out += "\n";
        }
        return out;
    }
};

// Holds a table under a path for the lifetime of the object.
class SharedTec {
public:
    SharedTec(const char* path, const TecTable& table) {
        const std::string text = table.Text();
        m_table = teResourceCSV::AcquireFromText(path, text.data(), uint32_t(text.size()));
    }
    ~SharedTec() { teResourceCSV::Release(m_table); }
    SharedTec(const SharedTec&) = delete;
    SharedTec& operator=(const SharedTec&) = delete;
    teResourceCSV* get() const { return m_table; }

private:
    teResourceCSV* m_table;
};

}  // namespace batting_test
