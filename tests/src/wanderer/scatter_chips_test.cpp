// Scatter chips: the leader's sequence, the members' wait for its cue, the in-view rule and the walk-away.
#include <gtest/gtest.h>

#include <cstring>

#include "src/msg/talk_state.h"
#include "src/scene/culling.h"
#include "src/entity/translator.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/scatter_chips.h"
#include "src/wanderer/walker_generator.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

// Stands in for the game side of the street chips: a test sets the public fields to script the
// answers, and the calls that change a human are recorded in bump and hides instead of taking
// effect.
class ScatterTestBody : public StreetChipBody {
public:
    bool InView(Human*) override { return inView; }
    bool ConversationRunning() override { return conversation; }
    int32_t PlacedMotion(Human*) override { return placedMotion; }
    void SetBumpResistance(Human*, int32_t value) override { bump.push_back(value); }
    void Hide(Human*) override { ++hides; }
    // Answers only for the entity a test has put in the field, and only under its own id. While
    // the field is null, a member's search for its leader finds nothing.
    Entity* FindEntity(uint32_t id) override { return entity != nullptr && entity->GetId() == id ? entity : nullptr; }
    Entity* entity = nullptr;
    bool inView = false;
    bool conversation = false;
    int32_t placedMotion = 0;
    std::vector<int32_t> bump;
    int32_t hides = 0;
};

// Scatter bodies answer action-set entries with motion entry + 10000.
class ScatterRecordingBody : public ReactRecordingBody {
public:
    // The offset marks motions that came through the action set: the 10260 in the leader's
    // sequence is entry 260.
    int32_t ActionSetMotion(Human*, int32_t entry) override { return entry + 10000; }
};

// The generator state whose next draw is v.
uint32_t ScatterStateBefore(int32_t v) {
    // The step x * 85 + 127 visits all 0x8000 states before repeating, so every v from 0 to 0x7FFF
    // has exactly one predecessor. For v = 127 the search stops at x = 0.
    for (uint32_t x = 0; x < 0x8000; ++x)
        if (((x * 85u + 127u) & 0x7FFFu) == uint32_t(v)) return x;
    // Reached only when v lies outside 0 to 0x7FFF; the state 0 returned then draws 127, not v.
    return 0;
}

class ScatterTest : public ReactChipTest {
protected:
    void SetUp() override {
        ReactChipTest::SetUp();
        SetReactBody(&scatterBody);
        SetStreetChipBody(&street);
    }
    // The installed street body is a member of this fixture, so the global pointer has to be
    // dropped before the fixture is destroyed.
    void TearDown() override {
        SetStreetChipBody(nullptr);
        ReactChipTest::TearDown();
    }
    std::vector<int32_t> Motions() const {
        std::vector<int32_t> out;
        for (const auto& q : scatterBody.queued) out.push_back(q.motion);
        return out;
    }
    AIChip* Next() { return Root() != nullptr ? Root()->m_next : nullptr; }

    ScatterRecordingBody scatterBody;
    ScatterTestBody street;
};

TEST_F(ScatterTest, LeaderPlaysItsSequenceAndWalksAway) {
    auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
    // Begin already raises the bump resistance, before the chip is started or stepped.
    chip->Begin();
    EXPECT_EQ(street.bump, std::vector<int32_t>{5});
    Start(chip);
    scatterBody.commandState = 1;
    Step();
    EXPECT_EQ(Motions(), std::vector<int32_t>{kScatterLeaderFirstMotion});
    Step();  // still playing
    EXPECT_EQ(Motions().size(), 1u);
    // From here the body reports every motion as finished, so the next two steps bring the
    // action-set motion and then the cue. The recorded list is never cleared, so it still opens
    // with the first motion.
    scatterBody.commandState = 2;
    scatterBody.motionEnded = true;
    Step();
    Step();
    EXPECT_EQ(Motions(), (std::vector<int32_t>{kScatterLeaderFirstMotion, 10260, kScatterLeaderCueMotion}));
    // The kind must be set before the step in which the leader leaves, because the walk-away picks
    // the resistance by it. With the fixture's own kind the value is 4, as the talk test shows.
    scatterBody.characterKind = 13;
    Step();
    // The walk-away: bump resistance 1 for kinds 13 and 41, a wandering chip takes over.
    EXPECT_EQ(street.bump.back(), 1);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_Wandering::kKind);
}

TEST_F(ScatterTest, DuringATalkTheLeaderLeavesRightAfterItsFirstMotion) {
    auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
    chip->Begin();
    Start(chip);
    scatterBody.commandState = 2;
    scatterBody.motionEnded = true;
    // The talk is on from the start and still does not suppress the first motion. It only cuts the
    // sequence after it, so neither the action-set motion nor the cue is queued.
    street.conversation = true;
    Step();
    Step();
    EXPECT_EQ(Motions(), std::vector<int32_t>{kScatterLeaderFirstMotion});
    EXPECT_EQ(street.bump.back(), 4);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_Wandering::kKind);
}

TEST_F(ScatterTest, ALeaderInViewHidesAndEndsWithoutWanderingWhenOutOfView) {
    // Must be set before Begin, which decides there between hiding the leader and raising its bump
    // resistance.
    street.inView = true;
    auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
    chip->Begin();
    EXPECT_TRUE(street.bump.empty());
    EXPECT_NE(owner.m_statusWord & kWalkerHiddenByScatter, 0u);
    Start(chip);
    Step();
    Step();
    EXPECT_TRUE(Motions().empty());
    street.inView = false;
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_TRUE(Motions().empty());
}

// The in-view test is the camera's own: a leader is hidden only when the sphere of 1.0 round it lies in the
// current view volume (the eye at the origin looking along -z), and with no camera it counts as unseen.
TEST_F(ScatterTest, TheCameraDecidesWhetherALeaderIsInView) {
    // Leaves InView to the base class so that the real culling test runs; the fixture's street
    // body would answer from its flag.
    class CameraBody : public StreetChipBody {
    public:
        void SetBumpResistance(Human*, int32_t value) override { bump.push_back(value); }
        void Hide(Human*) override { ++hides; }
        std::vector<int32_t> bump;
        int32_t hides = 0;
    };
    CCullingFOV fov;
    fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
    // The view volume is a local of this test, so the previous global is kept and put back before
    // the volume goes out of scope.
    CCullingFOV* const saved = g_pCullingFOV;
    struct Case {
        const char* what;
        float x, z;
        bool camera;
        bool inView;
    };
    const Case cases[] = {
        {"in front of the camera", 0.0f, -20.0f, true, true},
        {"its sphere just reaching the edge of the view", 20.6f, -20.0f, true, true},
        {"off to the side", 40.0f, -20.0f, true, false},
        {"behind the camera", 0.0f, 20.0f, true, false},
        {"no camera", 0.0f, -20.0f, false, false},
    };
    for (const Case& c : cases) {
        CameraBody camera;
        SetStreetChipBody(&camera);
        g_pCullingFOV = c.camera ? &fov : nullptr;
        owner.Place(c.x, 0.0f, c.z);
        // Clears the hidden bit a previous case may have set; otherwise an unseen leader would
        // still read as hidden.
        owner.m_statusWord = 0;
        auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
        chip->Begin();
        EXPECT_EQ(camera.hides, c.inView ? 1 : 0) << c.what;
        EXPECT_EQ((owner.m_statusWord & kWalkerHiddenByScatter) != 0, c.inView) << c.what;
        EXPECT_EQ(camera.bump.size(), c.inView ? 0u : 1u) << c.what;
        // This chip was never started, so no translator has taken it over and the test frees it
        // itself.
        delete chip;
    }
    g_pCullingFOV = saved;
    SetStreetChipBody(&street);
}

TEST_F(ScatterTest, MemberWaitsForTheCueThenTurnsAfterItsDrawnDelay) {
    struct Case {
        int32_t waitLength;
    };
    for (const Case& c : {Case{0}, Case{29}}) {
        ReactTestHuman leader;
        leader.SetIdFromValue(0x0B000101);
        street.entity = &leader;
        auto* chip = static_cast<AIChip_ScatterMember*>(CreateAIChipScatterMember());
        chip->Begin(0x0B000101);
        Start(chip);
        scatterBody.currentMotion = 40;
        Step();  // stands, finds the leader, waits for the cue
        Step();
        EXPECT_EQ(chip->State(), 202u);
        scatterBody.currentMotion = kScatterLeaderCueMotion;
        // The delay is drawn in the step that notices the cue, so the generator is set right
        // before it. The test relies on draws of 0 and 29 arriving unchanged as the wait length.
        g_Random15State = ScatterStateBefore(c.waitLength);
        Step();
        EXPECT_EQ(chip->m_waitLength, c.waitLength);
        int32_t steps = 0;
        while (chip->State() == 215u && steps < 100) {
            Step();
            ++steps;
        }
        // The delay state lasts one step longer than the drawn length: 0 takes 1 step and 29 takes
        // 30. The limit of 100 keeps a chip that never leaves the state from hanging the test.
        EXPECT_EQ(steps, c.waitLength + 1) << c.waitLength;
        // The leader lives only for this pass of the loop, so the chip is released and the street
        // body's pointer cleared before it is destroyed.
        owner.GetTranslator()->Release();
        street.entity = nullptr;
        scatterBody.queued.clear();
    }
}

TEST_F(ScatterTest, AMemberWithoutLeaderGivesUpAfter300StepsWithoutReacting) {
    auto* chip = static_cast<AIChip_ScatterMember*>(CreateAIChipScatterMember());
    chip->Begin(0x0B0009FF);
    Start(chip);
    scatterBody.commandState = 2;
    scatterBody.motionEnded = true;
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_EQ(chip->m_stop, 0);
    // The member may have queued motions while searching, so the count is taken here and the last
    // check shows only that giving up adds none.
    const size_t played = Motions().size();
    Step();  // the 301st search step raises the stop flag
    EXPECT_EQ(chip->m_stop, 1);
    Step();  // no leader: the walk-away, without a reaction
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_Wandering::kKind);
    EXPECT_EQ(Motions().size(), played);
}

TEST_F(ScatterTest, TheTranslatorSetsTheChipsUpFromCommandWords) {
    struct Case {
        int32_t command;
        uint32_t w[4];
    };
    float radius = 6.5f, distance = 1.25f;
    uint32_t r, d;
    // Command words carry floats as raw bits: 6.5 travels as 0x40D00000. A plain conversion to an
    // integer would hand over 6.
    std::memcpy(&r, &radius, 4);
    std::memcpy(&d, &distance, 4);
    const Case cases[] = {
        {AIChip_ScatterMember::kKind, {0x0B000123, 0, 0, 0}},
        {AIChip_Sign::kKind, {r, 3, 0, d}},
        {AIChip_Barker::kKind, {r, 0, 1, 0}},
        {AIChip_BrokerWalk::kKind, {0x0B000456, 0, 0, 0}},
    };
    WandererTranslator* t = EnsureWandererTranslator(&owner);
    for (const Case& c : cases) {
        WandererCommandBlock block{};
        for (int i = 0; i < 4; ++i) block.w[i] = c.w[i];
        ASSERT_TRUE(t->Set(c.command, &block)) << c.command;
        AIChip* root = t->Root();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->m_kind, c.command);
        // Each row of the table matches one of these casts, and the kind check above catches a
        // wrong chip first, since a failed cast would just skip its checks.
        if (auto* m = dynamic_cast<AIChip_ScatterMember*>(root)) {
            EXPECT_EQ(m->m_leaderId, 0x0B000123);
        }
        if (auto* s = dynamic_cast<AIChip_Sign*>(root)) {
            EXPECT_FLOAT_EQ(s->m_radius, 6.5f);
            EXPECT_EQ(s->m_level, 3);
            EXPECT_FLOAT_EQ(s->m_distance, 1.25f);
        }
        if (auto* bk = dynamic_cast<AIChip_Barker*>(root)) {
            EXPECT_FLOAT_EQ(bk->m_radius, 6.5f);
            EXPECT_EQ(bk->m_ownMotion, 1);
        }
        if (auto* w = dynamic_cast<AIChip_BrokerWalk*>(root)) {
            EXPECT_EQ(w->m_partnerId, 0x0B000456);
        }
        // Empties the translator so that the next command is set up without the previous root.
        t->Release();
    }
}

TEST_F(ScatterTest, TheBumpResistanceIsWrittenToTheHumanNeverToThePlacementData) {
    SetStreetChipBody(nullptr);  // the default body: with no path-group manager nothing is in view
    // A human without a placement record has no bump resistance to change.
    auto* unplaced = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
    unplaced->Begin();
    EXPECT_EQ(owner.m_bumpResistance, 0);
    delete unplaced;
    std::vector<uint8_t> payload(44, 0);
    // Byte 41 of the placement payload holds the placed bump resistance. It differs from the 5
    // that Begin sets, so a write to the wrong place would show.
    payload[41] = 2;
    TestRecord record(0x0B000001, payload);
    owner.SetPlacementRecord(&record.record);
    auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
    chip->Begin();
    EXPECT_EQ(owner.m_bumpResistance, 5);
    // The qualified call bypasses any override in the recording body, so the base class's own
    // reading of the resistance is tested.
    EXPECT_EQ(scatterBody.ReactBody::BumpResistance(&owner), 5);
    EXPECT_EQ(GetPlacementPayload(&owner)[41], 2);
    delete chip;
    // Keeps the runner from holding on to the chip just deleted.
    AIChipRunner::LastCreated() = nullptr;
    // The record is a local while the owner belongs to the fixture, so it is detached before it
    // goes out of scope.
    owner.SetPlacementRecord(nullptr);
}

}  // namespace
