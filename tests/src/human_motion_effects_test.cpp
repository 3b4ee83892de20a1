// A human's motion effects: the effect elements of its motion and of its upper-layer motion are filled when
// those start or loop, played at their frames on the named bone, and played out after a refill.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/human.h"
#include "src/human_motion_effects.h"
#include "src/human_render.h"
#include "src/motion/file_mep.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_play_recorder.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace human_motion_effects_test {

constexpr int32_t kWithEffects = 8;   // plays data 0 with the effect file of motion id 9
constexpr int32_t kUpperEffects = 9;  // the effect file of motion id 10
constexpr int32_t kPlain = 7;         // no effect file

// Types 1000 and 1001 are of the common family (bound to the human); 3 plays apart from it.
zelk_test::effect_element Element(float start, float end, int32_t type, uint32_t bone, uint32_t flags) {
    zelk_test::effect_element e = zelk_test::effect_cmn_element(type, start, end);
    e.bone = int32_t(bone);
    e.flags = flags;
    return e;
}
zelk_test::RecordingEffectPlay* Rec(CEffectPlayBase* p) { return zelk_test::AsRecorder(p); }

class HumanMotionEffects : public human_motion_fixture::LiveHuman {
protected:
    void BeforeHuman() override {
        // The same motions as the world's, three of them with effect files.
        zelk_test::motion_property_spec props;
        props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
        props.motions[motion_test::kForward] = zelk_test::motion_playing("Forward", 1, Motion::kAttrLoops);
        props.motions[kWithEffects].effect = 8;
        props.motions[kUpperEffects].effect = 9;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
    }
    // Gives effect entry id the elements (kept alive by the test).
    void Effects(int32_t id, const std::vector<zelk_test::effect_element>& elements, bool terminate = true) {
        files_.push_back(zelk_test::write_effect_mep(elements, terminate));
        std::string& f = files_.back();
        ASSERT_TRUE(CFileMep::Prepare(f.data(), f.size()));
        manager->AdoptEffect(id, f.data() + Motion::kMepHeaderBytes, f.size() - Motion::kMepHeaderBytes);
    }
    // The motion starts id in this update (as the frame step does when it takes a request).
    void Start(int32_t id) {
        motion_->current.id = id;
        motion_->current.frame = 0.0f;
        motion_->frameFlags |= Motion::kFrameRestarted;
        motion_->mainStatus = 0;
    }
    void At(float frame) {
        motion_->frameFlags &= ~Motion::kFrameRestarted;
        motion_->mainStatus = 0;
        motion_->current.frame = frame;
    }
    std::vector<std::string> files_;
    zelk_test::ScopedEffectPlayRecorder recorders_{1000, 1001, 3};
};

TEST_F(HumanMotionEffects, AStartedMotionFillsItsListAndPlaysEachElementFromItsStartFrame) {
    Effects(9, {Element(0, 30, 1000, uint32_t(-2), 0x0B), Element(10, 20, 3, 3, 0x2)});
    Start(kWithEffects);
    human_->PostUpdate();
    HumanEffectList* list = human_->MotionEffects();
    ASSERT_EQ(list->GetCount(), 2u);
    const EffectListEntry& trail = list->items[0];
    EXPECT_EQ(trail.bone, -2);
    EXPECT_EQ(trail.flags, kEffectEntryEnabled | kEffectEntryFlag3) << "pending; bit 3 of the flag word kept";
    EXPECT_EQ(trail.mode, 3u) << "the flag word's low three bits";
    EXPECT_EQ(Rec(trail.player)->human, human_) << "a human kind binds itself";
    EXPECT_EQ(Rec(list->items[1].player)->human, nullptr);
    EXPECT_EQ(Rec(trail.player)->updates, 1) << "due at frame 0";
    EXPECT_EQ(Rec(list->items[1].player)->updates, 0) << "due at frame 10";

    // Later frames play on without a refill.
    At(12.0f);
    human_->PostUpdate();
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(Rec(list->items[0].player)->updates, 2);
    EXPECT_EQ(Rec(list->items[1].player)->updates, 1);
    EXPECT_EQ(Rec(list->items[1].player)->lastTime, 12.0f);
}

// The players learn whether their owner is seen: a human always is; a passer-by is as its first culling node
// answers (seen without one), so a culled passer-by's effects are told they are not.
TEST_F(HumanMotionEffects, APasserByTellsItsPlayersWhetherItsCullingNodeSeesIt) {
    Effects(9, {Element(0, 30, 3, 3, 0x2)});
    Start(kWithEffects);
    human_->PostUpdate();
    HumanEffectList* list = human_->MotionEffects();
    ASSERT_EQ(list->GetCount(), 1u);
    Wanderer walker;
    struct Case {
        Human* who;
        bool node, hidden;
        int32_t flag;
    };
    const Case kCases[] = {
        {&walker, false, false, 1},
        {&walker, true, true, 0},
        {&walker, true, false, 1},
        {human_, true, true, 1},
    };
    for (const Case& c : kCases) {
        if (c.node) AttachOwnHumanGeometry<WandererGeometry>(&walker);
        for (auto* n = c.who->Geometries().first(); n != nullptr; n = n->next) n->element->m_hidden = c.hidden ? 1 : 0;
        // Through the effect-playing step, which binds each list to the skeleton by the owner's own rule.
        c.who->PlayEffectList(list, 1.0f);
        EXPECT_EQ(Rec(list->items[0].player)->lastFlag, c.flag) << (c.who == human_) << c.node << c.hidden;
    }
}

TEST_F(HumanMotionEffects, AfterARefillTheOldElementsPlayOutAtFrameMinusOneUntilFinished) {
    // Motions without elements make no lists.
    Start(kPlain);
    human_->PostUpdate();
    EXPECT_EQ(human_->m_effectLists, nullptr);
    Effects(9, {Element(0, 30, 3, 0, 0)});
    Start(kWithEffects);
    human_->PostUpdate();
    HumanEffectList* list = human_->MotionEffects();
    ASSERT_EQ(list->GetCount(), 1u);
    CEffectPlayBase* old = list->items[0].player;

    // A motion without effects starts: the old element is released and plays out once at -1.
    Start(kPlain);
    motion_->current.frame = 5.0f;
    human_->PostUpdate();
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->items[0].player, old);
    EXPECT_EQ(list->items[0].flags & kEffectEntryEnabled, 0);
    EXPECT_EQ(Rec(old)->lastTime, -1.0f) << "updated at frame -1";
    // Finished now: the next play removes it.
    At(6.0f);
    human_->PostUpdate();
    EXPECT_EQ(list->GetCount(), 0u);

    // A looping motion refills at each wrap.
    Start(kWithEffects);
    human_->PostUpdate();
    ASSERT_EQ(list->GetCount(), 1u);
    At(3.0f);
    motion_->mainStatus = 0x4000;
    human_->PostUpdate();
    EXPECT_EQ(list->GetCount(), 2u) << "the old element plays out beside the new one";
}

TEST_F(HumanMotionEffects, AListKeepsTheFirst80ElementsAndStopsAtAnEndHeader) {
    std::vector<zelk_test::effect_element> many;
    for (uint32_t i = 0; i < 85; ++i) many.push_back(Element(100, 200, 3, 0, 0));
    Effects(9, many);
    Start(kWithEffects);
    human_->PostUpdate();
    EXPECT_EQ(human_->MotionEffects()->GetCount(), 80u);

    human_->ClearEffectLists();
    EXPECT_EQ(human_->MotionEffects()->GetCount(), 0u);
    // A file whose first element is the end header fills nothing.
    files_.clear();
    manager->ReleaseMep(9, 0);
    Effects(9, {}, true);
    Start(kWithEffects);
    human_->PostUpdate();
    EXPECT_EQ(human_->MotionEffects()->GetCount(), 0u);
}

TEST_F(HumanMotionEffects, TheUpperLayerMotionHasItsOwnListAtItsOwnFrame) {
    Effects(10, {Element(4, 40, 3, 0, 0)});
    At(0.0f);
    motion_->subMotions[0].id = kUpperEffects;
    motion_->subMotions[0].started = 1;
    motion_->subMotions[0].frame = 5.0f;
    human_->PostUpdate();
    ASSERT_EQ(human_->UpperEffects()->GetCount(), 1u);
    EXPECT_EQ(human_->MotionEffects()->GetCount(), 0u);
    EXPECT_EQ(Rec(human_->UpperEffects()->items[0].player)->lastTime, 5.0f);
    // Not refilled while the layer plays on.
    motion_->subMotions[0].started = 0;
    motion_->subMotions[0].frame = 6.0f;
    human_->PostUpdate();
    ASSERT_EQ(human_->UpperEffects()->GetCount(), 1u);
    EXPECT_EQ(Rec(human_->UpperEffects()->items[0].player)->updates, 2);
}

TEST_F(HumanMotionEffects, AnEntryPlaysOnTheMatrixOfItsBone) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    human_->SetPosition(EntityVec4{3, 0, 4, 1});
    motion_->WaitMatrixJob();
    ASSERT_GE(motion_->boneCount, 2u);
    motion_->bones[16 + 13] = 1.5f;  // bone 1 stands 1.5 up
    const float* world = motion_->GetWorldMatrix();
    struct Case {
        int32_t bone;
        float y;
    };
    for (const Case& c : {Case{-1, 0.0f}, Case{1, 1.5f}}) {
        EffectListEntry entry;
        entry.bone = c.bone;
        stack->load_identity();
        human_->LoadEffectAttachMatrix(entry);
        EXPECT_FLOAT_EQ(stack->top[12], world[12]) << c.bone;
        EXPECT_FLOAT_EQ(stack->top[13], world[13] + c.y) << c.bone;
        EXPECT_FLOAT_EQ(stack->top[14], world[14]) << c.bone;
    }
}

TEST_F(HumanMotionEffects, ADrawnHumanPreparesItsPlayersAndAFighterGivesTrailsItsPlacement) {
    Effects(9, {Element(0, 30, 1000, 0, 0), Element(0, 30, 3, 0, 0), Element(50, 60, 1001, 0, 0)});
    Start(kWithEffects);
    human_->RefreshMotionEffects();
    HumanEffectList* list = human_->MotionEffects();
    ASSERT_EQ(list->GetCount(), 3u);
    human_->m_passFlags = 7;
    human_->PrepareDraw();
    for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(Rec(list->items[i].player)->validates, 1) << i;
    human_->m_passFlags = 0;
    human_->PrepareDraw();
    EXPECT_EQ(Rec(list->items[0].player)->validates, 1) << "not drawn: not prepared";

    human_->PlayEffectListWithWeapons(list, 1.0f);
    const zelk_test::RecordingEffectPlay* trail = Rec(list->items[0].player);
    EXPECT_EQ(trail->attachParams, 1);
    EXPECT_NE(trail->attach.tail[2] & kEffectPlacementHuman, 0u) << "the placement's flag word";
    EXPECT_EQ(trail->attach.bytes[1], kEffectNoFighterSlot);
    EXPECT_EQ(trail->humanDraw, human_->m_humanDraw);
    EXPECT_EQ(trail->sourceRecords, 0) << "nothing in hand";
    EXPECT_EQ(Rec(list->items[1].player)->attachParams, 0) << "not a human kind";
    EXPECT_EQ(Rec(list->items[2].player)->attachParams, 0) << "not due yet";
}

TEST_F(HumanMotionEffects, BindingEffectEventsGivesTheActiveCommonElementsThePlacementAndTheDraw) {
    Effects(9, {Element(0, 30, 1000, 0, 0), Element(0, 30, 3, 0, 0), Element(50, 60, 1001, 0, 0)});
    Start(kWithEffects);
    human_->RefreshMotionEffects();
    HumanEffectList* list = human_->MotionEffects();
    ASSERT_EQ(list->GetCount(), 3u);
    human_->BindEffectEvents(list, 1.0f);
    const zelk_test::RecordingEffectPlay* common = Rec(list->items[0].player);
    EXPECT_EQ(common->attachParams, 1);
    EXPECT_NE(common->attach.tail[2] & kEffectPlacementHuman, 0u);
    EXPECT_EQ(common->humanDraw, human_->m_humanDraw);
    EXPECT_EQ(Rec(list->items[1].player)->attachParams, 0) << "not a common kind";
    EXPECT_EQ(Rec(list->items[2].player)->attachParams, 0) << "not due yet";
}

}  // namespace human_motion_effects_test
}  // namespace
