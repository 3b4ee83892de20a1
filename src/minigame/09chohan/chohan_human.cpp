// The people at the chohan mat: their motion queue, talk and look countdowns, and the shaker's throw.
#include <cmath>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

namespace {

constexpr int32_t kThrowTakeCup = 3061;
constexpr int32_t kThrowShake = 3059;
constexpr int32_t kThrowDiceLeaveHand = 126;
constexpr int32_t kThrowFirstCue = 130;
constexpr int32_t kThrowSecondCue = 164;
constexpr int32_t kThrowDiceDown = 200;

// Where the dice lie around the mat centre by row (r1 & 3), before the whole pattern is turned by r2.
constexpr float kScatter[4][2][3] = {
    {{-0.015f, 0.0f, 0.01f}, {0.015f, 0.0f, 0.03f}},
    {{-0.015f, 0.0f, -0.01f}, {0.015f, 0.0f, 0.01f}},
    {{0.01f, 0.0f, -0.02f}, {-0.02f, 0.0f, 0.02f}},
    {{-0.01f, 0.0f, 0.015f}, {0.02f, 0.0f, 0.01f}},
};

// Whether an event at frame e falls in the frames the count moved over this time (the doubled step moves it
// by two, and every event frame is even, so each is met once).
bool ThrowMeets(int32_t before, int32_t e) { return before == e; }

}  // namespace

ChohanHuman::ChohanHuman(const char* model, int32_t heading, int32_t placementEntry)
    : model(model), heading(heading), placementEntry(placementEntry) {}

void ChohanHuman::Step() {
    if (queueCount > 0 && !holdQueue && motionEnded) {
        motion = queue[queueRead++];
        motionEnded = false;
        ++motionStarts;
        if (queueRead >= queueCount) queueCount = queueRead = 0;
    }
    holdQueue = false;
    if (pendingFrame > 0.0f) {
        motionFrame = pendingFrame;
        pendingFrame = -1.0f;
    }
    if (talkingFrames > 0 && --talkingFrames == 0) talking = false;
    if (lookCountdown > 0 && --lookCountdown == 0) {
        lookSolver = true;
        LookAt(pendingLookEntry, pendingLookOffset[0], pendingLookOffset[1], pendingLookOffset[2]);
    }
}

void ChohanMihariHuman::Step() {
    ChohanHuman::Step();
    // Letting go of the look gives the motion its own speed back.
    if (appliedLookFlag && !lookFlag) speed = 1.0f;
    appliedLookFlag = lookFlag;
}

void CTuboFuriHuman::StartThrow() {
    cupShown = true;
    ChangeMotion(kThrowTakeCup);
    channelsReset = true;
    diceInHand = true;
    diceShown = true;
    dice[0].shown = dice[1].shown = true;
    throwFrame = 0;
    throwing = true;
}

void CTuboFuriHuman::UpdateThrow(int32_t step) {
    if (!throwing) return;
    const int32_t at = throwFrame;
    if (ThrowMeets(at, 0)) ChangeMotion(kThrowShake);
    if (ThrowMeets(at, kThrowDiceLeaveHand)) {
        diceInHand = false;
        diceShown = false;
        dice[0].shown = dice[1].shown = false;
    }
    if (ThrowMeets(at, kThrowFirstCue)) {
        lastCue = 0x960000;
        snd_cue::Play(lastCue, nullptr, 0, 0);
    }
    if (ThrowMeets(at, kThrowSecondCue)) {
        lastCue = 0x960001;
        snd_cue::Play(lastCue, nullptr, 0, 0);
    }
    if (ThrowMeets(at, kThrowDiceDown)) {
        diceShown = true;
        dice[0].shown = dice[1].shown = true;
        ScatterDice();
        // Thrown with no face turned: the faces are set at the reveal.
        dice[0].face = dice[1].face = 0;
    }
    throwFrame += step > 0 ? step : 1;
}

void CTuboFuriHuman::SetDiceFaces(int32_t a, int32_t b) {
    faces[0] = a;
    faces[1] = b;
    dice[0].face = a;
    dice[1].face = b;
}

void CTuboFuriHuman::ScatterDice() {
    const int32_t r1 = Random15();
    const int32_t r2 = Random15();
    const float turn = float(r2 & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(turn), s = std::sin(turn);
    const ChohanPoint mat = kChohanPlacement[kPlaceMat];
    for (int32_t i = 0; i < 2; ++i) {
        const float* o = kScatter[r1 & 3][i];
        dice[i].position[0] = mat.x + o[0] * c + o[2] * s;
        dice[i].position[1] = mat.y + o[1];
        dice[i].position[2] = mat.z - o[0] * s + o[2] * c;
        dice[i].heading = uint16_t(Random15());
    }
}

void CTuboFuriHuman::Step() { ChohanHuman::Step(); }

}  // namespace NameChohan
