// Writes the placement tool's wanderer state file for tests: declarations written like prototypes (a name, an
// optional parameter list of "type name = default" entries and a "//" description), or plain lines as the
// name list reads them, joined by the chosen line end, optionally behind the bytes FF FE.
#pragma once

#include <string>
#include <vector>

namespace zelk_test {

struct WandererParamSpec {
    std::string type, name, value;  // value empty: no "= value"
};

struct WandererDeclSpec {
    std::string name;
    bool withList = true;
    std::vector<WandererParamSpec> params;
    std::string comment;  // empty: no "//" part
};

inline std::string wanderer_decl_line(const WandererDeclSpec& d) {
    std::string line = d.name;
    if (d.withList) {
        line += "(";
        for (size_t i = 0; i < d.params.size(); ++i) {
            if (i != 0) line += ", ";
            line += d.params[i].type + " " + d.params[i].name;
            if (!d.params[i].value.empty()) line += " = " + d.params[i].value;
        }
        line += ")";
    }
    if (!d.comment.empty()) line += " //" + d.comment;
    return line;
}

// The lines joined: every line ended by `lineEnd` unless `endLast` is false for the last one.
inline std::string wanderer_state_text(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n",
                                       bool endLast = true, bool byteOrderMark = false) {
    std::string text = byteOrderMark ? "\xFF\xFE" : "";
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endLast) text += lineEnd;
    }
    return text;
}

inline std::string wanderer_decls_text(const std::vector<WandererDeclSpec>& decls, const std::string& lineEnd = "\r\n") {
    std::vector<std::string> lines;
    for (const WandererDeclSpec& d : decls) lines.push_back(wanderer_decl_line(d));
    return wanderer_state_text(lines, lineEnd);
}

}  // namespace zelk_test
