/*
 * Gives the shared ranking screen what differs in this gallery: where the window sits, which
 * picture it uses and which cue opens it. The button queries pass straight through to gallery 1's
 * functions.
 */
#include "src/minigame/31Shooting2/shooting2_ranking.h"

#include <cfloat>

#include "src/minigame/26Shooting/shooting_game.h"
#include "src/minigame/26Shooting/shooting_rank_screen_impl.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"

namespace MGShooting {

template class MGShootingRankScreen<MGShooting2Ranking, MGShooting2Obj, MGShooting2UpdateContext, MGShooting2RankEntry>;

// The pad reads the same buttons as gallery 1's.
bool Shooting2ButtonPressed(CSIXAXISListener* pad, int32_t index) { return ShootingButtonPressed(pad, index); }
bool Shooting2ConfirmPressed(CSIXAXISListener* pad) { return ShootingConfirmPressed(pad); }
bool Shooting2ConfirmOrCancelPressed(CSIXAXISListener* pad) { return ShootingConfirmOrCancelPressed(pad); }

MGShooting2Ranking::MGShooting2Ranking() {
    for (Row& row : m_rows)
        for (float& v : row.pos) v = -FLT_MAX;
}

// The smaller of two offsets wins: a quarter of the scaled height, or the centred top. They meet
// when the window fills two thirds of the screen: at scale 1 on a height of 720, a window of 100
// gives 25, 480 gives 120 either way and 600 gives 60.
float MGShooting2Ranking::WindowTop(float height, float screenHeight, float s) {
    const float nearTop = 0.25f * height * s, centred = (screenHeight - height * s) * 0.5f;
    return nearTop < centred ? nearTop : centred;
}

int32_t MGShooting2Ranking::PictureId() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    return res != nullptr ? res->GetPictureId(0) : -1;
}

void MGShooting2Ranking::PlayOpenCue() { PlayCue(kCueShooting2Ranking); }

}  // namespace MGShooting
