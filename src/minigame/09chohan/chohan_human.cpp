// The people at the chohan mat: their motion queue, talk and look countdowns, and the shaker's throw.
#include <cmath>

#include "src/entity/entity_registry.h"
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
    UpdateEffectChannels();
    if (talkingFrames > 0 && --talkingFrames == 0) talking = false;
    if (lookCountdown > 0 && --lookCountdown == 0) {
        lookSolver = true;
        LookAt(pendingLookEntry, pendingLookOffset[0], pendingLookOffset[1], pendingLookOffset[2]);
    }
}

void ChohanHuman::UpdateEffectChannels() {
    if (channelsReset) {
        for (float& c : channels) c = 0.0f;
        channelsReset = false;
    }
    float delta[kEffectChannels];
    for (float& d : delta) d = -kChannelStep;
    if (talking) delta[kTalkChannel] = kChannelStep;
    if (expression >= 0 && expression < kEffectChannels) delta[expression] = kChannelStep;
    for (int32_t i = 0; i < kEffectChannels; ++i) {
        const float v = channels[i] + delta[i];
        channels[i] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    }
}

void ChohanMihariHuman::Step() {
    ChohanHuman::Step();
    // Letting go of the look gives the motion its own speed back.
    if (appliedLookFlag && !lookFlag) speed = 1.0f;
    appliedLookFlag = lookFlag;
    if (lookFlag) MarkHeldObjects();
}

CTuboFuriHuman::CTuboFuriHuman(const char* model, int32_t heading, int32_t placementEntry)
    : ChohanHuman(model, heading, placementEntry) {
    cupPart = new CStagePartsChohan;
    AttachChohanGeometry(cupPart, 1);
    if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(cupPart);
    for (CStagePartsChohan*& d : dieParts) {
        d = new CStagePartsChohan;
        AttachChohanGeometry(d, 0);
        d->SetFlags(d->GetFlags() | kEntityFlagActive);
        d->SetNameAndRegister("CStagePartsChohan");
        if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(d);
    }
}

CTuboFuriHuman::~CTuboFuriHuman() {
    for (CStagePartsChohan* p : {cupPart, dieParts[0], dieParts[1]}) {
        if (p == nullptr) continue;
        if (g_pEntityManager != nullptr) {
            g_pEntityManager->RemoveUpdate(p);
            g_pEntityManager->RemoveActive(p);
        }
        p->ReleaseAttachments();
        delete p;
    }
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
    for (int32_t i = 0; i < 2; ++i)
        if (dieParts[i] != nullptr) SetDieFace(dieParts[i]->m_geometry, dice[i].face);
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
        if (dieParts[i] != nullptr && dieParts[i]->m_geometry != nullptr)
            for (int32_t k = 0; k < 3; ++k) dieParts[i]->m_geometry->m_position[k] = dice[i].position[k];
    }
}

void CTuboFuriHuman::Step() { ChohanHuman::Step(); }

}  // namespace NameChohan

namespace NameChohan {

namespace {

constexpr int32_t kWonMotions[] = {3070, 3069, 3068, 3065, 3064};
constexpr int32_t kLostMotions[] = {3073, 3072, 3071, 3065, 3064};
constexpr int32_t kHintLostMotions[] = {3066, 3066, 3073, 3072, 3071, 3065, 3064};

template <size_t N>
void PlayMotions(ChohanHuman& h, const int32_t (&ids)[N]) {
    h.ChangeMotion(ids[0]);
    for (size_t i = 1; i < N; ++i) h.QueueMotion(ids[i]);
}

}  // namespace

void CChohanGame::PlayResultMotions() {
    if (doubleUpCount > 0) return;
    const bool hintReaction = hintShown && specialKind == kSpecialNone;
    if (hintReaction && !won) {
        PlayMotions(*protagonist, kHintLostMotions);
        // The lost reaction starts a little into its first motion.
        protagonist->pendingFrame = 30.0f;
    } else if (won) {
        PlayMotions(*protagonist, kWonMotions);
    } else {
        PlayMotions(*protagonist, kLostMotions);
    }
    if (hintReaction && companion != nullptr) companion->ChangeMotions(won && side == hintParity ? 4191 : 4193, 4192);
}

void CChohanGame::StepHintReaction() {
    if (hintReactionFrames <= 0) return;
    const bool followed = side == hintParity;
    if (entry) {
        protagonist->SetLookSolver(false);
        if (won) {
            protagonist->SetExpression(4);
            protagonist->SetLookSolver(true);
            protagonist->lookWeight = 1.0f;
        }
        return;
    }
    if (TimerPasses(56) && companion != nullptr) {
        PlayCue(won ? (followed ? 0x25A0002 : 0x25A0004) : (followed ? 0x25A0003 : 0x25A0005));
        companion->SetExpression(won ? (followed ? 4 : 2) : (followed ? 2 : 0));
        companion->SetTalking();
    }
    if (TimerPasses(56) && won) protagonist->SetExpression(4);
    if (TimerPasses(110) && companion != nullptr) companion->StopTalking();
    if (won) {
        if (TimerPasses(40)) protagonist->LookAt(kPlaceNearRow, -0.5f, 0.55f, 1.0f);
        if (TimerPasses(120)) protagonist->ReleaseLook();
        return;
    }
    if (TimerPasses(41)) protagonist->LookAt(kPlaceCompanion, 0.0f, 0.0f, 0.0f);
    if (TimerPasses(160)) protagonist->ReleaseLook();
    if (TimerPasses(260)) {
        protagonist->SetExpression(2);
        PlayCue(0x970004);
    }
    if (TimerPasses(510)) protagonist->SetExpression(kExpressionRest);
}

}  // namespace NameChohan
