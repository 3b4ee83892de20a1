// The CPU boat's cues, its rider's voices and the pad vibration of a ram, heard through the sound core
// with the chase's two cue sheets loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "src/minigame/32BoatChase/mgbc_sight.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr uint32_t kEffects = 1650, kVoices = 1651;
constexpr uint32_t Cue(uint32_t sheet, uint32_t n) { return sheet << 16 | n; }

// One cue started since the last look: its id and whether it plays at a position.
struct Heard {
    uint32_t cue;
    bool positioned;
    bool operator==(const Heard&) const = default;
};

class MgBcEnemySound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("other_chase_effects", zelk_test::numbered_cues(16, 0, 0));  // play until stopped
        WriteSheet("other_chase_voices", zelk_test::numbered_cues(8, 0, 0));
        InstallTable({{kEffects, "other_chase_effects"}, {kVoices, "other_chase_voices"}});
        for (uint32_t s : {kEffects, kVoices}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
        savedRandom = g_Random15State;
        Brix::reset_pad_vibration();
        enemy = std::make_unique<CMgBcBoatEnemy>();
        const float at[4] = {3, 0, 7, 0};
        enemy->SetPose(at, 0);
        Listen();
    }
    void TearDown() override {
        enemy.reset();
        g_Random15State = savedRandom;
        Brix::reset_pad_vibration();
        SoundCoreTest::TearDown();
    }
    // The cues started since the last call, oldest first; a couple of frames pass so that the same cue
    // may play again at a position.
    std::vector<Heard> Listen() {
        std::vector<Heard> out;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) {
            if (seen.count(v->m_handle) != 0) continue;
            seen.insert(v->m_handle);
            out.push_back({v->m_cueId, (v->m_flags & snd_sys_cue::kVoicePositioned) != 0});
        }
        Frames(2);
        return out;
    }
    bc_rider_test::RiderMotions motions;  // before the boat: its rider gets a motion
    std::unique_ptr<CMgBcBoatEnemy> enemy;
    std::set<uint32_t> seen;
    uint32_t savedRandom = 0;
};

TEST_F(MgBcEnemySound, AShotOffTheSightMissesAndALockedShotHitsWithTheRidersCry) {
    EXPECT_FALSE(enemy->TakeHit());
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 12), true}}));
    enemy->m_enemyFlags |= kBcEnemyLocked;
    EXPECT_TRUE(enemy->TakeHit());
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 8), true}, {Cue(kVoices, 1), true}}));
}

TEST_F(MgBcEnemySound, ARamSoundsByItsStrengthAndShakesTheFirstPad) {
    struct Case {
        bool strong;
        uint32_t voice;
    };
    constexpr Case kCases[] = {{true, Cue(kVoices, 2)}, {false, Cue(kVoices, 1)}};
    const float offset[4] = {0, 0, -2, 0};
    for (const Case& c : kCases) {
        Brix::reset_pad_vibration();
        enemy->OnRammed(c.strong, offset);
        EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 0), true}, {c.voice, true}})) << c.strong;
        const Brix::vibration_slot& pad = Brix::vibration_state.slots[0];
        EXPECT_EQ(pad.state, 7) << c.strong;
        EXPECT_EQ(pad.precedence, 2) << c.strong;
        for (int32_t s = 1; s < Brix::kVibrationSlotCount; ++s) EXPECT_EQ(Brix::vibration_state.slots[s].state, Brix::kVibrationIdle) << s;
    }
}

TEST_F(MgBcEnemySound, TheRiderCallsOutAsItTurnsAndStrikesUnlessItsTauntIsStillPlaying) {
    g_Random15State = 0;  // the next draw is small: the turning voice plays
    enemy->SetInAimRange(true);
    enemy->Update(nullptr);
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 11), true}, {Cue(kVoices, 4), true}}));
    enemy->SetInAimRange(false);
    // The strike with no voice playing: its cue and the rider's shout.
    enemy->m_enemyFlags |= kBcEnemyAttack;
    enemy->Update(nullptr);
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 10), true}, {Cue(kVoices, 0), true}}));
    // A taunt keeps its voice; while it plays the next strike has no shout and no second taunt starts.
    enemy->GetRider()->SetMotionId(eBcEnemyIdle);
    g_Random15State = 0;
    enemy->OnPlayerHitObstacle();
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kVoices, 3), true}}));
    ASSERT_TRUE(snd_cue::IsPlaying(&enemy->m_voice));
    g_Random15State = 0;
    enemy->OnPlayerHitObstacle();
    enemy->m_enemyFlags |= kBcEnemyAttack;
    enemy->Update(nullptr);
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 10), true}}));
    // The race's end stops the voice and forgets it.
    enemy->OnRaceEnd(true);
    EXPECT_EQ(enemy->m_voice, snd_cue::kNoHandle);
}

TEST_F(MgBcEnemySound, ATauntNeedsALuckyDrawAndARiderThatIsNotReeling) {
    struct Case {
        uint32_t state;  // the generator before the draw
        int32_t motion;
        bool taunts;
    };
    // From 0 the draw is 127 (below 0.6 of the range); from 300 it is 25627 (above).
    constexpr Case kCases[] = {{0, eBcEnemyIdle, true}, {300, eBcEnemyIdle, false}, {0, eBcEnemyHitA, false}};
    for (const Case& c : kCases) {
        enemy = std::make_unique<CMgBcBoatEnemy>();
        enemy->GetRider()->SetMotionId(c.motion);
        g_Random15State = c.state;
        enemy->OnPlayerHitObstacle();
        const std::vector<Heard> heard = Listen();
        EXPECT_EQ(heard.size(), c.taunts ? 1u : 0u) << c.state << " " << c.motion;
        EXPECT_EQ(snd_cue::IsPlaying(&enemy->m_voice) != 0, c.taunts) << c.state << " " << c.motion;
        if (c.taunts && heard.size() == 1) { EXPECT_EQ(heard[0].cue, Cue(kVoices, 3)); }
    }
}

TEST_F(MgBcEnemySound, TheSightsLockSoundsWithoutAPosition) {
    enemy->ShowSight(true);
    enemy->m_enemyFlags |= kBcEnemyLocked;
    enemy->UpdateSight();
    ASSERT_TRUE(enemy->GetSight()->IsLocked());
    EXPECT_EQ(Listen(), (std::vector<Heard>{{Cue(kEffects, 13), false}}));
    enemy->UpdateSight();  // already locked: once only
    EXPECT_TRUE(Listen().empty());
}

}  // namespace
