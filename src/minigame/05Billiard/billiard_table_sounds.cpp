/*
 * Turns table events into counters and calls on the current scene's sound sets. The scene is
 * looked up on each call, and when it or its sounds are missing only g_billiardTableSounds
 * changes. Calls stopped by a guard, a click with a potted ball or a ready call without a voice
 * set, are not counted either.
 */
#include "src/minigame/05Billiard/billiard_table_sounds.h"

#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_sound.h"

namespace mng_billiard {
namespace {

CBilliardSEGame* TableGameSound() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_sounds != nullptr ? scene->m_sounds->m_game : nullptr;
}

float TableBallSpeed(const CBilliardBall& b) { return Length3(b.Velocity); }

}  // namespace

void BilliardPlayStrikeSound(float power, float tipY) {
    // Selects only the counter; PlayStroke gets the raw values. A tipY of 0.6 gives 1 at any
    // power, while a centred tip gives 2 at power 0.4 and 0 at 0.7.
    const int32_t cue = tipY > 0.5f ? 1 : (tipY < -0.5f || power <= 0.5f) ? 2 : 0;
    ++g_billiardTableSounds.strike[cue];
    if (CBilliardSEGame* game = TableGameSound()) game->PlayStroke(power, 0.0f, tipY);
}

void BilliardPlayBreakSound(const CBilliardBall&) {
    ++g_billiardTableSounds.breaks;
    if (CBilliardSEGame* game = TableGameSound()) game->PlayFirstImpact();
}

void BilliardPlayBallClickSound(const CBilliardBall& a, const CBilliardBall& b) {
    if (a.Has(CBilliardBall::kPocketed) || b.Has(CBilliardBall::kPocketed)) return;
    ++g_billiardTableSounds.clicks;
    if (CBilliardSEGame* game = TableGameSound())
        game->PlayBallContact(TableBallSpeed(a), a.StateFlags, TableBallSpeed(b), b.StateFlags);
}

void BilliardPlayCushionSound(const CBilliardBall& ball) {
    ++g_billiardTableSounds.cushions;
    if (CBilliardSEGame* game = TableGameSound()) game->PlayCushion(TableBallSpeed(ball));
}

void BilliardPlayPocketDropSound(const CBilliardBall& ball) {
    ++g_billiardTableSounds.drops;
    if (CBilliardSEGame* game = TableGameSound()) game->PlayTrough(TableBallSpeed(ball));
}

void BilliardPlayCueReadySound(const void* playerSound) {
    if (playerSound == nullptr) return;
    ++g_billiardTableSounds.ready;
    CBilliardScene* scene = GetCurrentBilliardScene();
    // Comes after the count, since PlayLineFromA needs the scene's random generator.
    if (scene == nullptr) return;
    // The turn hands over the shooter's voice set as an opaque pointer; it is one of the scene's sets.
    auto* set = static_cast<CBilliardSEBase*>(const_cast<void*>(playerSound));
    PlayLineFromA(set, scene->m_random);
}

}  // namespace mng_billiard
