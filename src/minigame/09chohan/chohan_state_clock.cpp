/*
 * Switches between the game's states and runs the timer they are timed by. A state asked for
 * through nextState is taken up by BeginStateFrame, which then holds back its first frame until
 * the transition time has passed and the talk is idle. ForceState skips that wait.
 */
#include "src/minigame/09chohan/chohan_game.h"
#include "src/msg/scenario_state.h"

namespace NameChohan {

namespace {

void ResetTimer(CChohanGame& g) {
    g.timer = 0;
    g.previousTimer = -1;
    g.timerAccumulator = 0.0f;
}

}  // namespace

void CChohanGame::ForceState(int32_t s) {
    state = s;
    nextState = s;
    transitionTime = 0;
    ResetTimer(*this);
}

bool CChohanGame::BeginStateFrame(bool talkIdle) {
    if (nextState != state) {
        state = nextState;
        entry = 1;
    }
    if (entry) {
        if (timer < transitionTime || !talkIdle) return false;
        ResetTimer(*this);
        transitionTime = 0;
    }
    return true;
}

void CChohanGame::AdvanceTimer(float scaledFrames) {
    previousTimer = timer;
    timerAccumulator += scaledFrames;
    // The cap spares the entry phase, where the old timer must still be able to reach
    // transitionTime.
    if (!entry && timerAccumulator > kTimerCap) timerAccumulator = kTimerCap;
    timer = static_cast<int32_t>(timerAccumulator);
}

int32_t CChohanGame::IntroFrames() {
    return CScenarioState::TestNamedFlag(kFlagFirstExplanation, 1) ? 140 : 100;
}

int32_t CChohanGame::IntroNextState() {
    return CScenarioState::TestNamedFlag(kFlagFirstExplanation, 1) ? kStateGreeting : kStateFirstExplanation;
}

}  // namespace NameChohan
