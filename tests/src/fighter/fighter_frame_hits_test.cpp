// The frame step's stage questions, the stance's closing step, queued hits and weapon impacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_sounds.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace frame_hits_test {

using fighter_test::Frame;
using fighter_test::Record;

// The world's answers the frame step asks for, installed for one test.
struct WorldAnswers {
    static inline int32_t frozen = 0;
    static inline const FighterHazard* hazard = nullptr;
    WorldAnswers() {
        FighterWorldServices s;
        s.worldFrozen = [] { return frozen; };
        s.hazard = [] { return hazard; };
        SetFighterWorldServices(s);
    }
    ~WorldAnswers() {
        SetFighterWorldServices(FighterWorldServices{});
        frozen = 0;
        hazard = nullptr;
    }
};

TEST(FighterFrameStep, TheAttackPostureFollowsTheMotionThatPlays) {
    struct Case {
        int32_t motion, posture;
    };
    const Case cases[] = {{Fighter::kAttackPostureMotion, 13}, {445, 3}, {0, 3}};
    Fighter f(Record());
    for (const Case& c : cases) {
        f.state = kStateAttack;
        f.fightMotion.Play(c.motion);
        f.BeginFrame();
        EXPECT_EQ(f.GetPosture(), c.posture) << c.motion;
    }
}

// The stage's freeze object holds every fighter still: frozen fighters do not think.
TEST(FighterFrameStep, AFrozenWorldFreezesTheFighterUntilItThaws) {
    std::vector<std::string> log;
    fighter_test::Probe f(Record());
    f.log = &log;
    f.OnSetup();
    Frame(f);
    WorldAnswers world;
    WorldAnswers::frozen = 1;
    log.clear();
    Frame(f);
    EXPECT_NE(f.stateFlags & kStateFlagFrozen, 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "think 0"), 0);
    WorldAnswers::frozen = 0;
    log.clear();
    Frame(f);
    EXPECT_EQ(f.stateFlags & kStateFlagFrozen, 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "think 0"), 1);
}

// The hazard burns a fighter lying within its reach (its radius, plus a quarter of a squared unit).
TEST(FighterFrameStep, TheStageHazardBurnsAFighterLyingWithinItsReach) {
    struct Case {
        const char* name;
        float distance;
        bool lying;
        int32_t state;
        int32_t hp;
    };
    const Case cases[] = {
        {"lying at the centre", 0.0f, true, kStateDown, 900},
        {"lying just past the radius", 1.1f, true, kStateDown, 900},
        {"lying out of reach", 1.2f, true, kStateDown, 1000},
        {"standing", 0.0f, false, kStateNeutral, 1000},
        {"getting up", 0.0f, true, kStateGetUp, 1000},
    };
    for (const Case& c : cases) {
        Fighter f(Record(kRoleEnemy, 1000));
        f.OnSetup();
        Frame(f);
        f.state = f.requestedState = c.state;
        WorldAnswers world;
        FighterHazard hazard;
        hazard.position[0] = f.m_position.x + c.distance;
        hazard.position[1] = f.m_position.y;
        hazard.position[2] = f.m_position.z;
        hazard.radius = 1.0f;
        WorldAnswers::hazard = &hazard;
        f.fightMotion.Play(300);  // still playing: the state keeps it
        if (c.lying) f.fightMotion.SetPropertyOn(17);
        f.UpdateState();
        EXPECT_EQ(f.GetHealth(), c.hp) << c.name;
    }
}

// Records the stance's closing steps.
template <typename Base>
struct StanceCloser : Base {
    using Base::Base;
    std::vector<float> closes;
    void CloseStance(float frames) override { closes.push_back(frames); }
};

TEST(FighterFrameStep, LeavingTheStanceClosesIt) {
    StanceCloser<Fighter> f(Record());
    f.OnSetup();
    Frame(f);
    f.RequestState(kStateDamage);
    f.UpdateStateChange();
    f.ReturnToNeutral(0);
    f.UpdateStateChange();
    EXPECT_TRUE(f.closes.empty());
    f.inputRecord.held = 1u << 4;  // the stance button
    f.RequestStance();
    f.UpdateStateChange();
    ASSERT_EQ(f.GetState(), kStateStance);
    EXPECT_TRUE(f.closes.empty());
    f.inputRecord.held = 0;
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateNeutral);
    EXPECT_EQ(f.closes, (std::vector<float>{Fighter::kStanceCloseOnLeave}));
}

struct HitsScene {
    zelk_test::TestFighterSlots slots;
    StanceCloser<hits_test::HitsFighter> victim{kRoleEnemy};
    hits_test::HitsFighter a{kRolePlayer};
    HitsScene() {
        slots.Place(0, &victim, kRoleEnemy);
        slots.Place(1, &a, kRolePlayer);
    }
};

// A counter from the stance closes the stance quickly; a stance without its counter byte takes the hit.
TEST(HitsCounterStance, ACounterClosesTheStance) {
    for (const int32_t counterByte : {1, 0}) {
        HitsScene s;
        s.victim.state = kStateStance;
        s.victim.moveset = 313;
        s.victim.counterByte = uint8_t(counterByte);
        s.a.Strike(0x0014, 30);
        s.victim.RegisterHit(&s.a, 0, 3, nullptr, nullptr, 0);
        s.victim.ResolveHits();
        if (counterByte != 0) {
            EXPECT_EQ(s.victim.closes, (std::vector<float>{Fighter::kStanceCloseOnCounter}));
            EXPECT_EQ(s.victim.pendingDamage, 0);
            EXPECT_EQ(s.victim.pendingGrabKind, kCounterGrabKind);
        } else {
            EXPECT_TRUE(s.victim.closes.empty());
            EXPECT_EQ(s.victim.pendingDamage, 30);
        }
    }
}

// The motion damage a thrown fighter takes from the one that hit it last tells the manager of a wall hit,
// except in the player's counter throw, where both stand in the counter's wall phase.
TEST(FighterFrameStep, AThrownFightersMotionDamageIsAWallHit) {
    struct Case {
        const char* name;
        int32_t state;
        bool counterPhase;
        uint32_t attackerRole;
        int32_t wallHits;
    };
    const Case cases[] = {
        {"thrown", 12, false, kRoleEnemy, 1},
        {"hit reaction", kStateDamage, false, kRoleEnemy, 0},
        {"the player's counter throw", 12, true, kRolePlayer, 0},
        {"an enemy's hold in the same phase", 12, true, kRoleEnemy, 1},
    };
    for (const Case& c : cases) {
        HitsScene s;
        s.slots.Place(1, &s.a, c.attackerRole);
        CActionFighterManager* m = s.slots.Manager();
        m->wallHits = 0;
        s.victim.manager = m;
        s.victim.state = s.victim.requestedState = c.state;
        s.victim.lastAttackerSlot = 1;
        if (c.counterPhase)
            for (Fighter* f : {static_cast<Fighter*>(&s.victim), static_cast<Fighter*>(&s.a)}) {
                f->grabKind = kCounterGrabKind;
                f->grabPhase = 11;
            }
        s.victim.fightMotion.Play(300);
        s.victim.fightMotion.SetPropertyOn(10);
        s.victim.fightMotion.damageAmount = 20;
        s.victim.UpdateState();
        EXPECT_EQ(m->wallHits, c.wallHits) << c.name;
        EXPECT_EQ(s.victim.GetHealth(), 980) << c.name;
    }
}

// A queued hit takes the whole hit step: the attacker is credited with a bare-handed blow.
TEST(HitsQueued, AQueuedHitCreditsTheAttacker) {
    HitsScene s;
    const float at[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    s.victim.QueueHit(&s.a, 30, 5.0f, 5, at);
    s.victim.UpdateState();
    EXPECT_EQ(s.victim.GetHealth(), 970);
    EXPECT_EQ(s.victim.requestedState, kStateDamage);
    EXPECT_EQ(s.a.damageDealt, 30);
    EXPECT_NE(s.a.dealtHitFlags & 1u, 0u);  // type 31
    EXPECT_EQ(s.victim.queuedHit.kind, 0);
    // The queue is spent: the next frame's step applies nothing.
    s.victim.BeginFrame();
    s.victim.UpdateState();
    EXPECT_EQ(s.victim.GetHealth(), 970);
}

// A touch (the crowd's bump: no attacker, no damage) reacts lightly whatever word an earlier hit left; a
// queued attacker's own attack word shapes its hit.
TEST(HitsQueued, AQueuedHitReactsToItsOwnAttackNotAnEarlierHit) {
    struct Case {
        const char* name;
        bool attacker;
        uint16_t attackWord, staleWord, damage;
        int32_t state;
    };
    const Case cases[] = {
        {"a touch after a heavy word", false, 0, 0x0030, 0, kStateDamage},
        {"a touch after a class 2 word", false, 0, 0x2010, 0, kStateDamage},
        {"a touch after the kill word", false, 0, 52, 0, kStateDamage},
        {"a light attack after a heavy word", true, 0x0014, 0x0030, 30, kStateDamage},
        {"a heavy attack after a light word", true, 0x0030, 0x0014, 30, kStateDown},
    };
    for (const Case& c : cases) {
        HitsScene s;
        s.a.Strike(c.attackWord, c.damage);
        s.victim.reactionWord = c.staleWord;
        const float at[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        s.victim.QueueHit(c.attacker ? &s.a : nullptr, c.damage, 5.0f, 5, at);
        s.victim.UpdateState();
        EXPECT_EQ(s.victim.requestedState, c.state) << c.name;
        EXPECT_EQ(s.victim.GetHealth(), 1000 - c.damage) << c.name;
    }
}

// A blow of a weapon part shows the impact of the weapon in that hand where it lands.
TEST(HitsWeaponImpact, TheStrikingHandsWeaponShowsItsImpactAtTheHitPoint) {
    static std::vector<uint32_t> cues;
    constexpr int32_t kImpactEffect = 77020003;
    constexpr int32_t kImpactCue = (5 << 16) | 12;
    struct Case {
        int32_t hand, part;
        bool impact;
    };
    const Case cases[] = {{0, 15, true}, {1, 16, true}, {1, 15, false}, {0, 3, false}};
    for (const Case& c : cases) {
        cues.clear();
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kImpactEffect});
        const auto previous = SetFighterSoundSink(
            [](uint32_t cue, int32_t category, const float*) -> int32_t {
                if (category == 18) cues.push_back(cue);
                return 1;
            },
            [](int32_t) {});
        {
            HitsScene s;
            ArmsParameter row{};
            for (int32_t& id : row.effect_ids) id = -1;
            for (int32_t& id : row.sound_ids) id = -1;
            row.effect_ids[3] = kImpactEffect;
            const uint8_t tint[3] = {0x20, 0x80, 0xFF};  // blue, green, red as the file keeps them
            std::memcpy(row.effect_colours[3], tint, sizeof tint);
            row.sound_ids[2] = kImpactCue;
            reactive_object weapon;
            weapon.param = &row;
            MakeUpperNameKey16("WEAEB0101", weapon.params.key);
            WeaponParamRecord params;
            params.kind = 1;
            ASSERT_TRUE(s.a.m_arms.Take(&weapon, &params, 9, c.hand, 1, 1));
            s.a.Strike(0x0014, 30, 0x80000000u >> c.part);
            const float at[4] = {0.0f, 1.0f, 0.5f, 0.0f};
            s.victim.RegisterHit(&s.a, 2, c.part, at, at, 0);
            s.victim.ResolveHits();
            const std::vector<uint32_t> expected = c.impact ? std::vector<uint32_t>{kImpactCue} : std::vector<uint32_t>{};
            EXPECT_EQ(cues, expected) << c.hand << "/" << c.part;
            EXPECT_EQ(ptc->CountLive(kImpactEffect), c.impact ? 1 : 0) << c.hand << "/" << c.part;
            if (const CPtcInstance* p = ptc->FindInstanceById(kImpactEffect, 0)) {
                EXPECT_FLOAT_EQ(p->m_colour[0], 1.0f);
                EXPECT_FLOAT_EQ(p->m_colour[1], 128.0f / 255.0f);
                EXPECT_FLOAT_EQ(p->m_colour[2], 32.0f / 255.0f);
            }
            s.a.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
            weapon.param = nullptr;
        }
        SetFighterSoundSink(previous);
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

}  // namespace frame_hits_test
}  // namespace

namespace {
namespace queued_hit_more_test {

// A fighter that cannot be touched now refuses a queued hit: the next state step takes nothing.
TEST(HitsQueued, AnUntouchableFighterRefusesTheQueuedHit) {
    struct Untouchable : hits_test::HitsFighter {
        using hits_test::HitsFighter::HitsFighter;
        int32_t IsImmortalNow() const override { return 1; }
    };
    zelk_test::TestFighterSlots slots;
    Untouchable victim;
    hits_test::HitsFighter a{kRolePlayer};
    slots.Place(0, &victim);
    slots.Place(1, &a, kRolePlayer);
    victim.QueueHit(&a, 30, 5.0f, 5, nullptr);
    EXPECT_EQ(victim.queuedHit.kind, 0);
    victim.UpdateState();
    EXPECT_EQ(victim.GetHealth(), 1000);
    EXPECT_EQ(a.damageDealt, 0);
}

}  // namespace queued_hit_more_test
}  // namespace
