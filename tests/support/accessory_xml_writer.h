// Accessory parameter files as the placement tool's source data holds them: an XML document whose root holds
// the elements "id", "name", "explanation", "mesh" and, optionally, "attachhand". An empty optional text
// leaves its element out.
#pragma once

#include <string>

#include "engine/base/text_encoding.h"

namespace zelk_test {

struct AccessoryXml {
    std::string id, name, explanation = "x", mesh = "middle_file/a.avt";
    std::string attachHand;      // left out when empty
    std::string extra;           // more markup inside the root, written first
    bool withId = true, withName = true, withExplanation = true, withMesh = true;
    bool shiftJis = false;  // the whole document in Shift_JIS, so declared
    bool utf16 = false;     // the whole document in UTF-16 (little-endian, with its byte-order mark)
};

inline std::string WriteAccessoryXml(const AccessoryXml& a) {
    std::string x = std::string("<?xml version=\"1.0\" encoding=\"") +
                    (a.shiftJis ? "Shift_JIS" : a.utf16 ? "UTF-16" : "UTF-8") +
                    "\"?>\n<param>\n" + a.extra;
    const auto element = [&](bool on, const char* tag, const std::string& text) {
        if (on) x += std::string("  <") + tag + ">" + text + "</" + tag + ">\n";
    };
    element(a.withId, "id", a.id);
    element(a.withName, "name", a.name);
    element(a.withExplanation, "explanation", a.explanation);
    element(a.withMesh, "mesh", a.mesh);
    element(!a.attachHand.empty(), "attachhand", a.attachHand);
    x += "</param>\n";
    if (a.utf16) {
        std::u16string wide(x.size() + 1, u'\0');
        const int n = vqd::utf8_to_utf16(wide.data(), int(wide.size()), x.c_str());
        std::string bytes = "\xFF\xFE";
        for (int i = 0; i < n; ++i) {
            bytes += char(wide[size_t(i)] & 0xFF);
            bytes += char(wide[size_t(i)] >> 8);
        }
        return bytes;
    }
    if (!a.shiftJis) return x;
    std::string sjis(x.size() + 1, '\0');
    const int n = vqd::utf8_to_sjis(sjis.data(), int(sjis.size()), x.c_str());
    sjis.resize(n > 0 ? size_t(n) : 0);
    return sjis;
}

}  // namespace zelk_test
