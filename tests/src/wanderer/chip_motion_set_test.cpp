// The chips' motions through a real action set and motion module: the standing, reaction, dodge, turn and
// gesture motions are the owner's action-set entries and are queued only when its set holds them; a walk's
// pending test counts status commands only; a crossing walker stands still by its motion's own speed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/effect/entity_module.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"
#include "tests/support/motion_table_writer.h"

namespace {

// The recording body for the world around the owner, with every motion-set and command question answered
// by the real body: the owner's action set and motion module.
class ChipSetBody : public ReactRecordingBody {
public:
    bool HasSetMotion(Human* h, int32_t entry) override { return ReactBody::HasSetMotion(h, entry); }
    int32_t QueueSetMotion(Human* h, int32_t entry, bool immediate) override {
        return ReactBody::QueueSetMotion(h, entry, immediate);
    }
    int32_t QueueStatus(Human* h, int32_t status) override { return ReactBody::QueueStatus(h, status); }
    int32_t QueueFacing(Human* h, int32_t angle) override { return ReactBody::QueueFacing(h, angle); }
    int32_t CommandState(Human* h, int32_t id) override { return ReactBody::CommandState(h, id); }
    bool StatusCommandPending(Human* h, int32_t id) override { return ReactBody::StatusCommandPending(h, id); }
};

class ChipMotionSetTest : public WalkChipTest {
protected:
    void SetUp() override {
        WalkChipTest::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        for (int i = 0; i < 8; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        motion = Motion::CreateMotion<Motion::HumanMotion>(&owner, 0);
        ASSERT_NE(motion, nullptr);
        owner.m_motion = motion;
        module = EnsureEntityModule<MotionModule>(&owner, kMotionModuleName);
        ASSERT_NE(module, nullptr);
        module->Attach(&owner, motion);
        SetReactBody(&setBody);
    }
    void TearDown() override {
        // The chips' exits still reach the module; the motion manager is an action and goes before the
        // action manager does.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        RemoveEntityModule(&owner, kMotionModuleName);
        owner.m_motion = nullptr;
        delete motion;
        manager.reset();
        vqd::file_system_stop();
        WalkChipTest::TearDown();
    }
    // The owner's action set 0 holds motion "m<i>" under each entry given.
    void Holds(const std::vector<std::pair<int32_t, int32_t>>& entries) {
        zelk_test::action_set_spec sets;
        sets.sets = {"ADV/a"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = Motion::ActionSetKeyName(k);
        for (const auto& [entry, m] : entries) sets.entries.push_back({"m" + std::to_string(m), uint16_t(entry)});
        sets.ends = {uint16_t(entries.size())};
        const std::string bytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(manager->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
        motion->actionSet = 0;
    }
    // The motion command with that id: its entry, motion and flag; null when the module holds none.
    const MotionModule::CommandMotion* MotionCommand(int32_t id) const {
        return dynamic_cast<const MotionModule::CommandMotion*>(module->FindCommand(id));
    }
    // Every motion command the module holds, by entry.
    std::vector<int32_t> QueuedEntries() const {
        std::vector<int32_t> out;
        for (int32_t id = 0; id < 64; ++id)
            if (const MotionModule::CommandMotion* c = MotionCommand(id)) out.push_back(c->key);
        return out;
    }

    ChipSetBody setBody;
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* motion = nullptr;
    MotionModule* module = nullptr;
};

// A walk that cannot start stands in its set's standing motion (entry 95); once the navigator starts, the
// standing motion still queued does not keep the walking status back.
TEST_F(ChipMotionSetTest, AWalkThatCannotStartStandsInItsSetsMotionAndWalksOnOnceItStarts) {
    Holds({{95, 3}, {220, 4}});
    owner.Place(2, 0, 0, 0);
    PathGroup* g = MakeGroup();
    auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
    chip->BeginInGroup(0, nullptr, 0.0f, nullptr, 1.0f);
    Start(chip);
    Step();
    ASSERT_EQ(chip->State(), 385u);
    const MotionModule::CommandMotion* stand = MotionCommand(chip->m_motionCommand);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->key, 95);
    EXPECT_EQ(stand->motion, motion->GetActionSetMotion(95));
    EXPECT_EQ(stand->state, MotionModule::kQueued);

    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0))->m_capacity = 5;
    chip->m_delay = 0;  // the retry wait skipped
    Step();
    ASSERT_EQ(chip->State(), 565u);
    const MotionModule::CommandStatus* status = module->FindCommand(chip->m_motionCommand);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->kind, MotionModule::kMove) << "the walking status went out beside the queued stand";
    const int32_t walking = chip->m_motionCommand;
    Step(2);
    EXPECT_EQ(chip->m_motionCommand, walking) << "a walking status that is pending is not queued again";
    EXPECT_EQ(QueuedEntries(), std::vector<int32_t>{95});
}

// A set without a standing motion: the walk that cannot start queues nothing and still walks on later.
TEST_F(ChipMotionSetTest, ASetWithoutAStandingMotionLeavesTheWaitingWalkerAsItIs) {
    Holds({{220, 4}});
    owner.Place(2, 0, 0, 0);
    PathGroup* g = MakeGroup();
    auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
    chip->BeginInGroup(0, nullptr, 0.0f, nullptr, 1.0f);
    Start(chip);
    Step();
    ASSERT_EQ(chip->State(), 385u);
    EXPECT_EQ(module->QueueCount(), 0u);
    EXPECT_EQ(chip->m_motionCommand, -1);
    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0))->m_capacity = 5;
    chip->m_delay = 0;  // the retry wait skipped
    Step();
    ASSERT_EQ(chip->State(), 565u);
    EXPECT_TRUE(QueuedEntries().empty());
    ASSERT_NE(module->FindCommand(chip->m_motionCommand), nullptr);
    EXPECT_EQ(module->FindCommand(chip->m_motionCommand)->kind, MotionModule::kMove);
}

// While the navigator's crossing bit is set the walk does not steer a walker whose motion stands: what it
// moves by in a frame (its velocity here; its locomotion layer's travel while that runs) times its speed
// scale times 30 is 0.01 or less.
TEST_F(ChipMotionSetTest, ACrossingWalkerSteersOnlyWhileItsMotionMoves) {
    struct Case {
        float vx, vz, scale;
        bool crossing, steers;
        bool locomotion = false;  // the locomotion layer runs (its travel, with no motion data, is 0)
    };
    const Case kCases[] = {
        {0.0f, 0.0f, 1.0f, true, false},    {0.0002f, 0.0002f, 1.0f, true, false},
        {0.01f, 0.0f, 1.0f, true, true},    {0.01f, 0.0f, 0.0f, true, false},
        {0.0f, 0.0f, 1.0f, false, true},    {0.0f, 0.02f, 0.5f, true, true},
        {0.01f, 0.0f, 1.0f, true, false, true},
    };
    walk.realSpeedShare = true;
    Street();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.vx << " " << c.vz << " " << c.scale << " " << c.crossing);
        owner.Place(2, 0, 0, 0x3000);
        auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
        chip->BeginInGroup(0, nullptr, 0.0f, nullptr, 1.0f);
        Start(chip);
        Step();
        ASSERT_EQ(chip->State(), 565u);
        if (c.crossing) chip->m_navigator->m_flags |= kNavigatorAcceptFull;
        const float v[4] = {c.vx, 0.0f, c.vz, 0.0f};
        motion->SetMoveVector(v);
        motion->SetSpeedScale(c.scale);
        motion->speedBlendParameter = c.locomotion ? 1.0f : -1.0f;
        walk.headings.clear();
        Step();
        EXPECT_EQ(walk.headings.size(), c.steers ? 1u : 0u);
        EnsureWandererTranslator(&owner)->Release();
    }
    motion->SetSpeedScale(1.0f);
    motion->speedBlendParameter = -1.0f;
}

// A bump plays its reaction from the set, and the walker's voice goes with it: a set without the reaction
// queues nothing and stays silent.
TEST_F(ChipMotionSetTest, ABumpsReactionAndVoiceNeedTheSetsReactionMotion) {
    ReactTestHuman player;
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds);
        module->ClearCommands();
        setBody.voices.clear();
        setBody.vibrations.clear();
        Holds(holds ? std::vector<std::pair<int32_t, int32_t>>{{366, 5}, {95, 3}}
                    : std::vector<std::pair<int32_t, int32_t>>{{95, 3}});
        owner.Place(0, 0, 0, 0);
        player.Place(0, 0, -1, 0);
        setBody.player = &player;
        setBody.locomotion[7] = true;
        auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
        chip->Begin(&player, 0.5f, 3, 0);
        Start(chip);
        Step();
        ASSERT_EQ(chip->m_strengthUsed, 3);
        ASSERT_EQ(chip->m_sideIndex, 3);  // the table's motion is entry 366
        if (holds) {
            const MotionModule::CommandMotion* reaction = MotionCommand(chip->m_motionCommand);
            ASSERT_NE(reaction, nullptr);
            EXPECT_EQ(reaction->key, 366);
            EXPECT_EQ(reaction->motion, motion->GetActionSetMotion(366));
            EXPECT_EQ(setBody.voices, std::vector<int32_t>{3});
        } else {
            EXPECT_TRUE(QueuedEntries().empty());
            EXPECT_TRUE(setBody.voices.empty());
        }
        EXPECT_EQ(setBody.vibrations.size(), 1u) << "the pad vibrates either way";
        EnsureWandererTranslator(&owner)->Release();
    }
}

// The dodge's side-step and its exit's standing motion (which cuts in at once), the turn's standing motion
// and the random idle's gestures are set entries too.
TEST_F(ChipMotionSetTest, DodgeTurnAndGesturesQueueTheirSetsEntriesOnlyWhenItHasThem) {
    struct Case {
        const char* chip;
        std::vector<std::pair<int32_t, int32_t>> set;
        std::vector<int32_t> entries;  // queued, in order
        bool lastImmediate;
    };
    const Case kCases[] = {
        {"dodge", {{357, 1}, {95, 3}}, {357, 95}, true},
        {"dodge", {{359, 2}}, {}, false},  // the other side's step only: nothing of it or of standing
        {"turn", {{95, 3}}, {95}, false},
        {"turn", {{220, 4}}, {}, false},
        {"gesture", {{322, 1}, {315, 2}, {287, 3}, {267, 4}}, {267}, false},
        {"gesture", {{95, 3}}, {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.chip);
        module->ClearCommands();
        Holds(c.set);
        owner.Place(0, 0, 0, 0);
        setBody.motionEnded = true;
        const std::string kind = c.chip;
        if (kind == "dodge") {
            setBody.secondLayer = true;  // the exit stands the walker up again
            auto* chip = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
            chip->Begin(nullptr, 1);
            Start(chip);
            Step();
            Step();  // the side-step has played: the chip ends and its exit runs
        } else if (kind == "turn") {
            auto* chip = static_cast<AIChip_Turn*>(CreateAIChipTurn());
            ASSERT_NE(chip, nullptr);
            chip->BeginToHeading(0, 0);
            Start(chip);
            Step();
            module->ClearCommands();  // the facing has ended: the module no longer holds it
            Step();
        } else {
            g_Random15State = 4;  // the draw x has x & 3 == 3: the short list's 267
            auto* chip = static_cast<AIChip_RandomIdle*>(CreateAIChipRandomIdle());
            ASSERT_NE(chip, nullptr);
            chip->UseShortList();
            Start(chip);
            Step();
        }
        EXPECT_EQ(QueuedEntries(), c.entries);
        if (!c.entries.empty()) {
            const MotionModule::CommandMotion* last = nullptr;
            for (int32_t id = 63; id >= 0 && last == nullptr; --id) last = MotionCommand(id);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->motion, motion->GetActionSetMotion(last->key));
            EXPECT_EQ(last->flag != 0, c.lastImmediate);
        }
        EnsureWandererTranslator(&owner)->Release();
        setBody.secondLayer = false;
    }
}

}  // namespace
