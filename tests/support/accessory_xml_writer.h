// Accessory parameter files as the placement tool's source data holds them: an XML document whose root holds
// the elements "id", "name", "explanation", "mesh" and, optionally, "attachhand". An empty optional text
// leaves its element out.
#pragma once

#include <string>

namespace zelk_test {

struct AccessoryXml {
    std::string id, name, explanation = "x", mesh = "middle_file/a.avt";
    std::string attachHand;      // left out when empty
    std::string extra;           // more markup inside the root, written first
    bool withId = true, withName = true, withExplanation = true, withMesh = true;
};

inline std::string WriteAccessoryXml(const AccessoryXml& a) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<param>\n" + a.extra;
    const auto element = [&](bool on, const char* tag, const std::string& text) {
        if (on) x += std::string("  <") + tag + ">" + text + "</" + tag + ">\n";
    };
    element(a.withId, "id", a.id);
    element(a.withName, "name", a.name);
    element(a.withExplanation, "explanation", a.explanation);
    element(a.withMesh, "mesh", a.mesh);
    element(!a.attachHand.empty(), "attachhand", a.attachHand);
    return x + "</param>\n";
}

}  // namespace zelk_test
