// The two layout projects of the bowling screen ("pjs_mg_bowling" and "pjs_mg_net_ranking"), built with the
// csb writer. Every bowling object has animations 0-15 of the same length and the nodes the screen
// addresses: numbers 1-60 under top-level sibling 0 and the score-sheet rows, numbers 1-34 under siblings
// 1 and 2 (sibling s is a node numbered 0 at (20 s, 10); number n under it sits at (20 s + n, 10 + n)).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"
#include "src/cse/font.h"
#include "tests/support/cse_projects.h"

namespace zelk_test {

CsbObjectSpec bowling_screen_object(uint16_t animFrames);

std::vector<std::pair<std::string, CsbProjectSpec>> bowling_screen_projects(uint16_t animFrames = 10);

// The shared font for the screens' prints while a test runs: the one in place, or one of its own.
class BowlingScreenFont {
public:
    BowlingScreenFont() : saved_(g_pFont) {
        if (g_pFont != nullptr) return;
        own_ = std::make_unique<CFont>();
        g_pFont = own_.get();
    }
    ~BowlingScreenFont() { g_pFont = saved_; }
    BowlingScreenFont(const BowlingScreenFont&) = delete;
    BowlingScreenFont& operator=(const BowlingScreenFont&) = delete;

private:
    CFont* saved_;
    std::unique_ptr<CFont> own_;
};

// Steps the file manager and the screen's set-up until the screen has loaded its projects (mounted with
// CseProjects); true once it has.
template <typename Screen>
bool load_bowling_screen(Screen& screen) {
    for (int i = 0; i < 4 && !screen.IsLoaded(); ++i) {
        CseProjects::Pump();
        screen.Setup();
    }
    return screen.IsLoaded();
}

}  // namespace zelk_test
