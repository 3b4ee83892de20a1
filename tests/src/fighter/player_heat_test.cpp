#include <gtest/gtest.h>

#include <cstring>

#include "src/effect/effect_aura2.h"
#include "src/effect/human_aura_effect.h"
#include "src/stage/water_map.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using player_test::kMissionBattle;
using player_test::PlayerFrame;
using player_test::PlayerTest;

using PlayerHeat = PlayerTest;

TEST_F(PlayerHeat, AddHeatClampsAndRefusesAtTheEnds) {
    struct Case {
        float heat;
        int32_t n;
        int32_t ok;
        float after;
    };
    const Case cases[] = {
        {0.0f, -5, 0, 0.0f},          // nothing to lose
        {9200.0f, 1, 0, 9200.0f},     // already full
        {100.0f, 9201, 1, 9200.0f},   // max + 1 stops exactly at max
        {100.0f, -500, 1, 0.0f},      // partial loss clamped at 0
        {100.0f, 0, 1, 100.0f},       // a zero change is always allowed
        {7000.0f, -99999999, 1, 0.0f},  // the tutorial's empty-the-gauge call
    };
    Hodan* p = MakePlayer();
    for (const Case& c : cases) {
        p->status->heat = c.heat;
        p->heatDrainStep = 2.0f;
        p->heatIdleFrames = 50;
        EXPECT_EQ(p->AddHeat(c.n), c.ok) << c.heat << " " << c.n;
        EXPECT_EQ(p->GetHeat(), c.after) << c.heat << " " << c.n;
        // A refused change leaves the drain alone; an accepted one restarts it.
        EXPECT_EQ(p->heatDrainStep, c.ok ? 0.0f : 2.0f);
        EXPECT_EQ(p->heatIdleFrames, c.ok ? 0 : 50);
    }
}

TEST_F(PlayerHeat, TheGaugeStandsStillFor114FramesThenDrainsOneTwoThreeThree) {
    Hodan* p = MakePlayer();
    p->status->heat = 5000.0f;
    ASSERT_EQ(p->AddHeat(100), 1);  // the last gain
    for (int32_t frame = 1; frame <= 114; ++frame) {
        PlayerFrame(*p);
        ASSERT_EQ(p->GetHeat(), 5100.0f) << frame;
    }
    const float drains[] = {1, 2, 3, 3, 3};
    float expected = 5100.0f;
    for (float d : drains) {
        PlayerFrame(*p);
        expected -= d;
        EXPECT_EQ(p->GetHeat(), expected);
    }
}

TEST_F(PlayerHeat, OutsideMissionBattlesTheGaugeStandsStill) {
    Hodan* p = MakePlayer();
    MissionAttributeStandIn = 0;
    p->status->heat = 5000.0f;
    p->rawDamage = 30;
    for (int32_t i = 0; i < 300; ++i) p->RegenerateHealth();
    EXPECT_EQ(p->GetHeat(), 5000.0f);
    EXPECT_EQ(p->rawDamage, 30);  // not even the frame's damage is consumed
}

TEST_F(PlayerHeat, AHitCostsTwentyPerPointAndHalfWhileBoosted) {
    struct Case {
        uint16_t meter;
        int32_t ability;
        float after;
    };
    const Case cases[] = {
        {0, -1, 4800.0f},   // 10 x 20
        {50, -1, 4900.0f},  // boosted: half
        {0, 56, 4900.0f},   // ability 56 keeps half
        {0, 54, 4850.0f},   // ability 54 keeps a quarter
    };
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        if (c.ability >= 0) p->SetAbility(c.ability, 1);
        p->status->meter = c.meter;
        p->status->heat = 5000.0f;
        p->rawDamage = 10;
        p->UpdateHeat();
        EXPECT_EQ(p->GetHeat(), c.after) << c.meter << " " << c.ability;
        EXPECT_EQ(p->rawDamage, 0);
        ClearFighters();
    }
}

TEST_F(PlayerHeat, DealtDamageFillsTheGaugeByTheHeatFactorAndMarksTheVictim) {
    Hodan* p = MakePlayer();
    EXPECT_EQ(p->OnDealtDamage(10, 3, 5, 1.5f), 10);
    EXPECT_EQ(p->OnDealtDamage(4, 3, 0, 1.0f), 4);  // itself: no victim bit
    EXPECT_EQ(p->hitVictimMask, SlotBit(5));
    EXPECT_FLOAT_EQ(p->heatGainWeighted, 19.0f);
    p->UpdateHeat();
    EXPECT_FLOAT_EQ(p->GetHeat(), 20.0f * 19.0f);
}

TEST_F(PlayerHeat, AtLowHealthAbility51RaisesTheGaugeAndNeverDrains) {
    Hodan* p = MakePlayer();
    p->SetAbility(51, 1);
    p->status->hp = 19;
    p->status->heat = 1000.0f;
    for (int32_t i = 0; i < 200; ++i) p->UpdateHeat();
    EXPECT_EQ(p->GetHeat(), 1000.0f + 8.0f * 200);
    p->status->hp = 20;  // above 19 percent the gauge idles and drains again
    for (int32_t i = 0; i < 116; ++i) p->UpdateHeat();
    EXPECT_LT(p->GetHeat(), 1000.0f + 8.0f * 200);
}

TEST_F(PlayerHeat, AtOrBelowNineteenPercentTheGaugeNeverDrainsAndTheLowHealthGiftsFillIt) {
    struct Case {
        int32_t hp;       // of 100
        bool ability51;
        bool skill14;
        float perFrame;   // heat change per frame once the idle frames have passed (0: no drain)
    } const cases[] = {
        {19, false, false, 0.0f},
        {5, false, false, 0.0f},
        {19, false, true, 4.0f},
        {19, true, true, 8.0f},
        {20, false, true, -1.0f},  // above the line the gifts stop and the gauge drains
    };
    for (const Case& c : cases) {
        CFileSkill::ResetLearnt();
        if (c.skill14) CFileSkill::SetLearnt(14, 1);
        Hodan* p = MakePlayer();
        if (c.ability51) p->SetAbility(51, 1);
        ASSERT_EQ(p->status->maxHp, 100);
        p->status->hp = c.hp;
        p->status->heat = 1000.0f;
        for (int32_t frame = 0; frame < 120; ++frame) PlayerFrame(*p);
        if (c.perFrame >= 0.0f)
            EXPECT_EQ(p->GetHeat(), 1000.0f + c.perFrame * 120) << c.hp << " " << c.ability51 << c.skill14;
        else
            EXPECT_LT(p->GetHeat(), 1000.0f) << c.hp;
    }
    CFileSkill::ResetLearnt();
}

TEST_F(PlayerHeat, AHeatStockNeedsTheSegmentsItDoesNotCover) {
    struct Case {
        float maxHeat;
        int32_t stocks;
        float heat;
        bool ability53;
        int32_t want;
    };
    const Case cases[] = {
        {9200, 1, 7999, false, 0}, {9200, 1, 8000, false, 1},  // two segments, one held: 6,800 + 1,200
        {9200, 2, 6800, false, 1}, {9200, 2, 6799, false, 0},  // both held: the threshold alone
        {9200, 0, 9200, false, 0},                             // no stock, no use
        {9200, 1, 0, true, 1},                                 // ability 53 ignores the gauge
    };
    Hodan* p = MakePlayer();
    for (const Case& c : cases) {
        p->status->maxHeat = c.maxHeat;
        p->status->heat = c.heat;
        p->SetHeatStock(c.stocks);
        p->SetAbility(53, c.ability53 ? 1 : 0);
        EXPECT_EQ(p->CanUseHeatStock(), c.want) << c.heat << " " << c.stocks;
    }
}

TEST_F(PlayerHeat, CrossingTheHeatModeLineStartsAndStopsTheAuraWithOneCueEach) {
    Hodan* p = MakePlayer(1);
    LightAuraKinds({2});  // protagonist 1 wears aura kind 2
    p->status->heat = 6790.0f;
    p->UpdateHeatMode();
    EXPECT_FALSE(p->IsInHeatMode());
    p->AddHeat(20);
    p->UpdateHeatMode();
    p->UpdateHeatMode();
    EXPECT_TRUE(p->IsInHeatMode());
    EXPECT_EQ(CountCues(0x10009), 1);
    EXPECT_EQ(ShownAuraKind(p), 2);
    EXPECT_EQ(AuraParticleKind(p, HumanAuraEffect::kStart), 2);
    EXPECT_TRUE(p->IsTutorialEventSet(8));
    p->AddHeat(-100);
    p->UpdateHeatMode();
    p->UpdateHeatMode();
    EXPECT_FALSE(p->IsInHeatMode());
    EXPECT_EQ(CountCues(0x2001A), 1);
    EXPECT_EQ(AuraParticleKind(p, HumanAuraEffect::kFinish), 2) << "ends with its finish particle";
    EXPECT_TRUE(AuraDyingOut(p));
}

// Heat mode's aura is one of the fighter's auras: the protagonist's kind is on while it lasts, and with a
// usable stock the first protagonist's effects step adds the heat-full aura (kind 1) with its cue.
TEST_F(PlayerHeat, HeatModesAuraIsTheProtagonistsAuraKindAndCarriesTheHeatFullAura) {
    const struct {
        int32_t protagonist;
        uint32_t kindBit;
        bool heatFull;
    } cases[] = {{0, 1u << 0, true}, {1, 1u << 2, false}, {2, 1u << 3, false}, {3, 1u << 4, false}};
    for (const auto& c : cases) {
        Hodan* p = MakePlayer(c.protagonist);
        p->status->heat = 9200.0f;
        p->SetHeatStock(2);
        ASSERT_TRUE(p->CanUseHeatStock());
        p->UpdateHeatMode();
        ASSERT_TRUE(p->IsInHeatMode());
        EXPECT_TRUE(p->auraMask & c.kindBit) << c.protagonist;
        player_test::g_playerTestCues.clear();
        p->UpdateEffects();
        EXPECT_EQ((p->auraMask & (1u << 1)) != 0, c.heatFull) << c.protagonist;
        EXPECT_EQ(CountCues(65545), c.heatFull ? 1 : 0) << c.protagonist;
        p->AddHeat(-99999999);
        p->UpdateHeatMode();
        EXPECT_EQ(p->auraMask, 0u) << "leaving heat mode takes the heat-full aura with kind 0";
        ClearFighters();
    }
}

TEST_F(PlayerHeat, HeatModeKeepsItsStateWhileTheBattleEnds) {
    Hodan* p = MakePlayer();
    p->status->heat = 7000.0f;
    MissionGlobals().battleWordA = 1;
    p->UpdateHeatMode();
    EXPECT_FALSE(p->IsInHeatMode());
    MissionGlobals().battleWordA = 0;
    p->UpdateHeatMode();
    EXPECT_TRUE(p->IsInHeatMode());
}

TEST_F(PlayerHeat, TheMeterLosesAPointEveryPeriodAndADrinkRestartsTheCountdown) {
    struct Case {
        uint32_t attributes;
        int32_t period;
    };
    for (const Case& c : {Case{0, 60}, Case{kMissionBattle, 1200}}) {
        MissionAttributeStandIn = c.attributes;
        Hodan* p = MakePlayer();
        p->status->meter = 100;
        p->lastMeter = 100;
        p->meterTimer = uint16_t(c.period - 1);
        std::vector<int32_t> lossFrames;
        for (int32_t frame = 1; frame <= 2 * c.period; ++frame) {
            const uint16_t before = p->status->meter;
            p->UpdateMeter();
            if (p->status->meter < before) lossFrames.push_back(frame);
        }
        ASSERT_EQ(lossFrames.size(), 2u) << c.period;
        EXPECT_EQ(lossFrames[0], c.period);
        EXPECT_EQ(lossFrames[1], 2 * c.period);
        // A drink part-way through: the next point goes a whole period after it.
        for (int32_t i = 0; i < 10; ++i) p->UpdateMeter();
        CProtagonistRecord::AddMeter(kProtagonistCurrent, 50);
        int32_t frames = 0;
        const uint16_t raised = p->status->meter;
        while (p->status->meter >= raised && frames < 5000) {
            p->UpdateMeter();
            ++frames;
        }
        EXPECT_EQ(frames, c.period + 1) << c.period;  // the drink's own frame, then a full period
        ClearFighters();
    }
}

TEST_F(PlayerHeat, TheOdometerStopsAtTheCapAndUnlocksTheTrophyOnce) {
    Hodan* p = MakePlayer();
    p->state = 0;
    p->neutralMode = 5;
    g_WalkedDistance = 99999.5f;
    for (int32_t i = 0; i < 3; ++i) {
        p->motionPreviousRoot[0] = 0.0f;
        p->motionRoot[0] = 3.0f;
        p->motionRoot[2] = 4.0f;
        p->UpdateOdometer();
    }
    EXPECT_EQ(p->GetOdometer(), 100000.0f);
    EXPECT_EQ(g_TrophyUnlockCalls, 1);
    EXPECT_TRUE(g_UnlockedTrophies & (uint64_t(1) << 39));
}

// The saved 0 HP stays through set-up (the fighter's own one-point rule covers the record it starts on,
// not the protagonist's block it moves to); the battle's stage reset gives the point.
TEST_F(PlayerHeat, APlayerSavedWithNoHealthKeepsItUntilTheStageReset) {
    CProtagonistRecord::s_detached[0].hp = 0;
    Hodan* p = MakePlayer();
    EXPECT_EQ(p->GetHealth(), 0);
    EXPECT_FALSE(p->IsDead());
    EXPECT_EQ(p->status, CProtagonistRecord::Get(0));  // heat and health live in the protagonist's block
    p->ResetForStage(0);
    EXPECT_EQ(p->GetHealth(), 1);
}

}  // namespace

namespace {

using PlayerBlocks = player_test::PlayerTest;

TEST_F(PlayerBlocks, AFreshProtagonistBlockTakesTheRecordsBaseHealthAndAFilledOneKeepsItsOwn) {
    CProtagonistRecord::ResetAll();
    Hodan* p = MakePlayer();  // base value 100
    EXPECT_EQ(p->GetMaxHealth(), 100);
    EXPECT_EQ(p->GetHealth(), 100);
    ClearFighters();
    CProtagonistRecord::s_detached[0].hp = 40;
    CProtagonistRecord::s_detached[0].maxHp = 300;
    p = MakePlayer();
    EXPECT_EQ(p->GetHealth(), 40);
    EXPECT_EQ(p->GetMaxHealth(), 300);
}

TEST_F(PlayerHeat, AHitTheProtagonistLandsWeighsItsHeatByTheMotionItCameFrom) {
    struct Case {
        uint8_t heatByte;
        float want;
    };
    const Case cases[] = {{0, 10.0f}, {15, 15.0f}, {5, 5.0f}};
    for (const Case& c : cases) {
        Hodan* p = MakePlayer();
        Enemy* victim = Place(4, 0.0f, 1.0f);
        p->motionHeatByte = c.heatByte;
        victim->ApplyHit(p, 10, 0, 0, 0, nullptr);
        EXPECT_FLOAT_EQ(p->heatGainWeighted, c.want) << int(c.heatByte);
        ClearFighters();
    }
}

}  // namespace


namespace {
namespace player_heat_aura_test {

float g_bones[kAuraMaxBones][16];
const float (*Bones(Motion::HumanMotion*, uint32_t* count))[16] {
    *count = kAuraMaxBones;
    return g_bones;
}

// A player with a posed skeleton, so that the fighting aura can fix its flames and caps to the bones.
class PlayerHeatAura : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        savedServices = g_HumanMotionServices;
        g_HumanMotionServices.boneMatrices = &Bones;
        for (int i = 0; i < kAuraMaxBones; ++i) {
            std::memset(g_bones[i], 0, sizeof g_bones[i]);
            g_bones[i][0] = g_bones[i][5] = g_bones[i][10] = g_bones[i][15] = 1.0f;
            g_bones[i][13] = float(i) / 100.0f;
        }
    }
    void TearDown() override {
        if (posed != nullptr) {
            delete posed->RemoveModuleByName(kHumanAura2ModuleName);
            posed->m_motion = nullptr;
        }
        g_HumanMotionServices = savedServices;
        PlayerTest::TearDown();
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
    }
    Hodan* MakePosedPlayer(int32_t protagonist) {
        posed = MakePlayer(protagonist);
        posed->m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
        return posed;
    }
    template <class T>
    static int Alive(const AuraLink<T>& list) {
        int n = 0;
        for (const T* t = list.next_owner(); t != nullptr; t = t->playerLink.next_owner()) n += t->alive;
        return n;
    }

    zelk_test::ScopedGraphics graphics;
    HumanMotionServices savedServices;
    int motionStandIn = 0;
    Hodan* posed = nullptr;
};

// Entering heat mode puts the fighting aura on the player: the style's tone with its five caps and four
// flame generators, heat-scaled by the protagonist's aura kind; leaving it lets them all go.
TEST_F(PlayerHeatAura, HeatModeWearsTheFightingAuraAndLeavingItLetsTheAuraGo) {
    Hodan* p = MakePosedPlayer(1);  // protagonist 1 wears aura kind 2
    p->status->heat = 6790.0f;
    p->UpdateHeatMode();
    EXPECT_EQ(FindHumanAura2(p), nullptr) << "below the heat-mode line: no aura";
    p->AddHeat(20);
    p->UpdateHeatMode();
    HumanAura2Effect* m = FindHumanAura2(p);
    ASSERT_NE(m, nullptr);
    EffectAura2* element = m->auras.FindByTone(0);  // style value 0 is style index 0, tone 0
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->fighter, p);
    EXPECT_FLOAT_EQ(element->heatMaximum, 20400.0f);
    EXPECT_EQ(Alive(m->caps), 5);
    EXPECT_EQ(Alive(m->gens), 4);
    p->AddHeat(-100);
    p->UpdateHeatMode();
    EXPECT_EQ(m->caps.next_owner(), nullptr);
    EXPECT_EQ(m->gens.next_owner(), nullptr);
    int detached = 0;
    for (const EffectAura2::Cap* c = element->caps.next_owner(); c != nullptr; c = c->elementLink.next_owner())
        detached += c->alive == 0 ? 1 : 0;
    EXPECT_EQ(detached, 5) << "the caps fade out in the aura manager";
}

// A fighter's aura stop lets its fighting aura go before the particle aura kind is removed.
TEST_F(PlayerHeatAura, StoppingAnAuraAlsoStopsTheFightingAura) {
    Hodan* p = MakePosedPlayer(0);
    ASSERT_TRUE(StartFighterAura2(p, GetAura2StyleIndex(p->GetStyleValue()), p->GetHeatAuraKind()));
    HumanAura2Effect* m = FindHumanAura2(p);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(Alive(m->gens), 4);
    p->StopAura(5, 0);
    EXPECT_EQ(m->caps.next_owner(), nullptr);
    EXPECT_EQ(m->gens.next_owner(), nullptr);
}

}  // namespace player_heat_aura_test
}  // namespace
