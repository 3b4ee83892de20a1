#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/human_info.h"
#include "src/onigokko/chase_event.h"
#include "src/wanderer/chase_chips.h"
#include "src/wanderer/chase_turn_spring.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

TEST(ChaseTurnSpring, FoldsIntoHalfATurnEitherSide) {
    struct Case {
        float in, out;
    };
    const Case kCases[] = {{0.25f, 0.25f}, {0.75f, -0.25f}, {-0.75f, 0.25f}, {1.25f, 0.25f}, {-0.1f, -0.1f},
                           {2.0f, 0.0f}};
    for (const Case& c : kCases) EXPECT_FLOAT_EQ(TurnFold(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(TurnFractionOf(0xC000), -0.25f);
    EXPECT_EQ(TurnHeadingOf(-0.25f), -0x4000);
}

TEST(ChaseTurnSpring, TurnsTheShortWayRoundAcrossTheWrap) {
    struct Case {
        float current, target;
        bool downward;  // the first step lowers the value (or wraps past -0.5)
    };
    // Exactly half a turn counts as a wrap, so the spring goes down from -0.25 rather than up.
    const Case kCases[] = {{-0.4f, 0.4f, true}, {0.4f, -0.4f, false}, {-0.25f, 0.25f, true}, {0.1f, 0.2f, false}};
    for (const Case& c : kCases) {
        TurnSpring s{c.current, c.target, 0, 0.5f, 0.75f};
        s.Step(1.0f / 60.0f, 0.0f);
        const float moved = TurnFold(s.current - c.current);
        if (c.downward)
            EXPECT_LT(moved, 0.0f) << c.current << " -> " << c.target;
        else
            EXPECT_GT(moved, 0.0f) << c.current << " -> " << c.target;
    }
    // Across the wrap it gets there and stays.
    TurnSpring s{-0.45f, 0.45f, 0, 0.5f, 0.75f};
    for (int i = 0; i < 600; ++i) s.Step(1.0f / 60.0f, 0.0f);
    EXPECT_FLOAT_EQ(s.current, 0.45f);
    EXPECT_EQ(s.velocity, 0.0f);
}

TEST(ChaseTurnSpring, AValueWithinOneHeadingStepSnapsToTheTarget) {
    TurnSpring s{0.1f, 0.1f + 1.0f / 131072.0f, 0, 0.5f, 0.75f};
    s.Step(1.0f / 60.0f, 0.0f);
    EXPECT_EQ(s.current, s.target);
}

// A chaser control that points ahead of the runner and counts its calls.
class ChaseFakeControl : public IChaserControl {
public:
    ~ChaseFakeControl() override { ++*deleted; }
    void Update(int32_t flag) override { updates.push_back(flag); }
    void UpdateMove() override { ++moves; }
    CChasePathNode* GetPathEdgeInfo() override { return nullptr; }
    CChasePathNode* GetCurrentPathNode() override { return nullptr; }
    CChasePathNode* GetNextPathNode() override { return nullptr; }
    void GetPathPointAhead(float* out, float) override {
        out[0] = ahead[0];
        out[1] = 0;
        out[2] = ahead[1];
        out[3] = 0;
    }
    void Think() override { ++thinks; }
    void GetMoveInput(FighterInputRecord*) override {}
    int32_t GetStateValue() override { return 0; }
    int32_t GetReactionKind() override { return 0; }
    int32_t IsReactingAndEnabled() override { return 0; }
    int32_t IsGivingUp() override { return 0; }
    int32_t GetParamA() override { return 0; }
    void SetMode(uint32_t) override {}
    uint32_t GetMode() override { return 0; }
    int32_t IsInRange() override { return 0; }
    void ScheduleReaction(int32_t, int32_t) override {}
    int32_t HasClearShot() override { return 0; }

    std::vector<int32_t> updates;
    int32_t moves = 0, thinks = 0;
    float ahead[2] = {10, 0};
    int32_t* deleted = nullptr;
};

class ChaseChipTest : public WalkChipTest {};

TEST_F(ChaseChipTest, TheChaserRunsAtSpeedThreeTurningTowardTheControlsPoint) {
    int32_t deleted = 0;
    auto* control = new ChaseFakeControl;
    control->deleted = &deleted;
    walk.control = control;
    owner.Place(0, 0, 0, 0);  // facing +z, the point lies along +x
    AIChip_Chaser* chip = AIChip_Chaser::Create();
    chip->Begin(&owner, 0x1234);
    EXPECT_EQ(walk.chaseRecord, 0x1234u);
    EXPECT_FLOAT_EQ(chip->m_turn.stiffness, 0.5f);
    EXPECT_FLOAT_EQ(chip->m_turn.current, 0.0f);
    Start(chip);
    Step(5);
    EXPECT_EQ(control->updates, std::vector<int32_t>{0});  // started once
    EXPECT_EQ(control->moves, 5);
    ASSERT_EQ(walk.forcedSpeeds.size(), 6u);  // twice at the start, then once a step
    for (float v : walk.forcedSpeeds) EXPECT_FLOAT_EQ(v, 3.0f);
    ASSERT_EQ(walk.headings.size(), 5u);
    for (size_t i = 1; i < walk.headings.size(); ++i) EXPECT_GT(walk.headings[i], walk.headings[i - 1]);
    EXPECT_LT(walk.headings.back(), 0x4000);
    EXPECT_EQ(body.statuses.size(), 1u);  // the status stays while its command runs
    owner.m_statusWord |= kWalkerHeldByChip;
    body.commandState = 2;
    Step();
    EXPECT_EQ(body.statuses.size(), 1u);
    owner.m_statusWord &= ~kWalkerHeldByChip;
    Step();
    EXPECT_EQ(body.statuses.size(), 2u);
    EXPECT_EQ(Root(), chip);  // it never ends by itself
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(deleted, 1);
}

TEST_F(ChaseChipTest, TheGaugeShowsTheRunnersGaitAndHidesAFleeingRunnerFarFromThePlayer) {
    struct Gauge : WalkRecordingBody {
        bool ChaseGaugeActive() override { return active; }
        int32_t ChaseKind() override { return kind; }
        bool ChaseMayShowGauge() override { return mayShow; }
        int32_t ChaseGaugeAlloc() override { return slot; }
        void ChaseGaugeFree(int32_t s) override { freed.push_back(s); }
        void ChaseGaugeHide(int32_t s) override { hidden.push_back(s); }
        void ChaseGaugeSend(int32_t, float v, bool idle, int32_t mode) override { sent.push_back({v, idle ? 1.0f : 0.0f, float(mode)}); }
        bool active = true, mayShow = true;
        int32_t kind = 0, slot = 7;
        std::vector<int32_t> freed, hidden;
        std::vector<std::array<float, 3>> sent;
    } gauge;
    SetWalkBody(&gauge);
    ReactTestHuman player;
    body.player = &player;
    struct Case {
        int32_t kind;
        float playerDistance;
        bool mayShow;
        int32_t motionKey;  // the action-set key whose motion plays (ActionSetMotion answers 5000 for 96 only)
        int32_t sends;
        float value, mode;
    };
    // The recording body knows one action-set entry (96 -> 5000); the gait keys map through it below.
    const Case kCases[] = {
        {0, 50.0f, false, 62, 1, 0.5f, 1.0f},   // other chase kinds always show
        {2, 19.0f, true, 62, 1, 0.5f, 255.0f},  // fleeing, near, may show
        {2, 19.0f, false, 62, 0, 0, 0},         // fleeing, near, may not show
        {2, 21.0f, true, 62, 0, 0, 0},          // fleeing, far: hidden whatever the test says
    };
    struct GaitBody : ReactRecordingBody {
        int32_t ActionSetMotion(Human*, int32_t entry) override { return 9000 + entry; }
    } gait;
    SetReactBody(&gait);
    gait.player = &player;
    for (const Case& c : kCases) {
        gauge.kind = c.kind;
        gauge.mayShow = c.mayShow;
        gauge.sent.clear();
        gait.currentMotion = 9000 + c.motionKey;
        player.Place(c.playerDistance, 0, 0);
        auto* chip = static_cast<AIChip_ChaseDistanceMeasure*>(CreateAIChipChaseDistanceMeasure());
        chip->Begin();
        Start(chip);
        Step();
        ASSERT_EQ(int32_t(gauge.sent.size()), c.sends) << c.kind << " " << c.playerDistance;
        if (c.sends > 0) {
            EXPECT_FLOAT_EQ(gauge.sent[0][0], c.value);
            EXPECT_FLOAT_EQ(gauge.sent[0][2], c.mode);
        }
    }
    // The gait table, and the hide once a shown fleeing runner's player leaves.
    gauge.kind = 2;
    gauge.mayShow = true;
    player.Place(5, 0, 0);
    auto* chip = static_cast<AIChip_ChaseDistanceMeasure*>(CreateAIChipChaseDistanceMeasure());
    chip->Begin();
    Start(chip);
    const std::pair<int32_t, float> kGaits[] = {{62, 0.5f}, {184, 0.3f}, {341, 0.1f}, {95, 0.0f}};
    for (auto [key, value] : kGaits) {
        gauge.sent.clear();
        gait.currentMotion = 9000 + key;
        Step();
        ASSERT_EQ(gauge.sent.size(), 1u) << key;
        EXPECT_FLOAT_EQ(gauge.sent[0][0], value) << key;
        EXPECT_EQ(gauge.sent[0][1], key == 95 ? 1.0f : 0.0f) << key;
    }
    gauge.sent.clear();
    gait.currentMotion = 1;  // another motion sends nothing
    Step();
    EXPECT_TRUE(gauge.sent.empty());
    gauge.hidden.clear();
    gauge.mayShow = false;
    player.Place(30, 0, 0);
    Step(2);
    EXPECT_EQ(gauge.hidden, std::vector<int32_t>{7});  // hidden once
    player.Place(5, 0, 0);
    gait.currentMotion = 9062;
    Step();
    EXPECT_TRUE(gauge.sent.empty());  // it must pass the may-show test again
    gauge.freed.clear();
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(gauge.freed, std::vector<int32_t>{7});
    // Without a slot nothing is shown or freed.
    gauge.slot = -1;
    chip = static_cast<AIChip_ChaseDistanceMeasure*>(CreateAIChipChaseDistanceMeasure());
    chip->Begin();
    Start(chip);
    Step();
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_TRUE(gauge.sent.empty());
    EXPECT_TRUE(gauge.freed.size() == 1u);
    SetReactBody(&body);
    SetWalkBody(&walk);
}

TEST_F(ChaseChipTest, TheSettingHandsTheRunnersNameToHeatSlotFourAndEnds) {
    // The info record's key is a name key (sum first, then the name): the slot gets the name alone.
    struct Case {
        const char* name;
        const char* want;
    };
    const Case kCases[] = {
        {"c_am_walker", "c_am_walker"},
        {"C_AM_Runner", "c_am_runner"},  // the key holds the folded name
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123"},  // variant byte set: all 30 bytes
        {"abcdefghijklmnopqrstuvwxyz0123xy", "abcdefghijklmnopqrstuvwxyz0123"},  // a longer name keeps 30
        {"abcdefghijklmnopqrstuvwxyz012", "abcdefghijklmnopqrstuvwxyz012"},
        {"dd8", "dd8"},  // sum 256: the key starts with a zero byte
    };
    for (const Case& c : kCases) {
        uint8_t key[32];
        MakeNameKey(key, c.name);
        char out[32];
        ChaseHeatActionName(key, out);
        EXPECT_STREQ(out, c.want) << c.name;
        EXPECT_EQ(out[30], 0);
        EXPECT_EQ(out[31], 0);
    }
    uint8_t key[32];
    MakeNameKey(key, "c_am_runner");
    human_draw::CHumanInfo info(nullptr, key);
    owner.m_info = &info;
    auto* chip = static_cast<AIChip_ChaseSetting*>(CreateAIChipChaseSetting());
    chip->Begin();
    EXPECT_EQ(walk.heatName, "c_am_runner");
    EXPECT_EQ(walk.heatSlot, 4);
    Start(chip);
    Step();
    EXPECT_EQ(Root(), nullptr);
    owner.m_info = nullptr;
}

// The chase services as the wanderers' own body reads them from the chase-event and heat-action managers.
class ChaseServicesTest : public WalkChipTest {
protected:
    static int32_t& FactoryCategory() {
        static int32_t category = -1;
        return category;
    }
    static IChaserControl* RecordCategory(int32_t, Fighter*, uint32_t, ChaseSharedRecord*) {
        FactoryCategory() = vqd::heap_current_category();
        return nullptr;
    }
    WalkBody real;
};

TEST_F(ChaseServicesTest, KindGaugeTestAndModeComeFromTheChaseAndHeatManagers) {
    EXPECT_EQ(real.ChaseKind(), 0);
    EXPECT_FALSE(real.ChaseMayShowGauge());  // no chase action, nothing to show on
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);
    chase->chaseKind = 2;
    EXPECT_EQ(real.ChaseKind(), 2);
    struct Case {
        int32_t heatState;
        bool modeSuitable;
        bool mayShow;
    };
    const Case kCases[] = {
        {eHActIdle, true, true},
        {eHActPlay, true, false},  // a heat action runs
        {eHActIdle, false, false},  // the game mode keeps the gauge off
    };
    for (const Case& c : kCases) {
        heat->m_state = c.heatState;
        chase->gaugeModeSuitable = c.modeSuitable;
        EXPECT_EQ(real.ChaseMayShowGauge(), c.mayShow) << c.heatState << " " << c.modeSuitable;
    }
    const int32_t slot = real.ChaseGaugeAlloc();
    ASSERT_GE(slot, 0);
    real.ChaseGaugeSend(slot, 0.3f, false, 255);
    const ChaseHud::Badge& m = chase->GetHud()->badges[slot];
    EXPECT_TRUE(m.shown);
    EXPECT_FLOAT_EQ(m.value, 0.3f);
    EXPECT_EQ(m.mode, 255);
    real.ChaseGaugeSend(slot, 0.0f, true, 1);
    EXPECT_EQ(m.mode, 1);
    EXPECT_EQ(m.side, 1);
    real.ChaseGaugeFree(slot);
}

TEST_F(ChaseServicesTest, TheChaserControlIsMadeUnderTheInstanceCategory) {
    ChaserControlFactoryStandIn = &ChaseServicesTest::RecordCategory;
    FactoryCategory() = -1;
    const int32_t before = vqd::heap_current_category();
    ASSERT_NE(before, int32_t(vqd::eHEAP_CATEGORY_INSTANCE));
    EXPECT_EQ(real.CreateChaserControl(&owner, 0x1234), nullptr);
    EXPECT_EQ(FactoryCategory(), int32_t(vqd::eHEAP_CATEGORY_INSTANCE));
    EXPECT_EQ(vqd::heap_current_category(), before);  // popped again
    ChaserControlFactoryStandIn = nullptr;
}

}  // namespace
