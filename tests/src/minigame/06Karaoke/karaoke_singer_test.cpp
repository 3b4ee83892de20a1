// The karaoke singers' reactions (motion, prop, hand and blending by kind, reaction and song), the motion time
// that follows the song, and the room camera's shots.
#include "src/minigame/06Karaoke/karaoke_singer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"

#include "src/cloth_human.h"
#include "src/cloth_obj.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/name_key.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/06Karaoke/karaoke_talk_module.h"
#include "src/motion/bone_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "tests/src/human_motion_fixture.h"

namespace {

using namespace mng_karaoke;

// One row holds one choice of the reaction table. Kind, reaction and song pick the motion, and the
// free visit flag matters for the seated player: with song 2 it turns MnG06KA_P_sitchr into
// MnG06KA_P_look_denmoku, with another prop and hand.
TEST(KaraokeSingers, EachReactionTakesItsMotionPropAndHand) {
    struct Case {
        const char* what;
        // In the rows below kind 0 is the player, 1 the first partner, 2 the hostess and 3 the
        // story partner. Songs 3, 7 and 8 are the ballad, the rock song and the duet, which have
        // motions of their own.
        int32_t kind, reaction, song;
        bool freeVisit;
        const char* motion;
        int32_t id, prop, hand;
        bool blend, turn;
    };
    const Case cases[] = {
        {"player cheering a ballad", 0, 1, 3, false, "MnG06KA_P_cheer_balade", 3079, 4, 1, false, false},
        {"player seated in a free visit", 0, 0, 2, true, "MnG06KA_P_look_denmoku", 6473, 0, 3, false, false},
        {"player seated with a partner", 0, 0, 2, false, "MnG06KA_P_sitchr", 3085, 4, 1, false, false},
        {"player singing the rock song well", 0, 3, 7, false, "MnG06KA_P_sing_rock", 5559, 2, 1, false, false},
        {"hostess singing the ballad well", 2, 3, 3, false, "MnG06KA_F_cab_sing_goodB", 3258, 2, 1, false, false},
        {"player's duet", 0, 9, 8, false, "MnG06KA_P_sing_duet", 5558, 2, 3, false, false},
        {"story partner's duet", 3, 9, 8, false, "MnG06KA_ZOR_sing_duet", 7264, 3, 1, false, false},
        {"first partner's duet", 1, 9, 8, false, "MnG06KA_F_cab_sing_duet", 5556, 3, 1, false, false},
        {"first partner getting ready", 1, 2, 0, false, "MnG06KA_QEV_sing_kamae", 3265, 2, 3, true, false},
        {"player singing the duet song normally", 0, 4, 8, false, "MnG06KA_P_sing_nml", 3084, 3, 1, true, false},
        {"story partner singing badly", 3, 5, 0, false, "MnG06KA_ZOR_sing_nml", 7263, 2, 1, true, false},
        {"player picking up the phone", 0, 6, 0, false, "MnG06KA_P_phone_st", 3633, 1, 0, false, true},
        {"player on the phone", 0, 7, 0, false, "MnG06KA_P_phone_lp", 3632, 1, 0, true, true},
        {"hostess hanging up", 2, 8, 0, false, "MnG06KA_QEV_sing_bad", 3256, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        const KaraokeReactionPlan p = KaraokeReactionFor(c.kind, c.reaction, c.song, c.freeVisit);
        // Stops the test on a missing plan before the name is compared as a string.
        ASSERT_NE(p.motion, nullptr) << c.what;
        EXPECT_STREQ(p.motion, c.motion) << c.what;
        EXPECT_EQ(p.motionId, c.id) << c.what;
        EXPECT_EQ(p.prop, c.prop) << c.what;
        EXPECT_EQ(p.hand, c.hand) << c.what;
        EXPECT_EQ(p.blend, c.blend) << c.what;
        EXPECT_EQ(p.turn, c.turn) << c.what;
    }
    // A kind or reaction just past its range gives a plan without a motion, so a caller has to
    // look at the motion pointer before using the rest.
    EXPECT_EQ(KaraokeReactionFor(4, 0, 0, false).motion, nullptr);  // no such kind
    EXPECT_EQ(KaraokeReactionFor(0, 10, 0, false).motion, nullptr);
}

// Singers on the small motion world: the motion services make every human's motion on the test skeleton's
// bank, and an entity registry takes the singers' humans in.
class SingersWithMotion : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        // A fatal failure in the base only leaves the base function, so it has to be asked for
        // here before the rest relies on that world.
        if (HasFatalFailure()) return;
        // The services are copied before they are replaced. The motion maker is set after the
        // install, which would otherwise put its own in place.
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        // The list of living humans is global, so it starts empty and the counts in the tests
        // begin at 0.
        LiveHumanList = {nullptr, nullptr, 0};
    }
    // The global pointer is cleared while the registry member still exists, so nothing reaches it
    // after the fixture is gone.
    void TearDown() override {
        g_pEntityManager = nullptr;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    static HumanTalkEmotion* Emotion(const KaraokeSinger& s) {
        // The result is null when the human lacks the module or has one of another type. The
        // singer itself must have a human, which callers check first.
        return dynamic_cast<HumanTalkEmotion*>(s.GetHuman()->FindModuleByName(kHumanTalkEmotionName));
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
};

TEST_F(SingersWithMotion, ASingerMakesARegisteredHumanOfItsModelAndDeletesItAgain) {
    {
        // The inner block ends the singer's life before the counts are read again below.
        KaraokeSinger singer(2, 0x630050);
        Human* h = singer.GetHuman();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(singer.m_ownsHuman, 1);
        EXPECT_STREQ(h->GetName(), "Human");
        EXPECT_EQ(registry.ActiveCount(), 1u);
        EXPECT_EQ(LiveHumanList.count, 1u);
        const EntityVec4 at = singer.GetPosition();
        EXPECT_EQ(at.x, 10.0f);
        // Headings are compared in their low 16 bits, where 0x10000 is a full turn and 0x8000
        // faces the opposite way.
        EXPECT_EQ(singer.GetHeading() & 0xFFFF, 0x8000);
        ASSERT_NE(Emotion(singer), nullptr);
        EXPECT_EQ(Emotion(singer)->emotion, 4);  // a partner's emotion value
        // 0x14000 is one full turn plus a quarter, so its low 16 bits must read as 0x4000.
        singer.PlaceAtPosition(EntityVec4{1.0f, 0.0f, -2.0f, 1.0f}, 0x14000);
        EXPECT_EQ(singer.GetPosition().z, -2.0f);
        EXPECT_EQ(singer.GetHeading() & 0xFFFF, 0x4000);
    }
    EXPECT_EQ(LiveHumanList.count, 0u);
    // The list of living humans shrinks with the deletion itself, but the registry's active count
    // is read after a compaction.
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 0u);

    KaraokeSinger player(0, 0x630035);
    ASSERT_NE(player.GetHuman(), nullptr);
    EXPECT_NE(Emotion(player)->emotion, 4);  // the player keeps its own
    // For an id without a model the singer has no human, yet it reports itself ready, so code that
    // waits for the models does not wait forever.
    KaraokeSinger nobody(2, 0x123456);
    EXPECT_EQ(nobody.GetHuman(), nullptr);
    EXPECT_TRUE(nobody.IsModelReady());
}

TEST_F(SingersWithMotion, AHumanAlreadyInTheStageIsBorrowedAndKept) {
    // The human is registered under the id before the singer is made. The singer finds it there
    // and borrows it instead of making a second one.
    auto* stageHuman = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_ck_tamsel13", 0, -1);
    stageHuman->SetIdFromValue(0x630036);
    registry.RegisterId(stageHuman);
    stageHuman->SetNameAndRegister("Human");
    {
        KaraokeSinger singer(1, 0x630036);
        EXPECT_EQ(singer.GetHuman(), stageHuman);
        EXPECT_EQ(singer.m_ownsHuman, 0);
        ASSERT_NE(Emotion(singer), nullptr);
        EXPECT_EQ(Emotion(singer)->emotion, 4);  // a borrowed partner talks with the room's emotion too
        // The partner talked in the room and took the room's talk module.
        auto* talk = new KaraokeTalkModule;
        talk->human = stageHuman;
        uint8_t key[32];
        AttachEntityModule(stageHuman, key, kTalkModuleName, talk);
    }
    EXPECT_EQ(LiveHumanList.count, 1u);  // still there
    EXPECT_EQ(stageHuman->FindModuleByName(kTalkModuleName), nullptr);  // without the room's talk module
    // A borrowed human outlives the singer, so the test takes it out of the registry and deletes
    // it itself.
    registry.UnregisterId(stageHuman);
    delete stageHuman;
}

// Follows the requests a reaction leaves on the motion: a cut when sitting down, a blend when
// starting to sing, and nothing when the reaction stays the same.
TEST_F(SingersWithMotion, ReactionsDriveTheMotionAndTheTalkEmotion) {
    KaraokeSinger singer(2, 0x630050);
    Motion::HumanMotion* motion = singer.GetHuman()->m_motion;
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(singer.GetReaction(), kKaraokeNoReaction);
    EXPECT_EQ(singer.m_motionId, kKaraokeNoMotion);

    singer.SetReaction(0);  // seated: cut at once
    EXPECT_EQ(motion->pendingId, 3261);
    EXPECT_NE(motion->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_FALSE(Emotion(singer)->IsPlaying());
    // Cleared so that the cut flag of the first request cannot be taken for one made by the
    // second.
    motion->requestFlags = 0;
    // A frame other than 0 shows that the blend starts the new motion at the frame the old one had
    // reached.
    motion->current.frame = 6.0f;
    singer.SetReaction(3);  // singing well: blended in from the frame reached
    EXPECT_EQ(motion->pendingId, 3257);
    EXPECT_EQ(motion->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_EQ(motion->requestedStartFrame, 6.0f);
    EXPECT_EQ(singer.m_previousMotionId, 3261);
    EXPECT_TRUE(Emotion(singer)->IsPlaying());

    // With the pending id at 0, even a request for the same motion would be noticed. The previous
    // motion must stay 3261 too; a repeat that was processed would have overwritten it with 3257.
    motion->pendingId = 0;
    singer.SetReaction(3);  // the same reaction: nothing at all
    EXPECT_EQ(motion->pendingId, 0);
    EXPECT_EQ(singer.m_previousMotionId, 3261);

    // Emotion 7 is saved and then overwritten with 1, so reading 7 again can come from the saved
    // value alone.
    Emotion(singer)->SetEmotion(7);
    singer.SaveTalkEmotion();
    Emotion(singer)->SetEmotion(1);
    singer.RestoreTalkEmotion();
    EXPECT_EQ(Emotion(singer)->emotion, 7);
}

// A controller that keeps the commands it is given.
class CommandLog : public translator {
public:
    bool Set(int32_t command, const void* parameters) override {
        commands.push_back(command);
        // The command's data is read as a zero-terminated name, which suits the commands sent in
        // these tests. A command without a block or data is logged with an empty name, which keeps
        // the two lists equally long.
        const auto* block = static_cast<const WandererCommandBlock*>(parameters);
        names.emplace_back(block != nullptr && block->data != nullptr ? static_cast<const char*>(block->data) : "");
        return true;
    }
    std::vector<int32_t> commands;
    std::vector<std::string> names;
};

// A reaction reaches the human by two ways, the motion request and a command carrying the motion's
// name. Three calls with one repeat must give two commands.
TEST_F(SingersWithMotion, AReactionGivesTheControllerItsMotionNameAsTheIdleCommand) {
    KaraokeSinger singer(2, 0x630050);
    Human* h = singer.GetHuman();
    auto* log = new CommandLog;
    h->SetTranslator(log);
    singer.SetReaction(0);
    singer.SetReaction(3);
    singer.SetReaction(3);  // unchanged: no command either
    ASSERT_EQ(log->commands.size(), 2u);
    EXPECT_EQ(log->commands[0], kKaraokeIdleCommand);
    EXPECT_EQ(log->names[0], "MnG06KA_F_cab_sitchr");
    EXPECT_EQ(log->names[1], "MnG06KA_F_cab_sing_good");
    // The command does not replace the direct request: the motion still has the singing motion
    // pending.
    EXPECT_EQ(h->m_motion->pendingId, 3257);
}

// A cloth part of a given kind with nothing to simulate.
class ClothPart : public CClothObjChara {
public:
    explicit ClothPart(int32_t kind) : CClothObjChara(ClothSimParam{}), kind_(kind) {}
    int32_t GetKind() override { return kind_; }

private:
    int32_t kind_;
};

// The expected state of a part: p holds the four pose parameters in order and on is the pose
// switch.
struct ClothWant {
    float p[4];
    uint8_t on;
};
// Compares one part with what is wanted; the parameters are numbered from 1 in the message, so p3
// is m_poseParams[2].
void ExpectPose(CClothObjChara* part, const ClothWant& want, const char* what) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(part->m_poseParams[i], want.p[i]) << what << " p" << i + 1;
    EXPECT_EQ(part->m_poseSwitch, want.on) << what;
}

// Two parts of the skirt kind are added with the hair between them, so the second skirt has to be
// found by its place among the skirts and not by its place in the list.
TEST(KaraokeCloth, SkirtsSettleSeatedAndTheLongSkirtedHostessTunesHerSecondSkirtAndHair) {
    CClothHuman cloth;
    ClothPart* skirt = new ClothPart(kKaraokeClothSkirt);
    ClothPart* hair = new ClothPart(kKaraokeClothHair);
    ClothPart* second = new ClothPart(kKaraokeClothSkirt);
    ASSERT_TRUE(cloth.Add(skirt));
    ASSERT_TRUE(cloth.Add(hair));
    ASSERT_TRUE(cloth.Add(second));
    uint8_t other[32], hostess[32];
    MakeNameKey(other, "c_at_hostess07");
    MakeNameKey(hostess, kKaraokeLongSkirtHostess);

    struct Case {
        const char* what;
        const uint8_t* model;
        bool seated;
        ClothWant skirt, second, hair;
    };
    // The cases run in turn on the same parts, so a retune must also clear what the last one set.
    // Seated, the first two parameters go back from 0.2 and 0.75 to 0. For the hostess the second
    // skirt's switch is the reverse of the first one's, and her hair is tuned while standing and
    // cleared when seated.
    const Case cases[] = {
        {"any partner standing", other, false, {{0.2f, 0.75f, 0, 0}, 0}, {{0.2f, 0.75f, 0, 0}, 0}, {{0, 0, 0, 0}, 0}},
        {"any partner seated", other, true, {{0, 0, 0.04f, 0.04f}, 1}, {{0, 0, 0.04f, 0.04f}, 1}, {{0, 0, 0, 0}, 0}},
        {"the hostess standing", hostess, false, {{0.2f, 0.75f, 0, 0}, 0}, {{0.2f, 0.75f, 0, 0}, 1},
         {{0, 0, 0.2f, 0.2f}, 0}},
        {"the hostess seated", hostess, true, {{0, 0, 0.36f, 0.36f}, 1}, {{0, 0, 0.36f, 0.36f}, 0},
         {{0, 0, 0, 0}, 0}},
    };
    for (const Case& c : cases) {
        KaraokeRetuneCloth(&cloth, c.model, c.seated);
        ExpectPose(skirt, c.skirt, c.what);
        ExpectPose(second, c.second, c.what);
        ExpectPose(hair, c.hair, c.what);
    }
    // Without cloth there is nothing to compare; the call just has to return.
    KaraokeRetuneCloth(nullptr, hostess, true);  // a person without cloth
}

// Both singers get the same kind of skirt and the same reaction, so the difference in the result
// comes from who they are: kind 2 is retuned and kind 0 is left alone.
TEST_F(SingersWithMotion, APartnerSittingDownRetunesHerClothAndThePlayerLeavesHisAlone) {
    KaraokeSinger partner(2, 0x630050);
    KaraokeSinger player(0, 0x630035);
    for (KaraokeSinger* s : {&partner, &player}) {
        ASSERT_NE(s->GetHuman()->m_humanDraw, nullptr);
        CClothHuman* cloth = s->GetHuman()->m_humanDraw->GetCloth();
        ASSERT_NE(cloth, nullptr);
        ASSERT_TRUE(cloth->Add(new ClothPart(kKaraokeClothSkirt)));
    }
    CClothObjChara* skirt = partner.GetHuman()->m_humanDraw->m_cloth->GetCloth(kKaraokeClothSkirt, 0);
    CClothObjChara* playerSkirt = player.GetHuman()->m_humanDraw->m_cloth->GetCloth(kKaraokeClothSkirt, 0);
    partner.SetReaction(0);
    player.SetReaction(0);
    EXPECT_EQ(skirt->m_poseSwitch, 1);
    EXPECT_FLOAT_EQ(skirt->m_poseParams[2], 0.04f);
    EXPECT_EQ(playerSkirt->m_poseSwitch, 0);
    EXPECT_FLOAT_EQ(playerSkirt->m_poseParams[2], 0.0f);
    // Leaving the seat takes the switch back to 0 and brings in the standing values, here 0.75 in
    // the second parameter.
    partner.SetReaction(1);
    EXPECT_EQ(skirt->m_poseSwitch, 0);
    EXPECT_FLOAT_EQ(skirt->m_poseParams[1], 0.75f);
}

// The motion time follows the song. One call after a change of reaction is swallowed, and from
// then on a time past the end is folded back into the motion.
TEST_F(SingersWithMotion, TheFirstMotionTimeAfterAChangeIsSkippedAndLaterOnesWrapIntoTheMotion) {
    KaraokeSinger singer(0, 0x630035);
    Motion::HumanMotion* motion = singer.GetHuman()->m_motion;
    ASSERT_NE(motion, nullptr);
    singer.SetReaction(0);
    // The reaction only leaves a request; this frame makes it the current motion, whose length and
    // frame are read next.
    Frame(motion);  // the seated motion starts (the world's stand-in motion of 10 frames)
    const float length = singer.GetMotionLength();
    ASSERT_GT(length, 1.0f);
    const float started = singer.GetMotionFrame();
    singer.SetMotionTime(0.4f * length);  // skipped
    EXPECT_NEAR(singer.GetMotionFrame(), started, 1e-4f);
    // The same time as before, now taken over, which shows that the earlier call was skipped for
    // its order and not for its value.
    singer.SetMotionTime(0.4f * length);
    EXPECT_NEAR(singer.GetMotionFrame(), 0.4f * length, 1e-4f);
    // Two whole lengths are removed: 2.5 lengths end at 0.5.
    singer.SetMotionTime(2.5f * length);
    EXPECT_NEAR(singer.GetMotionFrame(), 0.5f * length, 1e-4f);
    EXPECT_FALSE(singer.IsMotionDone());
    // A frame exactly at the end stays there and is not folded to 0, and a length of 0 leaves the
    // frame as given, since there is nothing to wrap into.
    EXPECT_EQ(KaraokeWrapMotionFrame(100.0f, 100.0f), 100.0f);
    EXPECT_EQ(KaraokeWrapMotionFrame(30.0f, 0.0f), 30.0f);
}

// The target depends on whether the other human can be drawn yet. Before that its own position is
// used, here 3, 1, 4; afterwards a point at the given distance in front of the face.
TEST_F(SingersWithMotion, ASingerLooksAheadOfALoadedFaceAndElseAtTheEntity) {
    KaraokeSinger singer(1, 0x630036);
    Motion::HumanMotion* motion = singer.GetHuman()->m_motion;
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->lookSolvers[1], nullptr);
    auto* other = new Human(EntityVec4{3.0f, 1.0f, 4.0f, 1.0f}, 0, 1, "c_am_hodan", 0, -1);
    other->SetIdFromValue(0x630035);
    registry.RegisterId(other);
    other->CreateRenderPasses();
    // Makes sure that the first look really takes the path for a human that is not loaded.
    ASSERT_FALSE(other->IsDrawReady());
    singer.LookAtFace(0x630035, 0.5f);
    float target[4];
    motion->lookSolvers[1]->GetTarget(target);
    EXPECT_NEAR(target[0], 3.0f, 1e-5f);
    EXPECT_NEAR(target[1], 1.0f, 1e-5f);
    EXPECT_NEAR(target[2], 4.0f, 1e-5f);
    EXPECT_EQ(singer.m_lookAt, 0x630035u);

    // Loaded, with a face: half a metre in front of the face bone, along the heading.
    other->m_humanDraw->m_state = CHumanDraw::kReady;
    other->m_faceBone = 2;  // "face" of the test skeleton
    // A quarter turn makes the heading point along x, so the half metre must appear in x alone
    // while y and z equal those of the face bone.
    other->SetAngle(0x4000);
    float face[4];
    ASSERT_TRUE(other->GetBonePosition(2, face));
    singer.LookAtFace(0x630035, 0.5f);
    motion->lookSolvers[1]->GetTarget(target);
    EXPECT_NEAR(target[0], face[0] + 0.5f, 1e-4f);
    EXPECT_NEAR(target[1], face[1], 1e-4f);
    EXPECT_NEAR(target[2], face[2], 1e-4f);
    // Taken out of the registry before the deletion, so that no id leads to a deleted human.
    registry.UnregisterId(other);
    delete other;
}

TEST_F(SingersWithMotion, ASingerLooksAtAFaceAtOnceAndEasesBackQuicklyWhenItsBlendIsReset) {
    KaraokeSinger singer(1, 0x630036);
    Motion::HumanMotion* motion = singer.GetHuman()->m_motion;
    ASSERT_NE(motion, nullptr);
    // The weight, flags and stiffness belong to the concrete solver, so the general pointer is
    // cast and checked first.
    auto* head = dynamic_cast<Motion::LookSolver*>(motion->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    auto* other = new Human(EntityVec4{3.0f, 1.0f, 4.0f, 1.0f}, 0, 1, "c_am_hodan", 0, -1);
    other->SetIdFromValue(0x630035);
    registry.RegisterId(other);

    // Without the snap the look would start from weight 0 and ease in over many frames.
    singer.LookAtFace(0x630035, 0.5f);
    EXPECT_FLOAT_EQ(head->GetWeight(), 1.0f);
    float aim[4];
    // Reads where the solver is aiming now and not the target it was given; the two agree because
    // the look snapped at once.
    head->GetCurrent(aim);
    EXPECT_NEAR(aim[0], 3.0f, 1e-5f);
    EXPECT_NEAR(aim[2], 4.0f, 1e-5f);
    EXPECT_NE(head->flags & Motion::kLookKeepTarget, 0u);

    // The reset drops the target and sets the stiffness to 1, so the head can go back without the
    // old aim holding it.
    singer.ResetBlend();
    EXPECT_FLOAT_EQ(head->stiffness, 1.0f);
    EXPECT_EQ(head->flags & Motion::kLookTargetSet, 0u);
    registry.UnregisterId(other);
    delete other;
}

TEST_F(SingersWithMotion, TheTalkModulePlaysBankMotionsOnlyAndLeavesGesturesToTheRoom) {
    KaraokeSinger singer(0, 0x630035);
    Human* h = singer.GetHuman();
    Motion::HumanMotion* motion = h->m_motion;
    ASSERT_NE(motion, nullptr);
    KaraokeTalkModule talk;
    talk.human = h;
    motion->pendingId = 0;
    motion->requestFlags = 0;
    talk.Start();
    // The gesture must leave no request behind, hence the pending id that was set to 0 just
    // before.
    talk.PlayGesture(40, 0);
    EXPECT_EQ(motion->pendingId, 0);
    struct Case {
        int32_t motion;
        uint8_t applyNow;
        int32_t pending;
        bool cut;
    };
    // applyNow decides between a blend and a cut. The ids -1 and 100000 lie outside the bank and
    // must leave the request untouched, even with applyNow set.
    const Case cases[] = {{motion_test::kForward, 0, motion_test::kForward, false},
                          {motion_test::kStill, 1, motion_test::kStill, true},
                          {-1, 1, 0, false},
                          {100000, 1, 0, false}};  // past the bank
    for (const Case& c : cases) {
        // Both values are cleared for each case, or a rejected id would seem to have asked for the
        // motion of the case before.
        motion->pendingId = 0;
        motion->requestFlags = 0;
        talk.PlayBankMotion(c.motion, 0, c.applyNow);
        EXPECT_EQ(motion->pendingId, c.pending) << c.motion;
        EXPECT_EQ((motion->requestFlags & Motion::kRequestCut) != 0, c.cut) << c.motion;
    }

    // The talk motion reaches the human's controller under its bank name.
    auto* log = new CommandLog;
    h->SetTranslator(log);
    talk.PlayBankMotion(motion_test::kForward, 0, 0);
    talk.PlayBankMotion(-1, 0, 0);
    ASSERT_EQ(log->commands.size(), 1u);
    EXPECT_EQ(log->commands[0], kKaraokeIdleCommand);
    EXPECT_EQ(log->names[0], MotionManager::Get()->GetBankEntry(motion_test::kForward));
}

// Numbers outside 1 to 4 fall back to the default pair: 0, 5 and -1 all give 0x1630031 and
// 0x1630032.
TEST(KaraokeCameraShots, ShotsOneToFourHaveTheirLocatorsAndAnyOtherTheDefaultPair) {
    struct Case {
        int32_t shot;
        uint32_t eye, target;
    } cases[] = {{0, 0x1630031, 0x1630032}, {1, 0x1630039, 0x163003A}, {2, 0x163003B, 0x163003C},
                 {3, 0x163003D, 0x163003E}, {4, 0x163000C, 0x163000E}, {5, 0x1630031, 0x1630032},
                 {-1, 0x1630031, 0x1630032}};
    for (const Case& c : cases) {
        // Starting from 0 shows that both outputs are written, for the default shots as well.
        uint32_t eye = 0, target = 0;
        KaraokeCamera::ShotLocators(c.shot, &eye, &target);
        EXPECT_EQ(eye, c.eye) << c.shot;
        EXPECT_EQ(target, c.target) << c.shot;
    }
}

}  // namespace

namespace {

TEST(KaraokeCameraShots, AShotTakesItsLocatorsPlacesAndAsksForTheSwitchOnlyWhenAnotherCameraIsCurrent) {
    // The registry and the two locators live on the stack, so the ids are unregistered and the
    // global pointer cleared before the function ends.
    CActEntityManager registry;
    g_pEntityManager = &registry;
    std::unique_ptr<CActionCameraManager> cameras(new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent));
    Entity eye, target;
    eye.SetIdFromValue(0x163003B);
    target.SetIdFromValue(0x163003C);
    registry.RegisterId(&eye);
    registry.RegisterId(&target);
    eye.SetPosition(EntityVec4{1.0f, 2.0f, 3.0f, 1.0f});
    target.SetPosition(EntityVec4{4.0f, 5.0f, 6.0f, 1.0f});
    target.SetAngle(0x1000);
    {
        // The block ends the camera's life early so that the removal it leaves with the manager
        // can be seen afterwards.
        KaraokeCamera camera;
        ASSERT_NE(camera.camera, nullptr);
        ASSERT_NE(cameras->FindCamera(camera.cameraId), nullptr);
        // Requests may already be waiting, so the later checks count from this number and not from
        // 0.
        const uint32_t before = cameras->GetPendingSwitches();
        camera.SetShot(2);
        EXPECT_EQ(camera.camera->GetEye()[0], 1.0f);
        EXPECT_EQ(camera.camera->GetEye()[2], 3.0f);
        EXPECT_EQ(camera.camera->GetTarget()[1], 5.0f);
        // The target locator's angle is not a direction here but carries the field of view, 0x1000
        // units turned into radians.
        EXPECT_FLOAT_EQ(camera.camera->m_fov, 0x1000 * kCameraUnitsToRadians);  // the target locator's heading
        EXPECT_EQ(cameras->GetPendingSwitches(), before + 1);  // another camera is current
        // With this camera made current, showing the same shot again must add no request, so the
        // count stays at one above the start.
        cameras->SetCurrentCamera(camera.cameraId, 0);
        camera.SetShot(2);
        EXPECT_EQ(cameras->GetPendingSwitches(), before + 1);  // already current: no further request
    }
    // The camera's end just queues a removal; the manager still has it in its list of things to
    // remove at this point.
    EXPECT_GT(cameras->GetPendingRemovals(), 0u);  // removed once the game lets it go
    registry.UnregisterId(&eye);
    registry.UnregisterId(&target);
    g_pEntityManager = nullptr;
}

}  // namespace
