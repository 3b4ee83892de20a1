// The table-tennis game's two layout projects as the HUD addresses them: the main layout's eleven objects
// with the node numbers and animations its elements drive, and the ranking layout's board and its position
// source. Every animation runs `kTTennisAnimFrames` frames.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace tt_test {

constexpr uint16_t kTTennisAnimFrames = 10;

inline zelk_test::CsbObjectSpec TTennisHudObject(const std::vector<int>& numbers, int anims = 5) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(numbers);
    o.anims.clear();
    for (int a = 0; a < anims; ++a) {
        zelk_test::CsbAnimSpec anim;
        anim.id = static_cast<uint8_t>(a);
        anim.end = kTTennisAnimFrames;
        o.anims.push_back(anim);
    }
    return o;
}

inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> TTennisProjects() {
    zelk_test::CsbProjectSpec main = zelk_test::simple_csb(0);
    std::vector<int> counter;
    for (int n = 1; n <= 26; ++n) counter.push_back(n);
    main.objects = {
        TTennisHudObject({1}),                                 // 0 gauge frame
        TTennisHudObject({1}),                                 // 1 rise flash
        TTennisHudObject({1}),                                 // 2 gauge bar
        TTennisHudObject(counter),                             // 3 rally counter
        TTennisHudObject({1}),                                 // 4 full indicator
        TTennisHudObject({21, 22, 23, 24, 25, 26, 27, 28, 29, 30}),  // 5 score board places and names
        TTennisHudObject({2, 4, 5}),                           // 6 point digits
        TTennisHudObject({1}),                                 // 7 game badge
        TTennisHudObject({1}),                                 // 8 serve mark
        TTennisHudObject({102}),                               // 9 serve gauge frame
        TTennisHudObject({103}),                               // 10 serve gauge overlay
    };
    zelk_test::CsbProjectSpec ranking = zelk_test::simple_csb(0);
    zelk_test::CsbObjectSpec source = TTennisHudObject({});
    zelk_test::CsbNodeSpec place;  // node 256: top-level sibling 1, number 0
    place.x = 640.0f;
    place.y = 96.0f;
    source.nodes.push_back(place);
    ranking.objects = {TTennisHudObject({11}), TTennisHudObject({1}), source};
    return {{"pjs_mg_onsentakkyu", main}, {"pjs_mg_net_ranking", ranking}};
}

}  // namespace tt_test
