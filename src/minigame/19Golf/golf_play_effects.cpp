// The round's feedback: particle effects at the ball, the announcer's and the golfer's voices for a hole
// result, and the lines and gestures of the partner who walks beside the player.
#include <cmath>

#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/motion/human_motion.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_golf {
namespace {

// Which of the four held effects each kind replaces.
constexpr int32_t kEffectPerfect = 0;
// Shared by the ball impact and the cup effect, so whichever plays later takes this slot from the
// other.
constexpr int32_t kEffectImpact = 1;
// Rough and bunker effects share this slot too, which leaves at most one ground effect held at a
// time.
constexpr int32_t kEffectGround = 2;
constexpr int32_t kEffectLanding = 3;

// These four cues go to AnnounceHoleResult. Birdie and par share one announcer cue and differ only
// in the golfer's own line.
constexpr uint32_t kAnnounceHoleInOne = 0x2780012;
constexpr uint32_t kAnnounceEagle = 0x2780011;
constexpr uint32_t kAnnounceBirdiePar = 0x2780010;
constexpr uint32_t kAnnounceOver = 0x278000F;
// The companion cues play only when m_partnerKind is 5; a partner of kind 7 gets her lines from
// GolfHostessCue instead.
constexpr uint32_t kCompanionCueNear = 0x2E40001;
constexpr uint32_t kCompanionCueGood = 0x2E40000;
constexpr uint32_t kCompanionCueOver = 0x2E40005;
constexpr uint32_t kCompanionCueBad = 0x2E40006;
constexpr uint32_t kCompanionCueNoLanding = 0x2E40003;
constexpr int32_t kHostessMotionJump = 6553;
constexpr int32_t kHostessMotionClap = 5648;
constexpr int32_t kHostessMotionSigh = 6555;
constexpr int32_t kHostessMotionSad = 6554;
// ReactDoublesPartner multiplies its distances by this before comparing them, so the limits 0.05,
// 50 and 2 there are in scaled units. The 30 in CallLongShot is compared with an unscaled
// distance.
constexpr float kEffectScale = 0.9144f;

// A cue of 0 means silence, and every voice in these functions goes out on the one golf channel.
void EffectCue(uint32_t cue) {
    if (cue != 0) snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel));
}

// A human without the emotion module is skipped silently, because the cast of a null or different
// module gives null.
void EffectTalkEmotion(Human* human, int32_t emotion) {
    if (human == nullptr) return;
    if (auto* talk = dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName))) talk->SetEmotion(emotion);
}

void EffectPartnerMotion(Human* human, int32_t id) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(id);
}

// A hole outside 0 to 9 reads entry 0 rather than running past the table; the cup lookups below
// use the same fallback.
int32_t EffectHolePar(int32_t hole) { return kHolePar[hole >= 0 && hole < 10 ? hole : 0]; }

}  // namespace

// The manager pointer is tested before GetPtcManager is called, and a slot outside 0 to 3 is
// refused before anything starts, so no effect plays without a place to hold it.
void CGolfPlay::PlayEffectAt(int32_t slot, uint32_t id, GolfVec at) {
    CActionPtcMan* ptc = g_pActionManager != nullptr ? GetPtcManager() : nullptr;
    if (ptc == nullptr || slot < 0 || slot > 3) return;
    CPtcInstance* instance = ptc->Play(id);
    // An effect that did not start leaves what the reference held.
    if (instance == nullptr) return;
    // No rotation or scaling: the position sits in elements 12 to 14, and the fourth component of
    // the vector is ignored.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
    instance->SetMatrix(m);
    m_effectRefs[slot].reset(instance);
}

void CGolfPlay::StopEffect(int32_t slot) {
    if (slot < 0 || slot > 3) return;
    CActionPtcMan* ptc = g_pActionManager != nullptr ? GetPtcManager() : nullptr;
    if (ptc == nullptr) return;
    if (CPtcInstance* instance = m_effectRefs[slot].get()) {
        // Kill needs the pointer held by the slot, so the slot is emptied only afterwards. With no
        // particle manager the function returns earlier and the slot keeps its reference.
        ptc->Kill(instance);
        m_effectRefs[slot].reset(nullptr);
    }
}

void CGolfPlay::PlayImpactEffect() {
    if (m_currentGolfer == nullptr) return;
    // Clubs numbered up to 4 use effect id 1 and all higher ones id 2. The golfer is checked for
    // null but the ball is not, so a current golfer must already have one.
    const uint32_t id = m_currentGolfer->m_club <= 4 ? m_effectIds[1] : m_effectIds[2];
    PlayEffectAt(kEffectImpact, id, m_currentGolfer->m_ball->m_pos);
}

void CGolfPlay::PlayBunkerEffect() {
    if (m_currentGolfer != nullptr) PlayEffectAt(kEffectGround, m_effectIds[3], m_currentGolfer->m_ball->m_pos);
}

void CGolfPlay::PlayRoughEffect() {
    if (m_currentGolfer != nullptr) PlayEffectAt(kEffectGround, m_effectIds[4], m_currentGolfer->m_ball->m_pos);
}

void CGolfPlay::PlayGroundEffects() {
    if (m_currentGolfer == nullptr) return;
    const int32_t kind = m_currentGolfer->m_ball->m_groundKind;
    if (kind == GroundRough) PlayRoughEffect();
    if (kind == GroundBunker) PlayBunkerEffect();
}

void CGolfPlay::PlayLandingEffect(GolfVec at) { PlayEffectAt(kEffectLanding, m_effectIds[5], at); }

void CGolfPlay::StopLandingEffect() { StopEffect(kEffectLanding); }

// Reuses effect id 1, the one for clubs up to 4, and raises it 0.18 above the cup position.
void CGolfPlay::PlayCupEffect() {
    const int32_t hole = CurrentHole();
    const GolfPoint c = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
    PlayEffectAt(kEffectImpact, m_effectIds[1], GolfVec{c.x, c.y + 0.18f, c.z, 0});
}

void CGolfPlay::PlayPerfectShotEffect() {
    // Height is dropped so that the direction depends only on the ground track from address to
    // landing point.
    const GolfVec flat{m_landPos.x - m_addressPos.x, 0, m_landPos.z - m_addressPos.z, 0};
    const float length = Length3(flat);
    // Used when the landing point is straight above or below the address point, where dividing by
    // the length would fail. Here the height is 300 absolute, while the normal case is relative to
    // the landing point.
    GolfVec at{m_landPos.x, 300.0f, m_landPos.z, 0};
    if (length > 0.0f) {
        // The shot's direction tipped 45 degrees about the world x axis, 300 out from where it lands.
        const GolfVec d = flat / length;
        // With d = (0, 0, -1) the offset is about (0, 212.1, -212.1); with d = (1, 0, 0) it is
        // (300, 0, 0), since only the z part is tipped.
        at = m_landPos + GolfVec{d.x, -0.7071f * d.z, 0.7071f * d.z, 0} * 300.0f;
    }
    PlayEffectAt(kEffectPerfect, m_effectIds[0], at);
}

void CGolfPlay::CallLongShot() {
    if (m_currentGolfer == nullptr || m_currentGolfer->m_club >= 13) return;
    // Measures how far the ball is from m_landPos, not from where the shot was played.
    if (Length3(m_currentGolfer->m_ball->m_pos - m_landPos) >= 30.0f)
        EffectCue(GolfGolferCue(m_currentGolfer->m_protagonist, 0));
}

void CGolfPlay::AnnounceHoleResult(int32_t d) {
    if (m_currentGolfer == nullptr) return;
    const int32_t s = m_currentGolfer->m_stroke;
    // 0x7FFFFFFF asks for the score to be worked out here: 5 strokes on a par 4 give d = 1. Any
    // other value is taken as strokes relative to par.
    if (d == 0x7FFFFFFF) d = s - EffectHolePar(CurrentHole());
    uint32_t announcer = kAnnounceOver;
    int32_t entry = 3;
    // Tested before d, since one stroke on a par 3 also gives d = -2 and would otherwise be
    // announced as an eagle.
    if (s == 1) {
        announcer = kAnnounceHoleInOne;
        entry = 1;
    } else if (d == -3 || d == -2) {
        announcer = kAnnounceEagle;
        entry = 1;
    } else if (d == -1) {
        announcer = kAnnounceBirdiePar;
        entry = 1;
    } else if (d == 0) {
        announcer = kAnnounceBirdiePar;
        entry = 2;
    } else if (d >= 4) {
        entry = 4;
    }
    // The matches against a hostess have no announcer; the golfer speaks in every mode.
    if (m_mode != 4 && m_mode != 8) EffectCue(announcer);
    EffectCue(GolfGolferCue(m_currentGolfer->m_protagonist, entry));
    // The partner's reaction works out its own score from the stroke count, so a d passed in by
    // the caller affects only the announcer and the golfer.
    ReactPartnerToHole();
}

void CGolfPlay::ReactPartnerToHole() {
    if (m_currentGolfer == nullptr) return;
    const int32_t s = m_currentGolfer->m_stroke;
    const int32_t d = s - EffectHolePar(CurrentHole());
    // One row serves both partner kinds: kind 5 uses the cue and emotion, kind 7 the column and
    // motion.
    struct Reaction {
        uint32_t companionCue;
        int32_t emotion;
        int32_t hostessColumn;
        int32_t hostessMotion;
    };
    // Stays in force only at four or more over par. One to three over shares hostess column 26 but
    // swaps the motion and the companion's cue and emotion.
    Reaction r{kCompanionCueBad, 6, 26, kHostessMotionSad};
    if (s == 1)
        r = {kCompanionCueNear, 0, 1, kHostessMotionJump};
    else if (d <= -3)
        r = {kCompanionCueGood, 1, 2, kHostessMotionJump};
    else if (d == -2)
        r = {kCompanionCueGood, 1, 18, kHostessMotionClap};
    else if (d == -1)
        r = {kCompanionCueGood, 3, 19, kHostessMotionClap};
    else if (d == 0)
        r = {kCompanionCueGood, 3, 3, kHostessMotionClap};
    else if (d <= 3)
        r = {kCompanionCueOver, 4, 26, kHostessMotionSigh};
    if (m_partnerKind == 5) {
        EffectCue(r.companionCue);
        EffectTalkEmotion(m_partnerHuman, r.emotion);
    } else if (m_partnerKind == 7) {
        EffectCue(GolfHostessCue(m_hostessIndex, r.hostessColumn));
        EffectPartnerMotion(m_partnerHuman, r.hostessMotion);
        if (m_mode == 8 && m_teammate != nullptr) {
            // Rapport moves one step at most, and par leaves it alone.
            if (d <= -1 || s == 1)
                m_teammate->RaiseRapport();
            else if (d >= 1)
                m_teammate->LowerRapport();
        }
    }
}

void CGolfPlay::ReactPartnerToShot() {
    if (m_currentGolfer == nullptr) return;
    // The top bit of m_landingFlags marks a shot without a landing, and it overrides impact and
    // power for both partner kinds.
    const bool noLanding = (m_currentGolfer->m_ball->m_landingFlags & 0x80000000u) != 0;
    if (m_partnerKind == 5) {
        if (noLanding) {
            EffectCue(kCompanionCueNoLanding);
            EffectTalkEmotion(m_partnerHuman, 5);
        } else if (m_impact == 0.0f && m_shotPower == 1.0f) {
            EffectCue(kCompanionCueGood);
            EffectTalkEmotion(m_partnerHuman, 1);
        } else if (std::fabs(m_gauge) > m_impactBand) {
            EffectCue(kCompanionCueBad);
            EffectTalkEmotion(m_partnerHuman, 6);
        }
    } else if (m_partnerKind == 7) {
        // After a late or inside-band impact she says nothing: an early one has its own line.
        if (noLanding) {
            EffectCue(GolfHostessCue(m_hostessIndex, 6));
            EffectPartnerMotion(m_partnerHuman, kHostessMotionSad);
        } else if (m_impact == 0.0f) {
            EffectCue(GolfHostessCue(m_hostessIndex, 4));
            EffectPartnerMotion(m_partnerHuman, kHostessMotionClap);
            if (m_mode == 8 && m_teammate != nullptr) m_teammate->RaiseRapport();
        }
    }
}

void CGolfPlay::PlayHoleReaction() {
    if (m_currentGolfer == nullptr) return;
    GolfMotion* motion = m_currentGolfer->GetMotion();
    if (motion == nullptr) return;
    const int32_t d = m_currentGolfer->m_stroke - EffectHolePar(CurrentHole());
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    motion->SetMatrix(kIdentity);
    // Under par plays 3279, par 3280, one over 3282 and two or more over 3281; the last two ids do
    // not follow score order.
    motion->ChangeMotion(d < 0 ? 3279 : d == 0 ? 3280 : d == 1 ? 3282 : 3281);
}

// Judges a shot by comparing m_lie, taken as the ground it was played from, with the ground the
// ball is on now. The result is a signed number of rapport steps and a voice column.
void CGolfPlay::ReactDoublesPartner() {
    if (m_mode != 8 || m_teammate == nullptr || m_currentGolfer == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    const float moved = Length3(ball->m_pos - m_addressPos) * kEffectScale;
    // A ball that has barely moved gets no reaction at all, even if it is holed, because this
    // comes before the hole test.
    if (moved < 0.05f) return;
    const int32_t g = ball->m_groundKind;
    const uint32_t lie = m_lie;
    const bool fromTrouble = lie == uint32_t(GroundRough) || lie == uint32_t(GroundBunker);
    int32_t column = -1;
    int32_t rapport = 0;
    if (ball->m_holeState == 1) {
        rapport = 1;
        column = 27;
    } else if (g == GroundRough || g == GroundBunker) {
        rapport = -1;
        column = 26;
    } else if (g == GroundGreen) {
        const int32_t over = m_currentGolfer->m_stroke - EffectHolePar(CurrentHole());
        // Reaching the green already over par counts against the shot, and this outranks distance
        // and escape from trouble.
        if (lie != uint32_t(GroundGreen) && over > 0) {
            rapport = -1;
            column = 26;
        } else if (moved > 50.0f) {
            const int32_t hole = CurrentHole();
            const GolfPoint c = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
            const float toCup = Length3(ball->m_pos - GolfVec{c.x, c.y, c.z, 0}) * kEffectScale;
            column = toCup < 2.0f ? 5 : 27;
        } else if (fromTrouble) {
            rapport = 2;
            // A move of 50 or less that starts and ends on the green matches no branch, so it
            // passes without a line or rapport change.
            column = 27;
        } else if (lie != uint32_t(GroundGreen)) {
            rapport = 1;
            column = 27;
        }
    } else if (g == GroundFairway || g == GroundFairway2) {
        if (lie == uint32_t(GroundGreen)) {
            rapport = -1;
            column = 26;
        } else {
            rapport = fromTrouble ? 2 : 1;
            column = 27;
        }
    }
    // At most one of these loops runs. An escape from rough to fairway gives rapport 2 and so two
    // RaiseRapport calls, while column -1 means no line.
    for (; rapport > 0; --rapport) m_teammate->RaiseRapport();
    for (; rapport < 0; ++rapport) m_teammate->LowerRapport();
    if (column >= 0) EffectCue(GolfHostessCue(m_hostessIndex, column));
}

}  // namespace mng_golf
