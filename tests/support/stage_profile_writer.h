// Builds stage-list and area-profile texts for tests: section tags, comments and entries with their
// variant, time and S-tag prefixes, every line ended by CR LF.
#pragma once

#include <string>

namespace zelk_test {

class StageProfileWriter {
public:
    StageProfileWriter& Tag(const std::string& name) { return Line("*" + name); }
    StageProfileWriter& Comment(const std::string& text) { return Line("#" + text); }
    // prefixes: as written in the file, e.g. "(A)[D]<SO012>"
    StageProfileWriter& Entry(const std::string& name, const std::string& prefixes = "") {
        return Line(prefixes + name);
    }
    StageProfileWriter& Line(const std::string& text) {
        m_text += text;
        m_text += "\r\n";
        return *this;
    }
    // Appends bytes with no line end (a last line the reader must not take).
    StageProfileWriter& Raw(const std::string& bytes) {
        m_text += bytes;
        return *this;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace zelk_test
