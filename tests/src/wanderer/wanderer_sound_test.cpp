#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/action/screen_fade.h"
#include "src/action/sound_helpers.h"
#include "src/human_draw.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/motion/foot_solver.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/wanderer.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/worn_costume_scope.h"

namespace {

constexpr uint32_t kWandererSoundSheet = 511;

class WandererSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("wanderer_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kWandererSoundSheet, "wanderer_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kWandererSoundSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kWandererSoundSheet));
        ScreenFadeReset();
    }
    void TearDown() override {
        ScreenFadeReset();
        SoundCoreTest::TearDown();
    }
};

// A passer-by's sounds play at it, except while a screen fade runs.
TEST_F(WandererSound, APassersBySoundIsSilentWhileTheScreenFades) {
    Wanderer w;
    w.SetPosition(EntityVec4{2, 0, 7, 1});
    Human& asHuman = w;
    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    ASSERT_TRUE(ScreenFadeIsActive());
    EXPECT_EQ(asHuman.PlaySound(kWandererSoundSheet << 16 | 2), 0);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
    ScreenFadeReset();
    ASSERT_FALSE(ScreenFadeIsActive());
    EXPECT_EQ(asHuman.PlaySound(kWandererSoundSheet << 16 | 2), 1);
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], 7.0f);
}

// A wanderer that keeps the cues it is asked to play.
class FootstepWanderer : public Wanderer {
public:
    int32_t PlaySound(uint32_t cue) override {
        cues.push_back(cue);
        return 1;
    }
    std::vector<uint32_t> cues;
};

constexpr uint32_t Footstep(uint32_t cue) { return kFootstepSheet << 16 | cue; }

// Only a placed walker with footsteps hears its steps: the cue of the ground its foot meets, remapped when its
// draw's flag byte is clear, with the costume flag in the cue's upper half.
TEST(WandererFootsteps, APlacedWalkerWithFootstepsPlaysTheCueOfItsGround) {
    struct Case {
        bool placed;
        uint32_t placementFlags;
        int32_t surface, foot;
        uint8_t drawFlagByte;
        bool costume;
        int64_t want;  // -1: nothing plays
    };
    const Case kCases[] = {
        {false, kPlacementFootsteps, 3, 0, 1, false, -1},  // a spawned walker never
        {true, 0, 3, 0, 1, false, -1},                     // a placed one without flag 0x200
        {true, kPlacementFootsteps, 3, 0, 1, false, Footstep(31)},
        {true, kPlacementFootsteps, 3, 1, 1, false, Footstep(30)},  // the other foot's column
        {true, kPlacementFootsteps, 9, 0, 1, false, Footstep(3)},
        {true, kPlacementFootsteps, 9, 0, 0, false, Footstep(27)},  // remapped to surface 33
        {true, kPlacementFootsteps, 36, 0, 1, false, 0x4590000},    // codes above 9215
        {true, kPlacementFootsteps, 3, 0, 1, true, (1 << 16) | 31},
    };
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 2;
    for (const Case& c : kCases) {
        FootstepWanderer w;
        if (c.placed) w.SetFlags(w.GetFlags() | kEntityFlagPlaced);
        w.m_placementFlags = c.placementFlags;
        w.GetDraw()->m_flagByte = c.drawFlagByte;
        // Protagonist 2 in costume 0, or in the mourning clothes of costume 1.
        zelk_test::WornCostumeScope worn(c.costume ? "c_cm_torigai" : "c_cm_torigai_mofuku");
        Human& asHuman = w;
        EXPECT_EQ(asHuman.UsesFootTracking(), c.want < 0 ? 0 : 1) << c.surface << " " << c.placementFlags;
        Motion::FootRecord record;
        record.surfaceAttribute = c.surface << 8;
        asHuman.OnFootFrame(c.foot, record);
        if (c.want < 0) {
            EXPECT_TRUE(w.cues.empty()) << c.surface;
        } else {
            ASSERT_EQ(w.cues.size(), 1u) << c.surface;
            EXPECT_EQ(w.cues[0], uint32_t(c.want)) << c.surface << " foot " << c.foot;
        }
    }
    ProtagonistStandIn = savedProtagonist;
}

// Asked through the human, a wanderer's collision point is its stored position.
TEST(WandererFootsteps, TheCollisionPointOfAWandererIsItsStoredPosition) {
    Wanderer w;
    w.SetPosition(EntityVec4{1, 2, 3, 1});
    w.m_storedPosition = EntityVec4{4, 5, 6, 1};
    const Human& asHuman = w;
    float point[4];
    asHuman.GetCollisionPoint(point);
    EXPECT_FLOAT_EQ(point[0], 4.0f);
    EXPECT_FLOAT_EQ(point[1], 5.0f);
    EXPECT_FLOAT_EQ(point[2], 6.0f);
}

// The kind cues of the pedestrians' voice kinds 13 (the pair 24 and 25) and 26 (cue 51 twice) lie in sheet 11.
class BumpVoice : public zelk_test::SoundCoreTest {
protected:
    static constexpr uint32_t kKindCueSheet = 11;
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("kind_cues", zelk_test::numbered_cues(52, 0, 0));
        InstallTable({{kKindCueSheet, "kind_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kKindCueSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kKindCueSheet));
    }
};

// A bumped pedestrian says its kind's first cue for a light bump (strength 1-3) or when its body is of kind
// 51 or 23, its second cue for a hard bump (4 and up) when its body is of kind 11, 13, 39 or 41, and nothing
// otherwise; the voice plays at its root in category 18.
TEST_F(BumpVoice, TheBumpsStrengthAndTheBodysKindChooseTheKindCue) {
    struct Case {
        int32_t strength, body;
        uint8_t voiceKind;
        int64_t cue;  // -1: nothing plays
    };
    const Case kCases[] = {
        {1, 0, 13, kKindCueSheet << 16 | 24},  {3, 11, 13, kKindCueSheet << 16 | 24},
        {0, 51, 13, kKindCueSheet << 16 | 24}, {7, 23, 13, kKindCueSheet << 16 | 24},
        {4, 11, 13, kKindCueSheet << 16 | 25}, {9, 41, 13, kKindCueSheet << 16 | 25},
        {4, 13, 26, kKindCueSheet << 16 | 51}, {4, 39, 13, kKindCueSheet << 16 | 25},
        {4, 0, 13, -1},                        {0, 11, 13, -1},
        {2, 0, 72, -1},  // a voice kind without kind cues
    };
    for (const Case& c : kCases) {
        snd_cue::StopAll(1, 1);
        Step();
        ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 0);
        zelk_test::BodyClassScope body("c_em_default", c.body);  // the model of a name without info
        Wanderer w;
        w.CreateDrawByName("c_em_a", 0, 0, -1);
        w.SetPosition(EntityVec4{3, 0, -4, 1});
        w.m_kindByte = c.voiceKind;
        GetReactBody().PlayBumpVoice(&w, c.strength);
        const snd_sys_cue::VoiceList& voices = snd_sys_cue::ActiveVoices();
        if (c.cue < 0) {
            EXPECT_EQ(voices.count, 0) << c.strength << " " << c.body << " " << int(c.voiceKind);
            continue;
        }
        ASSERT_EQ(voices.count, 1) << c.strength << " " << c.body << " " << int(c.voiceKind);
        const snd_sys_cue::voice* v = voices.head;
        EXPECT_EQ(v->m_cueId, uint32_t(c.cue)) << c.strength << " " << c.body;
        EXPECT_EQ(v->m_category, 18);
        float root[4];
        w.GetRootPosition(root);
        EXPECT_FLOAT_EQ(v->m_position[0], root[0]);
        EXPECT_FLOAT_EQ(v->m_position[2], root[2]);
    }
}

}  // namespace
