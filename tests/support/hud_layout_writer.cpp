/*
 * Builds one simple project per HUD layout. hud_csb makes the objects, and HudProjectSpecs pairs
 * each layout name with the number of objects its project gets.
 */
#include "tests/support/hud_layout_writer.h"

#include "src/hud/hud_layouts.h"

namespace zelk_test {

CsbProjectSpec hud_csb(int objects, uint16_t length) {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int i = 0; i < objects; ++i) {
        CsbObjectSpec o = csb_tree({1}, kCsbNodeText, length);
        o.nodes[1].x = 100.0f;
        o.nodes[1].y = 50.0f + 40.0f * static_cast<float>(i);
        // Adds ids 1 to 3, without tracks of their own, to what csb_tree made.
        for (uint8_t id = 1; id < 4; ++id) o.anims.push_back(CsbAnimSpec{id, 0, length, {}});
        p.objects.push_back(o);
    }
    return p;
}

// The names are the HUD's own constants. A test that reaches for a higher object index needs the
// count raised here.
std::vector<std::pair<std::string, CsbProjectSpec>> HudProjectSpecs(uint16_t length) {
    return {{kHudGaugeLayout, hud_csb(3, length)},   {kHudEnemyGaugeLayout, hud_csb(4, length)},
            {kHudBoardLayout, hud_csb(6, length)},   {kHudCaptionLayout, hud_csb(1, length)},
            {kHudChapterLayout, hud_csb(1, length)}, {kHudStreetLayout, hud_csb(1, length)},
            {kHudButtonLayout, hud_csb(12, length)}, {kHudPressLayout, hud_csb(10, length)},
            {kHudCursorLayout, hud_csb(1, length)},  {kHudTimeLimitLayout, hud_csb(1, length)}};
}

}  // namespace zelk_test
