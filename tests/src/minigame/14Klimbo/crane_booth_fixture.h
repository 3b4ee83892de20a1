// The crane visit with the helpers the booth's tests share: the game made again after a test has put up the
// services it should find, and a nearness test for positions.
#pragma once

#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <cmath>

namespace crane_test {

class CraneBooth : public CraneVisit {
protected:
    void Recreate() {
        game->DestroyNow();
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
    }
    static bool Near(const bux::vec4& a, const bux::vec4& b, float eps = 1e-5f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }
};

}  // namespace crane_test
