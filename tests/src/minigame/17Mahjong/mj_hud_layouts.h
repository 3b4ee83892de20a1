// The three layout projects of the mahjong table's HUD, built with the csb writer: every object has two
// top-level groups (siblings 0 and 1) of text nodes numbered 1-48, node n of sibling s at (400 s + 10 n,
// 100 s + 7 n), and one animation of four frames.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/font.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"

namespace mj_test {

inline zelk_test::CsbObjectSpec HudObject() {
    zelk_test::CsbObjectSpec object;
    for (int32_t s = 0; s < 2; ++s) {
        zelk_test::CsbNodeSpec top;
        top.kind = kCsbNodeGroup;
        const int16_t parent = int16_t(object.nodes.size());
        object.nodes.push_back(top);
        for (int32_t n = 1; n <= 48; ++n) {
            zelk_test::CsbNodeSpec node;
            node.parent = parent;
            node.number = uint8_t(n);
            node.kind = kCsbNodeText;
            node.x = 400.0f * float(s) + 10.0f * float(n);
            node.y = 100.0f * float(s) + 7.0f * float(n);
            object.nodes.push_back(node);
        }
    }
    zelk_test::CsbAnimSpec anim;
    anim.end = 4;
    object.anims.push_back(anim);
    return object;
}

inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> HudProjects() {
    auto project = [](int32_t objects) {
        zelk_test::CsbProjectSpec p;
        p.textures = {{CsbRect{}}};
        p.objects.assign(size_t(objects), HudObject());
        return p;
    };
    return {{"pjs_mg_mahjong01", project(30)}, {"pjs_mg_mahjong02", project(7)}, {"pjs_mg_mahjong04", project(1)}};
}

// The shared font for the HUD's prints while a test runs: the one in place, or one of its own.
class HudFont {
public:
    HudFont() : saved_(g_pFont) {
        if (g_pFont != nullptr) return;
        own_ = std::make_unique<CFont>();
        g_pFont = own_.get();
    }
    ~HudFont() { g_pFont = saved_; }
    HudFont(const HudFont&) = delete;
    HudFont& operator=(const HudFont&) = delete;
    // The texts printed since `from` (the last eight at most).
    std::vector<std::string> Since(int32_t from) const {
        std::vector<std::string> out;
        for (int32_t i = from < g_pFont->m_prints - 8 ? g_pFont->m_prints - 8 : from; i < g_pFont->m_prints; ++i)
            out.emplace_back(g_pFont->m_recent[i % 8].text);
        return out;
    }

private:
    CFont* saved_;
    std::unique_ptr<CFont> own_;
};

}  // namespace mj_test
