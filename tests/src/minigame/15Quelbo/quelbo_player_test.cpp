/*
 * Tests the quiz contestants: which motion, voice and attached effect a reaction leads to, and
 * what the contestant's model record then holds. A CPlayerBase works on one SContestantModel of a
 * CContestantSet, so tests call the player and read the result from both. Logical motion numbers
 * stay in the player, while the model holds the motion file for its kind, 0 male and 1 female.
 * Voices reach a recorder through the sound layer. Random choices come from the global
 * g_Random15State, which tests set first where the draw matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_character_entity.h"
#include "src/scene/draw_node.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/wanderer/random15.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

using namespace mng_quelbo;

// The sound layer is switched to the recorder before the players are made and switched back after
// they are deleted, so it covers their whole life. The players point into the set's models and are
// deleted before the set is destroyed.
class QuelboContestant : public ::testing::Test {
protected:
    void SetUp() override {
        CQuelboSoundLayer::Use(&sound);
        for (int32_t i = 0; i < 2; ++i) players[i] = new CPlayerBase(&set.Models[i]);
    }
    void TearDown() override {
        delete players[0];
        delete players[1];
        CQuelboSoundLayer::Use(nullptr);
    }
    quelbo_test::RecordingSound sound;
    CContestantSet set;
    CPlayerBase* players[2] = {};
};

TEST_F(QuelboContestant, BothRecordsHaveTheirKinds) {
    EXPECT_EQ(players[0]->ModelKind(), 0);
    EXPECT_EQ(players[1]->ModelKind(), 1);
    EXPECT_EQ(players[1]->Index, 1);
}

TEST_F(QuelboContestant, TheEntityDrawsInTheShadowSecondAndMainPasses) {
    // The engine's shadow pass is bit 0x4 (0x2 is the clip set-up pass).
    std::vector<uint32_t> masks;
    for (auto* n = players[0]->Entity->Renderers().first(); n != nullptr; n = n->next)
        masks.push_back(n->element->GetPassMask());
    // The comparison covers the order in the renderer list as well as the masks.
    EXPECT_EQ(masks, (std::vector<uint32_t>{0x4, 0x400, 0x10}));
}

TEST_F(QuelboContestant, TheStanceFollowsTheLead) {
    struct Case {
        int32_t lead, motion;
    };
    // The bands aren't symmetric: from -19 to 29 the stance is 42, so a lead of 29 changes
    // nothing, while a deficit of 20 already gives 44 and one of 30 gives 45.
    const Case cases[] = {{30, 43}, {29, 42}, {-19, 42}, {-20, 44}, {-29, 44}, {-30, 45}, {0, 42}};
    for (const Case& c : cases) {
        players[0]->PlayStance(c.lead);
        EXPECT_EQ(players[0]->MotionId, c.motion) << c.lead;
    }
}

TEST_F(QuelboContestant, LogicalMotionsPlayTheFileOfTheModelKind) {
    struct Case {
        int32_t motion, male, female;
    };
    // The female file is the motion's own number. The male one is 58 higher, except that the pairs
    // 5 and 6, 9 and 10, 12 and 13 are swapped: 5 gives 64 and 6 gives 63. Motion 49 has one file
    // for both, so from 50 on the distance is 57. 58 is out of range and gives -1.
    const Case cases[] = {{0, 58, 0},  {5, 64, 5},   {6, 63, 6},   {9, 68, 9},    {10, 67, 10},  {12, 71, 12},
                          {13, 70, 13}, {14, 72, 14}, {48, 106, 48}, {49, 49, 49}, {50, 107, 50}, {57, 114, 57}};
    for (const Case& c : cases) {
        EXPECT_EQ(MotionFileOf(c.motion, 0), c.male) << c.motion;
        EXPECT_EQ(MotionFileOf(c.motion, 1), c.female) << c.motion;
    }
    EXPECT_EQ(MotionFileOf(58, 0), -1);
    players[0]->PlayMotion(49, 0, 1, 1);
    players[1]->PlayMotion(49, 0, 1, 1);
    EXPECT_EQ(set.Models[0].MotionId, set.Models[1].MotionId) << "motion 49 is shared";
}

TEST_F(QuelboContestant, AMotionWithAFollowUpLoopsItAtItsEnd) {
    players[1]->PlayMotion(7, 0, 0, 1);
    SContestantModel& m = set.Models[1];
    EXPECT_EQ(m.MotionId, 7);
    EXPECT_EQ(m.NextMotion, 37);
    EXPECT_EQ(m.PlayMode, 0);
    // Called by hand in place of the motion running out. It moves NextMotion into MotionId and
    // clears it to -1, so a second end would leave the loop in place.
    m.OnMotionEnd();
    EXPECT_EQ(m.MotionId, 37);
    EXPECT_EQ(m.PlayMode, 1) << "the follow-up loops";
    EXPECT_EQ(m.NextMotion, -1);
    players[0]->PlayMotion(7, 0, 0, 1);
    EXPECT_EQ(set.Models[0].NextMotion, MotionFileOf(37, 0)) << "as the male file";
    players[0]->PlayMotion(42, 0, 1, 1);
    EXPECT_EQ(set.Models[0].NextMotion, -1);
    set.Models[0].OnMotionEnd();
    EXPECT_EQ(set.Models[0].MotionId, MotionFileOf(42, 0)) << "no follow-up: it stays";
}

TEST_F(QuelboContestant, PlayingAMotionKeepsThePreviousOne) {
    players[0]->PlayMotion(42, 0, 1, 1);
    players[0]->PlayMotion(13, 1, 0, 1);
    EXPECT_EQ(players[0]->PrevMotionId, 42);
    EXPECT_EQ(players[0]->PrevMotionSlot, MotionFileOf(42, 0));
    EXPECT_EQ(set.Models[0].Blending, 1);
    // A file played directly has no logical number, so MotionId becomes -1, yet the motion before
    // it is still remembered.
    players[0]->PlayMotionFile(20, 0, 0, 1);
    EXPECT_EQ(players[0]->MotionId, -1);
    EXPECT_EQ(players[0]->PrevMotionId, 13);
}

TEST_F(QuelboContestant, AOneEntryVoiceListNeverDrawsAndALongerOneDrawsOnce) {
    g_Random15State = 77;
    players[0]->TimeOutReaction();  // two voices for the male model
    // One step of the generator: 77 * 85 + 127 = 6672. The state is shared, so a needless draw for
    // a one-entry list would shift each later random choice.
    EXPECT_EQ(g_Random15State, (77u * 85u + 127u) & 0x7FFFu);
    const uint32_t advanced = g_Random15State;
    players[1]->TimeOutReaction();  // one for the female model
    EXPECT_EQ(g_Random15State, advanced);
    EXPECT_EQ(sound.cues.back(), QuelboCue(612, 20));
}

TEST_F(QuelboContestant, ASecondVoiceStopsTheFirst) {
    players[0]->PlayVoice(QuelboCue(611, 1));
    players[0]->PlayVoice(QuelboCue(611, 2));
    EXPECT_EQ(sound.stoppedCues, std::vector<uint32_t>{QuelboCue(611, 1)});
    EXPECT_EQ(players[0]->Voice, QuelboCue(611, 2));
}

TEST_F(QuelboContestant, ReactionsPlayTheirMotionsAndVoicesByModelKind) {
    struct Case {
        void (*react)(CPlayerBase&);
        int32_t maleMotion;  // logical motion, -1 when the reaction plays none
        uint32_t femaleVoice;
    };
    const Case cases[] = {
        {[](CPlayerBase& p) { p.DecidedReaction(2); }, 9, QuelboCue(612, 13)},
        {[](CPlayerBase& p) { p.WrongReaction(1, 0); }, 6, QuelboCue(612, 31)},
        {[](CPlayerBase& p) { p.CorrectReaction(2, 0); }, 11, QuelboCue(612, 30)},
        {[](CPlayerBase& p) { p.TurnReaction(); }, -1, QuelboCue(612, 27)},
        {[](CPlayerBase& p) { p.LoseToCpuReaction(24); }, -1, QuelboCue(612, 59)},
        {[](CPlayerBase& p) { p.PlayRoundReaction(4); }, -1, QuelboCue(612, 44)},
        {[](CPlayerBase& p) { p.TatouWinReaction(); }, -1, QuelboCue(612, 25)},
        {[](CPlayerBase& p) { p.ResultReaction3(); }, -1, QuelboCue(612, 35)},
    };
    for (const Case& c : cases) {
        // The seed is set again for the second player because the first may have drawn from it.
        // MotionId is cleared so that a motion left by the case before can't pass for this one's.
        g_Random15State = 2;  // the next value, 297, picks entry 0 of two or three
        players[0]->MotionId = -1;
        c.react(*players[0]);
        if (c.maleMotion >= 0) {
            EXPECT_EQ(players[0]->MotionId, c.maleMotion);
        }
        g_Random15State = 2;
        c.react(*players[1]);
        EXPECT_EQ(sound.cues.back(), c.femaleVoice);
    }
}

TEST_F(QuelboContestant, TheAnsweredReactionAddsTheKindsVoiceExceptAfterAConfidentAnswer) {
    players[0]->AnsweredReaction(1);
    // An answer of 1 sounds two cues in this order; 2, the confident one, sounds just the second.
    EXPECT_EQ(sound.cues, (std::vector<uint32_t>{QuelboCue(611, 12), QuelboCue(611, 20)}));
    sound.cues.clear();
    players[0]->AnsweredReaction(2);
    EXPECT_EQ(sound.cues, std::vector<uint32_t>{QuelboCue(611, 20)});
}

TEST_F(QuelboContestant, TheMaleModelHoldsThePartOfTheBandMotionItNeeds) {
    players[0]->AnswerBandReaction(1);
    EXPECT_EQ(players[0]->MotionId, 20);
    EXPECT_EQ(set.Models[0].PartialPlay, 1);
    // The male model's play is limited by these two motion times, 15 and 43. The cue is searched
    // for in the list because the reaction may record others around it.
    EXPECT_EQ(set.Models[0].HoldFrom, 15.0f);
    EXPECT_EQ(set.Models[0].HoldAt, 43.0f);
    EXPECT_NE(std::find(sound.cues.begin(), sound.cues.end(), QuelboCue(858, 17)), sound.cues.end());
    players[1]->AnswerBandReaction(1);
    EXPECT_EQ(set.Models[1].PartialPlay, 0) << "the female model plays the whole motion";
}

TEST_F(QuelboContestant, HurryChoosesTheThinkingMotion) {
    players[0]->PlayHurry(0);
    EXPECT_EQ(players[0]->MotionId, 35);
    players[0]->SetHurry(1);
    EXPECT_TRUE(players[0]->IsHurrying());
    // The same call now finds the hurry flag set and picks 36 instead of 35.
    players[0]->PlayHurry(0);
    EXPECT_EQ(players[0]->MotionId, 36);
    EXPECT_EQ(set.Models[0].PlayMode, 1);
}

TEST_F(QuelboContestant, ANameIsCutAtNineteenBytesOnACharacterBoundary) {
    struct Case {
        const char* name;
        const char* kept;
    };
    // The kana and the wide digits take three bytes each. Seven of them need 21 bytes, and a cut
    // at 19 would split the seventh, so six remain, 18 bytes. Plain letters fill all 19, and a
    // null name becomes an empty one.
    const Case cases[] = {
        {"たいせんしゃ", "たいせんしゃ"},                  // 18 bytes fit
        {"プレイヤー１２", "プレイヤー１"},                // 21 bytes: the seventh character goes whole
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},
        {"abcdefghijklmnopqrあ", "abcdefghijklmnopqr"},   // a character that would straddle byte 19
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        players[0]->SetName(c.name);
        EXPECT_STREQ(players[0]->Name, c.kept) << (c.name != nullptr ? c.name : "null");
    }
}

TEST_F(QuelboContestant, TheMaskIsShownUntilTheFlowClearsIt) {
    players[1]->SetMaskShown(true);
    EXPECT_EQ(set.Models[1].MaskShown, 1);
    players[1]->ClearMaskShown();
    EXPECT_EQ(set.Models[1].MaskShown, 0);
}

// A contestant whose motion starts an effect: the effect table is read from its file and the particle
// manager holds the effect's body.
class QuelboContestantEffect : public quelbo_test::QuelboFiles {
protected:
    // Order matters here: the action manager is installed before the particle manager is created,
    // and the table file is mounted before CFileEffectDef asks for it and pumped until it is read.
    // The player comes last and is deleted first, since it may hold an effect. The particle
    // manager has no delete of its own and is left to DestroyAll.
    void SetUp() override {
        QuelboFiles::SetUp();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kThinkEffect});
        Mount("data/minigame/quelbo",
              {{"quelbo_effect_def.bin",
                zelk_test::write_bin_table(zelk_test::bin_text_grid({{"x", "QZ_THINK_01_F", "ABc12"}}, 3), 1)}});
        def = new CFileEffectDef(kQuelboEffectDefPath, 12);
        PumpFiles();
        g_pQuelboEffectDef = def;
        player = new CPlayerBase(&set.Models[1]);
    }
    void TearDown() override {
        delete player;
        g_pQuelboEffectDef = nullptr;
        delete def;
        manager.DestroyAll();
        g_pActionManager = savedManager;
        QuelboFiles::TearDown();
    }
    // Must stay the same id as the text in the mounted table row.
    static constexpr int32_t kThinkEffect = 280012;  // "ABc12"
    CActionManager manager;
    CActionManager* savedManager = nullptr;
    CActionPtcMan* ptc = nullptr;
    CFileEffectDef* def = nullptr;
    CContestantSet set;
    CPlayerBase* player = nullptr;
};

TEST_F(QuelboContestantEffect, TheAttachedEffectTurnsAndFadesWithTheContestant) {
    const float at[3] = {1.0f, 0.0f, -2.0f};
    player->SetPosition(at);
    player->PlayMotion(35, 0, 1, 0);  // the thinking motion has the effect
    CPtcInstance* e = player->Effect.get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_effectId, uint32_t(kThinkEffect));
    // Counted after the effect has started, so that just the turn and the move are measured.
    const int32_t sets = e->m_matrixSets;
    // 0x10000 is a full turn, so 0x4000 gives cosine 0 and sine 1: elements 0, 2 and 8 become 0,
    // -1 and 1. Elements 12 to 14 hold the position, which the turn must keep at 1, 0, -2.
    player->SetHeading(0x4000);  // a quarter turn
    EXPECT_NEAR(e->m_matrix[0], 0.0f, 1e-6f);
    EXPECT_NEAR(e->m_matrix[2], -1.0f, 1e-6f);
    EXPECT_NEAR(e->m_matrix[8], 1.0f, 1e-6f);
    EXPECT_EQ(e->m_matrix[12], 1.0f);
    EXPECT_EQ(e->m_matrix[14], -2.0f);
    const float moved[3] = {3.0f, 0.5f, 4.0f};
    player->SetPosition(moved);
    EXPECT_EQ(e->m_matrixSets, sets + 2) << "the turn and the move each reached the instance";
    EXPECT_EQ(e->m_matrix[13], 0.5f);
    player->SetFade(0.25f);
    EXPECT_EQ(e->m_factor, 0.25f);
    EXPECT_EQ(set.Models[1].Fade, 0.25f);
}

}  // namespace
