/*
 * Turns requests from the match into a motion, a voice and an attached effect for one contestant.
 * Most reactions clamp their row, pick table entries by model kind, then go through PlayMotion and
 * PlayVoice. PlayMotion replaces the attached effect along with the motion, so anything that
 * adjusts the running motion, such as SetPartialPlay, has to come after it. Position and heading
 * are kept here and handed to both the entity and the effect. Without a model there is no entity,
 * and the methods skip those parts.
 */
#include "src/minigame/15Quelbo/quelbo_player_base.h"

#include <cmath>
#include <cstring>

#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_character_entity.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/random15.h"
#include "src/action/listed_entity_managers.h"

namespace mng_quelbo {

namespace {

constexpr uint32_t C(uint32_t sheet, uint32_t cue) { return QuelboCue(sheet, cue); }

// By model kind (0 male, 1 female).
constexpr uint32_t kDecided0[2][3] = {{C(611, 13), C(611, 14)}, {C(612, 17), C(612, 18), C(612, 19)}};
// Shorter rows of the voice tables are padded with zeros, so each count must match the cues really
// listed; one too high could pick a 0 as a cue.
constexpr int32_t kDecided0Count[2] = {2, 3};
constexpr uint32_t kDecided1[2][2] = {{C(611, 12)}, {C(612, 15), C(612, 16)}};
constexpr int32_t kDecided1Count[2] = {1, 2};
constexpr uint32_t kDecided2[2][2] = {{C(611, 11)}, {C(612, 13), C(612, 14)}};
constexpr int32_t kDecided2Count[2] = {1, 2};
constexpr uint32_t kWrong[2][3] = {{C(611, 30), C(611, 31), C(611, 32)}, {C(612, 31), C(612, 32)}};
constexpr int32_t kWrongCount[2] = {3, 2};
constexpr uint32_t kTimeOut[2][2] = {{C(611, 15), C(611, 16)}, {C(612, 20)}};
constexpr int32_t kTimeOutCount[2] = {2, 1};
constexpr uint32_t kBand[3][2][3] = {{{C(611, 9), C(611, 10)}, {C(612, 10), C(612, 11), C(612, 12)}},
                                     {{C(611, 7), C(611, 8)}, {C(612, 7), C(612, 8), C(612, 9)}},
                                     {{C(611, 5), C(611, 6)}, {C(612, 4)}}};
constexpr int32_t kBandCount[3][2] = {{2, 3}, {2, 3}, {2, 1}};
constexpr uint32_t kExact[2][2] = {{C(611, 62), C(611, 63)}, {C(612, 62)}};
constexpr int32_t kExactCount[2] = {2, 1};
// Both kinds have two voices here, so the caller passes 2 and no count table is needed; the same
// holds for kRound3.
constexpr uint32_t kWin[2][2] = {{C(611, 28), C(611, 29)}, {C(612, 29), C(612, 30)}};
constexpr uint32_t kRound1[2][2] = {{C(611, 40), C(611, 41)}, {C(612, 40)}};
constexpr int32_t kRound1Count[2] = {2, 1};
constexpr uint32_t kRound3[2][2] = {{C(611, 43), C(611, 44)}, {C(612, 42), C(612, 43)}};
constexpr uint32_t kResult5[2][2] = {{C(611, 33)}, {C(612, 33), C(612, 61)}};
constexpr int32_t kResult5Count[2] = {1, 2};

constexpr int32_t kDecidedMotion[3] = {12, 5, 9};
constexpr int32_t kWrongMotion[3] = {13, 6, 10};
constexpr int32_t kBandMotion[3] = {21, 20, 19};
// First and last motion frame per band, used for model kind 0 only.
constexpr float kBandPartial[3][2] = {{15, 80}, {15, 43}, {18, 60}};
constexpr uint32_t kBandEffect = 0x6B20526;
constexpr uint32_t kConfidentEffect = 0x6B208FD;

int32_t Clamp3(int32_t r) { return r < 0 ? 0 : (r > 2 ? 2 : r); }

}  // namespace

// The record is cleared and the index set before the null check, so a contestant without a model
// still has valid data. The entity is registered and pushed as active before its OnSetup runs.
CPlayerBase::CPlayerBase(SContestantModel* model) : Model(model) {
    ClearScoreRecord(Record);
    Index = model != nullptr ? model->Index : 0;
    if (model == nullptr) return;
    Entity = new CCharacterEntity(model);
    Entity->SetNameAndRegister("CCharacterEntity");
    if (g_pEntityManager != nullptr) g_pEntityManager->PushActive(Entity);
    Entity->OnSetup();
}

CPlayerBase::~CPlayerBase() {
    if (Entity != nullptr) {
        DestroyWorldEntity(Entity);
        Entity = nullptr;
    }
    KillEffect();
}

void CPlayerBase::Update() {
    if (Active && Entity != nullptr) Entity->Update();
}

void CPlayerBase::SetActive(bool active) {
    Active = active;
    if (Entity != nullptr) Entity->Active = active ? 1 : 0;
}

// Without a model the index stands in: contestant 0 counts as kind 0, any other as kind 1.
int32_t CPlayerBase::ModelKind() const { return Model != nullptr ? Model->Kind : (Index != 0 ? 1 : 0); }

void CPlayerBase::SetName(const char* name) {
    if (name == nullptr) name = "";
    size_t n = std::strlen(name);
    if (n > kQuelboNameBytes - 1) {
        // The loop tests the first byte that would be dropped. With 18 ASCII letters and a
        // three-byte character, n starts at 19 on a continuation byte and backs up to 18, so the
        // whole character goes.
        n = kQuelboNameBytes - 1;
        // Never cut a UTF-8 character in two: back up over continuation bytes to the character's start.
        while (n > 0 && (uint8_t(name[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(Name, name, n);
    Name[n] = '\0';
}

void CPlayerBase::SetPosition(const float p[3]) {
    std::memcpy(Position, p, sizeof Position);
    if (Entity != nullptr) Entity->PlaceAt(Position, Heading);
    PlaceEffect();
}

void CPlayerBase::SetHeading(int32_t heading) {
    Heading = heading;
    if (Entity != nullptr) Entity->PlaceAt(Position, Heading);
    PlaceEffect();
}

// A full turn is 65536 heading units. At 16384, a quarter turn, cosine is 0 and sine 1, so the x
// axis turns to -z and the z axis to x. The position fills the last row.
void CPlayerBase::EffectMatrix(float out[16]) const {
    const float a = float(Heading) * (2.0f * 3.14159265358979f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, Position[0], Position[1], Position[2], 1};
    std::memcpy(out, m, sizeof m);
}

// The attached effect stands where the contestant stands and faces where it faces.
void CPlayerBase::PlaceEffect() {
    CPtcInstance* e = Effect.get();
    if (e == nullptr) return;
    float m[16];
    EffectMatrix(m);
    e->SetMatrix(m);
}

void CPlayerBase::SetPlacement(const float p[3], int32_t heading) {
    SetPosition(p);
    SetHeading(heading);
}

void CPlayerBase::SetFade(float value) {
    if (Model != nullptr) Model->Fade = value;
    if (CPtcInstance* e = Effect.get()) e->SetFactor(value);
}

void CPlayerBase::SetLightDirection(const float d[3]) {
    if (Model != nullptr) std::memcpy(Model->LightDirection, d, sizeof Model->LightDirection);
}

void CPlayerBase::KillEffect() {
    CPtcInstance* e = Effect.get();
    // The link is dropped before the kill, so Effect is empty afterwards even when there is no
    // particle manager.
    Effect.reset(nullptr);
    if (e == nullptr) return;
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->Kill(e);
}

void CPlayerBase::StartEffect(int32_t file) {
    if (g_pQuelboEffectDef == nullptr || file < 0 || file >= kQuelboMotionCount) return;
    // The table is indexed by motion file, not by motion id; a negative entry means that the file
    // has no effect.
    const int32_t id = g_pQuelboEffectDef->effectId[file];
    if (id < 0) return;
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    float matrix[16];
    EffectMatrix(matrix);
    Effect.reset(ptc->PlayWithMatrix(uint32_t(id), matrix));
}

// Starts a file directly, so there is no motion id to remember and MotionId becomes -1. NextMotion
// is reset too, so that no earlier follow-up motion remains set on the model.
void CPlayerBase::PlayMotionFile(int32_t file, int32_t a, int32_t b, int32_t noEffect) {
    PrevMotionId = MotionId;
    PrevMotionSlot = MotionSlot;
    MotionId = -1;
    MotionSlot = file;
    if (Model != nullptr) {
        Model->NextMotion = -1;
        Model->StartFile(file, a, b);
    }
    // Runs even when no new effect is wanted, so the old one does not outlive its motion. It must
    // come before StartEffect, which overwrites the link to the old instance.
    KillEffect();
    if (noEffect == 0) StartEffect(file);
}

void CPlayerBase::PlayMotion(int32_t motion, int32_t a, int32_t b, int32_t noEffect) {
    PrevMotionId = MotionId;
    PrevMotionSlot = MotionSlot;
    MotionId = motion;
    // The same motion can map to a different file for each model kind; the effect is looked up by
    // that file.
    MotionSlot = MotionFileOf(motion, ModelKind());
    if (Model != nullptr) Model->StartMotion(motion, a, b);
    KillEffect();
    if (noEffect == 0) StartEffect(MotionSlot);
}

// Picks the stance from the score lead: 30 or more gives 43, -19 to 29 gives 42, -20 to -29 gives
// 44, and -30 or less gives 45. A lead of -25 therefore plays 44.
void CPlayerBase::PlayStance(int32_t lead, int32_t a, int32_t b) {
    int32_t motion = 42;
    if (lead >= 30)
        motion = 43;
    else if (lead <= -30)
        motion = 45;
    else if (lead <= -20)
        motion = 44;
    PlayMotion(motion, a, b, 0);
}

void CPlayerBase::SetPartialPlay(float from, float to) {
    if (Model != nullptr) Model->SetPartialPlay(from, to);
    // The effect's emitters jump with the motion (their clocks count 1/3000 s).
    if (CPtcInstance* e = Effect.get()) {
        // Converts the start frame to particle ticks: frame 20 at 60 frames per second is 1/3 s,
        // or 1000 ticks.
        const int32_t ticks = int32_t(std::floor(QuelboFrameTime() * from * float(kPtcTicksPerSecond)));
        int32_t times[kPtcInsBodies];
        for (int32_t& t : times) t = ticks;
        e->SetRawTimes(times);
    }
}

// Only sets the flag; the motion changes at the next PlayHurry.
void CPlayerBase::SetHurry(int32_t on) {
    if (on != 0)
        Flags |= kPlayerHurry;
    else
        Flags &= ~kPlayerHurry;
}

void CPlayerBase::PlayHurry(int32_t a) { PlayMotion(IsHurrying() ? 36 : 35, a, 1, 0); }

void CPlayerBase::PlayVoice(uint32_t cue) {
    CQuelboSoundLayer& sound = CQuelboSoundLayer::Get();
    // A contestant has one voice at a time: the new cue cuts off the one remembered here.
    if (Voice != kNoQuelboSound) sound.StopCue(Voice);
    Voice = sound.PlayCue(cue);
}

void CPlayerBase::PlayVoiceFrom(const SVoiceList& list) {
    if (list.cues == nullptr || list.count <= 0) return;
    int32_t i = 0;
    // Dropping the low 4 of 15 bits leaves 11, which the modulo maps to the list: 0x1234 gives
    // 291, and 291 % 3 picks entry 0. A list of one draws no number, so the shared generator's
    // sequence stays untouched.
    if (list.count > 1) i = ((SharedRandom15() >> 4) & 0x7FF) % list.count;
    PlayVoice(list.cues[i]);
}

void CPlayerBase::DecidedReaction(int32_t r) {
    r = Clamp3(r);
    const int32_t k = ModelKind() & 1;
    // Keeps the clamped row, so later code can react from the same one.
    Expression = r;
    PlayMotion(kDecidedMotion[r], 0, 0, 0);
    if (r == 0) PlayVoiceFrom({kDecided0[k], kDecided0Count[k]});
    if (r == 1) PlayVoiceFrom({kDecided1[k], kDecided1Count[k]});
    if (r == 2) PlayVoiceFrom({kDecided2[k], kDecided2Count[k]});
}

void CPlayerBase::AnsweredReaction(int32_t r) {
    r = Clamp3(r);
    const int32_t k = ModelKind() & 1;
    Expression = r;  // the judgement that follows reacts from this same row
    PlayMotion(kDecidedMotion[r], 0, 0, 0);
    if (r == 0) PlayVoiceFrom({kDecided0[k], kDecided0Count[k]});
    if (r == 1) PlayVoiceFrom({kDecided1[k], kDecided1Count[k]});
    PlayVoice(k == 0 ? C(611, 20) : C(612, 24));
}

// The row selects only the motion; the voice depends on the model kind alone.
void CPlayerBase::WrongReaction(int32_t r, int32_t b) {
    const int32_t k = ModelKind() & 1;
    PlayMotion(kWrongMotion[Clamp3(r)], 0, b, 0);
    PlayVoiceFrom({kWrong[k], kWrongCount[k]});
}

void CPlayerBase::CorrectReaction(int32_t row, int32_t b) {
    const int32_t k = ModelKind() & 1;
    row = Clamp3(row);
    int32_t motion = 14;
    // Row 1 has two motions and draws one of them; rows 0 and 2 are fixed at 14 and 11 and draw
    // nothing.
    if (row == 1) motion = (SharedRandom15() >> 4) % 2 == 0 ? 7 : 8;
    if (row == 2) motion = 11;
    PlayMotion(motion, 0, b, 0);
    constexpr uint32_t kVoices[3][2] = {{C(611, 60), C(612, 58)}, {C(611, 28), C(612, 29)}, {C(611, 29), C(612, 30)}};
    PlayVoice(kVoices[row][k]);
}

void CPlayerBase::TimeOutReaction() {
    const int32_t k = ModelKind() & 1;
    PlayMotion(13, 0, 1, 0);
    PlayVoiceFrom({kTimeOut[k], kTimeOutCount[k]});
}

void CPlayerBase::StepReaction(int32_t a) {
    PlayMotion(20, a, 0, 0);
    // Must follow PlayMotion, because it jumps the effect that PlayMotion has just started. Only
    // kind 0 plays the cut from frame 20 to 45.
    if (ModelKind() == 0) SetPartialPlay(20.0f, 45.0f);
}

// Every band plays a motion, a voice and an effect at the contestant's position; band 1 adds a
// cue, and band 2 adds a second effect, the Confident display and a cue. The effects started here
// are not kept in Effect, so KillEffect, SetFade and later moves do not reach them.
void CPlayerBase::AnswerBandReaction(int32_t band) {
    band = Clamp3(band);
    const int32_t k = ModelKind() & 1;
    PlayMotion(kBandMotion[band], 0, 0, 0);
    if (k == 0) SetPartialPlay(kBandPartial[band][0], kBandPartial[band][1]);
    CActionPtcMan* ptc = GetPtcManager();
    // Played on the sound layer directly and not through PlayVoice, so the voice that follows does
    // not cut it off.
    if (band == 1) CQuelboSoundLayer::Get().PlayCue(C(858, 17));
    if (band == 2) {
        // No rotation and a fixed point, (0, 0, -2), wherever the contestant stands.
        constexpr float kBoard[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
        if (ptc != nullptr) ptc->PlayWithMatrix(kConfidentEffect, kBoard);
        if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Confident != nullptr) g_pQuelbo2D->Confident->Show(Index);
        CQuelboSoundLayer::Get().PlayCue(C(605, 8));
    }
    PlayVoiceFrom({kBand[band][k], kBandCount[band][k]});
    if (ptc != nullptr) {
        // Uses the position without the heading, unlike the attached effect.
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, Position[0], Position[1], Position[2], 1};
        ptc->PlayWithMatrix(kBandEffect, at);
    }
}

void CPlayerBase::ExactReaction() {
    const int32_t k = ModelKind() & 1;
    PlayVoiceFrom({kExact[k], kExactCount[k]});
}

void CPlayerBase::BustReaction() {
    const int32_t k = ModelKind() & 1;
    PlayVoiceFrom({kWrong[k], kWrongCount[k]});
}

void CPlayerBase::WinReaction() { PlayVoiceFrom({kWin[ModelKind() & 1], 2}); }

void CPlayerBase::TurnReaction() { PlayVoice(ModelKind() == 0 ? C(611, 24) : C(612, 27)); }

// Types 23 and 24 differ only for model kind 1; kind 0 has the same cue for both. Any other type
// falls back to the bust voices.
void CPlayerBase::LoseToCpuReaction(int32_t type) {
    const int32_t k = ModelKind() & 1;
    if (type == 23)
        PlayVoice(k == 0 ? C(611, 61) : C(612, 60));
    else if (type == 24)
        PlayVoice(k == 0 ? C(611, 61) : C(612, 59));
    else
        BustReaction();
}

// Values without a case, 2 among them, stay silent and leave a running voice alone.
void CPlayerBase::PlayRoundReaction(int32_t w) {
    const int32_t k = ModelKind() & 1;
    switch (w) {
    case 0: PlayVoice(k == 0 ? C(611, 42) : C(612, 41)); break;
    case 1: PlayVoiceFrom({kRound1[k], kRound1Count[k]}); break;
    case 3: PlayVoiceFrom({kRound3[k], 2}); break;
    case 4: PlayVoice(k == 0 ? C(611, 45) : C(612, 44)); break;
    default: break;
    }
}

void CPlayerBase::TatouWinReaction() { PlayVoice(ModelKind() == 0 ? C(611, 21) : C(612, 25)); }
void CPlayerBase::ResultReaction1() { PlayVoice(ModelKind() == 0 ? C(611, 37) : C(612, 37)); }
void CPlayerBase::ResultReaction2() { PlayVoice(ModelKind() == 0 ? C(611, 36) : C(612, 36)); }
void CPlayerBase::ResultReaction3() { PlayVoice(ModelKind() == 0 ? C(611, 35) : C(612, 35)); }
void CPlayerBase::ResultReaction4() { PlayVoice(ModelKind() == 0 ? C(611, 34) : C(612, 34)); }

void CPlayerBase::ResultReaction5() {
    const int32_t k = ModelKind() & 1;
    PlayVoiceFrom({kResult5[k], kResult5Count[k]});
}

// Draws from the same voices as case 1 of PlayRoundReaction.
void CPlayerBase::FirstWinReaction() {
    const int32_t k = ModelKind() & 1;
    PlayVoiceFrom({kRound1[k], kRound1Count[k]});
}

void CPlayerBase::ClearMaskShown() { SetMaskShown(false); }

// Only sets the flag on the model; without a model the request is dropped and not remembered.
void CPlayerBase::SetMaskShown(bool shown) {
    if (Model != nullptr) Model->MaskShown = shown ? 1 : 0;
}

}  // namespace mng_quelbo
