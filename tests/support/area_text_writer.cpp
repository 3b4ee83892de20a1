/*
 * Turns area specs into the text forms the area tests parse. Adjacency entries, corner lines and
 * special-set sections have one formatter each, shared by the stage text and the merge map, so the
 * two can differ only in how a block is put together. Text is built with LF throughout, and the
 * merge map converts the finished string when CR LF is asked for.
 */
#include "tests/support/area_text_writer.h"

#include <cstdio>

namespace zelk_test {
namespace {

std::string Number(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string CornerLine(const Corner& c) {
    return "position:" + Number("%f", c[0]) + ", " + Number("%f", c[1]) + ", " + Number("%f", c[2]) + "\n";
}

std::string SetLines(const std::vector<SetTextSpec>& sets) {
    std::string out;
    for (const SetTextSpec& s : sets) {
        out += "[EX:" + s.name + "]\n";
        for (const AdjacencySpec& a : s.areas) out += "ExAdj" + std::to_string(a.own) + ":" + AdjacencyEntries(a) + "\n";
        out += "\n";
    }
    return out;
}

}  // namespace

// The minus sign on a group's first number is the only group separator, so an empty group needs
// the -999 placeholder to keep later groups in position. Own 3 with groups {4, 5}, {}, {6} gives
// "3, -4, 5, -999, -6, ".
std::string AdjacencyEntries(const AdjacencySpec& a) {
    std::string out = std::to_string(a.own) + ", ";
    // One past the last filled group; trailing empty groups are dropped, and with none filled just
    // the own number is written.
    size_t last = 0;
    for (size_t g = 0; g < a.groups.size(); ++g)
        if (!a.groups[g].empty()) last = g + 1;
    for (size_t g = 0; g < last; ++g) {
        if (a.groups[g].empty()) {
            out += "-999, ";
            continue;
        }
        for (size_t i = 0; i < a.groups[g].size(); ++i) out += (i == 0 ? "-" : "") + std::to_string(a.groups[g][i]) + ", ";
    }
    return out;
}

AreaTextSpec AreaTextSpec::Square(int32_t number, float x0, float x1, float z0, float z1,
                                  std::vector<std::vector<int32_t>> groups) {
    AreaTextSpec a;
    a.number = number;
    // Counter-clockwise seen from above, so that every edge plane faces in.
    a.corners = {Corner{x0, 0.0f, z0}, Corner{x0, 0.0f, z1}, Corner{x1, 0.0f, z1}, Corner{x1, 0.0f, z0}};
    a.adjacency.own = number;
    a.adjacency.groups = std::move(groups);
    return a;
}

std::string StageAreaText(const std::vector<AreaTextSpec>& areas, const std::vector<SetTextSpec>& sets) {
    std::string out = "AreaNum:" + std::to_string(areas.size()) + "\n";
    for (const AreaTextSpec& a : areas) {
        out += "Area:" + std::to_string(a.number) + "\n";
        for (const Corner& c : a.corners) out += CornerLine(c);
        out += "Adjacent:" + AdjacencyEntries(a.adjacency) + "\n\n";
    }
    if (!sets.empty()) out += "[EX_AREA_DATA]\n[EXNUM:" + std::to_string(sets.size()) + "]\n\n" + SetLines(sets);
    return out;
}

std::string MergeMapText(const MergeMapSpec& m) {
    std::string out;
    for (const MergeBlockSpec& b : m.blocks) {
        out += "Area:" + std::to_string(b.number) + "\n";
        for (const std::string& line : b.extraLines) out += line + "\n";
        if (b.hasAdjacency) out += "Adjacent:" + AdjacencyEntries(b.adjacency) + "\n";
        for (const Corner& c : b.corners) out += CornerLine(c);
        out += "\n";
    }
    if (m.hasSection) {
        // A setCount of 0 or more is written as it stands while every set still follows, which
        // lets a test make the count disagree with the content.
        out += "[EX_AREA_DATA]\n[EXNUM:" + std::to_string(m.setCount >= 0 ? m.setCount : int32_t(m.sets.size())) + "]\n\n";
        out += SetLines(m.sets);
    }
    if (!m.crlf) return out;
    std::string crlf;
    for (const char c : out) {
        // Every LF gains a CR, so extra lines should not bring their own CR before a line end.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

}  // namespace zelk_test
