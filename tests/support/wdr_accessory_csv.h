// The accessory list's export as the game's message data reads it: one line per accessory of four quoted
// fields (id padded on the left with '0' to 8 bytes, memory cost, name, model path), LF-ended. Tests build the
// expected file from the entries with it.
#pragma once

#include <string>
#include <vector>

namespace zelk_test {

struct WdrAccessoryRow {
    std::string id;
    int cost = 0;
    std::string name, mesh;
};

inline std::string wdr_accessory_csv(const std::vector<WdrAccessoryRow>& rows) {
    std::string text;
    for (const WdrAccessoryRow& r : rows) {
        const std::string id = r.id.size() < 8 ? std::string(8 - r.id.size(), '0') + r.id : r.id;
        text += "\"" + id + "\",\"" + std::to_string(r.cost) + "\",\"" + r.name + "\",\"" + r.mesh + "\"\n";
    }
    return text;
}

}  // namespace zelk_test
