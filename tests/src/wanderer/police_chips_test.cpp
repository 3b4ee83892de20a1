/*
 * Checks the street police chips: an officer who stops and questions walkers, one who stands idle,
 * a single-action chip, and one who prowls along path edges. In the check-up tests the officer's
 * chip puts a second chip on the chosen walker, and the two advance together through a shared
 * team, so both humans must be stepped for the exchange to go on. The prowl tests build named path
 * nodes from placement records and fire the navigator's callbacks directly instead of walking.
 * State numbers such as 137 (searching) are compared as they stand, so renumbering the chips'
 * states means changing them here too.
 */
#include "src/wanderer/police_chips.h"

#include <cmath>
#include <string>

#include "src/wanderer/navigator.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/animal_chip_fixture.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

// ---- check-up

class PoliceCheckupTest : public StreetWorldTest {
protected:
    void SetUp() override {
        StreetWorldTest::SetUp();
        body.autoPlay = true;
        body.motionEnded = true;
        body.commandState = 2;  // queued commands (the turns' facings too) have played out
        body.actionSet[kPoliceQuestionEntry] = 2980;
        body.actionSet[kPoliceAnswerEntry] = 2870;
        officer.Place(0, 0, 0, 0);
        // Parks the player about 141 units off, far outside the search radius of 10.
        player.m_position = EntityVec4{100, 0, 100, 1};
    }
    void TearDown() override {
        // Ending his chip also removes his team, so this comes before the base class takes the
        // world down. The cast gives null, and nothing is released, if a test never gave him a
        // wanderer translator.
        if (auto* t = dynamic_cast<WandererTranslator*>(officer.GetTranslator())) t->Release();
        StreetWorldTest::TearDown();
    }
    // The owner is set before the chip is created because the factory takes no owner argument; the
    // radius follows, and only then does the chip become the officer's root.
    AIChip_PoliceCheckup* StartOfficer(float radius = 10.0f) {
        AIChipRunner::SetCurrentOwner(&officer);
        auto* chip = static_cast<AIChip_PoliceCheckup*>(CreateAIChipPoliceCheckup());
        chip->Begin(radius);
        officer.StartAIChip(chip);
        return chip;
    }
    // A wandering walker at the distance, the angle (degrees) off the officer's heading.
    Wanderer* WalkerAt(float distance, float degrees) {
        // Heading 0 is +z, so the sine goes to x and the cosine to z: 5 units at 29 degrees is
        // about (2.42, 4.37).
        const float a = degrees * 3.14159265f / 180.0f;
        return Walker(distance * std::sin(a), distance * std::cos(a));
    }
    // Steps the officer alone. A walker's chip stands still until the test steps him as well.
    void StepOfficer(int n = 1) {
        for (int i = 0; i < n; ++i) StepStreetHuman(&officer);
    }
    ReactTestHuman officer;
};

TEST_F(PoliceCheckupTest, ChoosesOnlyWalkersUnderThirtyDegreesInFrontWithinTheRadius) {
    struct Case {
        float distance, degrees;
        bool chosen;
    };
    // The rows bracket each limit from both sides: 29 and 31 degrees to the left and right, 9.9
    // and 10.1 units for the radius, and one walker directly behind.
    const Case cases[] = {
        {5, 29, true}, {5, -29, true}, {5, 31, false}, {5, -31, false},
        {9.9f, 0, true}, {10.1f, 0, false}, {5, 180, false},
    };
    AIChip_PoliceCheckup* chip = StartOfficer(10.0f);
    for (const Case& c : cases) {
        Wanderer* w = WalkerAt(c.distance, c.degrees);
        EXPECT_EQ(chip->ChoosePasserBy() == w, c.chosen) << c.distance << " " << c.degrees;
        w->SetPositionRaw(EntityVec4{500, 0, 500, 0});  // out of the way of the next row
    }
}

TEST_F(PoliceCheckupTest, SkipsTheLastQuestionedWhileAnotherQualifiesAndElseKeepsSearching) {
    AIChip_PoliceCheckup* chip = StartOfficer();
    Wanderer* first = WalkerAt(4, 0);
    chip->m_lastQuestioned.reset(first);
    EXPECT_EQ(chip->ChoosePasserBy(), nullptr);
    StepOfficer(3);
    EXPECT_EQ(chip->State(), 137u);
    EXPECT_EQ(GetRootAIChip(first)->m_kind, AIChip_Wandering::kKind);
    Wanderer* second = WalkerAt(6, 10);
    // The second walker is farther away and less straight ahead, yet he is taken, because the one
    // questioned last is passed over.
    EXPECT_EQ(chip->ChoosePasserBy(), second);
}

TEST_F(PoliceCheckupTest, CallsQuestionsAndReleasesAPasserByThenPausesAndSearchesAgain) {
    AIChip_PoliceCheckup* officerChip = StartOfficer();
    Wanderer* w = WalkerAt(5, 0);
    // One step is enough to choose the walker, give him the questioned chip and mark him engaged.
    StepOfficer();
    auto* questioned = dynamic_cast<AIChip_PoliceCheckup_Questioned*>(GetRootAIChip(w));
    ASSERT_NE(questioned, nullptr);
    EXPECT_EQ(questioned->m_owner, w);
    EXPECT_NE(w->GetFlags() & kEntityFlagEngaged, 0u);
    // The officer's own turn is his (not the passer-by's).
    ASSERT_NE(GetRootAIChip(&officer), nullptr);
    EXPECT_EQ(GetRootAIChip(&officer)->m_kind, AIChip_Turn::kKind);
    EXPECT_EQ(GetRootAIChip(&officer)->m_owner, &officer);

    bool walkSeen = false;
    // The cap of 400 turns an exchange that gets stuck into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 400 && GetRootAIChip(w)->m_kind != AIChip_Wandering::kKind; ++i) {
        StepOfficer();
        StepStreetHuman(w);
        if (AIChip* r = GetRootAIChip(w); r->m_kind == kAIChipKindAimAtPos) {
            // The meeting point lies one unit in front of the officer; put him there.
            walkSeen = true;
            EXPECT_NEAR(questioned->m_meetingPoint.z, 1.0f, 1e-5f);
            w->SetPositionRaw(questioned->m_meetingPoint);
        }
    }
    EXPECT_TRUE(walkSeen);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, AIChip_Wandering::kKind);
    EXPECT_EQ(w->GetFlags() & kEntityFlagEngaged, 0u);
    const std::vector<int32_t> motions = body.Motions();
    const std::vector<int32_t> want = {kPoliceCallMotion, kPoliceAfterCallMotion, kPoliceComeMotion, 2980, 2870,
                                       kPoliceLookAroundMotion};
    // Each in this order (the call, his coming, the questions, the answer, the pause).
    size_t at = 0;
    // Matches the wanted motions as a subsequence: others, such as those of turns, may lie between
    // them, but the index moves on only at the next wanted one. It reaches 6 only if all six occur
    // in this order.
    for (int32_t m : motions)
        if (at < want.size() && m == want[at]) ++at;
    EXPECT_EQ(at, want.size());


    // After the pause he searches again; the one just questioned is not taken again.
    for (int i = 0; i < 400 && officerChip->State() != 137u; ++i) StepOfficer();
    EXPECT_EQ(officerChip->State(), 137u);
    EXPECT_EQ(officerChip->m_waiting, 1);
    // The reference to the current passer-by is empty again by now. What keeps him from being
    // picked a second time is the separate m_lastQuestioned.
    EXPECT_EQ(officerChip->m_questioned.get(), nullptr);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, AIChip_Wandering::kKind);
}

TEST_F(PoliceCheckupTest, AnOfficerReleasedMidExchangeSendsThePasserByAwayAndRemovesHisTeam) {
    AIChip_PoliceCheckup* chip = StartOfficer();
    // Copied now because the chip must not be read once the release has ended it, while the team
    // lookup afterwards still needs the id.
    const uint32_t teamId = chip->m_teamId;
    ASSERT_NE(teams->FindTeam(teamId), nullptr);
    Wanderer* w = WalkerAt(5, 0);
    StepOfficer(4);  // he chooses, turns to him (queues the facing, sees it played), and calls
    auto* questioned = dynamic_cast<AIChip_PoliceCheckup_Questioned*>(GetRootAIChip(w));
    ASSERT_NE(questioned, nullptr);
    EXPECT_EQ(questioned->m_mode, 0);
    EnsureWandererTranslator(&officer)->Release();
    // The release only switches the passer-by's chip to mode 3. The chip is still his root and can
    // be read here; it ends when he is stepped himself, and he goes back to wandering.
    EXPECT_EQ(questioned->m_mode, 3);
    EXPECT_EQ(teams->FindTeam(teamId), nullptr);
    EXPECT_EQ(officer.GetFlags() & kEntityFlagEngaged, 0u);
    StepStreetHuman(w);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, AIChip_Wandering::kKind);
}

TEST_F(PoliceCheckupTest, ThePauseLasts120To319Steps) {
    struct Case {
        uint32_t remainder;
    };
    for (const Case& c : {Case{0}, Case{199}, Case{57}}) {
        // Finds a seed whose next 15-bit draw leaves the wanted remainder. For 57 the search stops
        // at 18: 18 * 85 + 127 = 1657, and 1657 % 200 = 57, so the pause is 177 steps. The
        // multiplier is odd, so the seeds reach every 15-bit value and the loop ends for any
        // remainder below 200.
        uint32_t seed = 0;
        while (((seed * 85u + 127u) & 0x7FFFu) % 200u != c.remainder) ++seed;
        AIChip_PoliceCheckup* chip = StartOfficer();
        chip->SetState(161);  // the release, then the pause
        // Set after the chip is started, directly before the step that draws the pause, so that
        // nothing drawn earlier can shift the result.
        g_Random15State = seed;
        body.queued.clear();
        StepOfficer();
        EXPECT_EQ(chip->m_delay, int32_t(120 + c.remainder));
        EXPECT_EQ(body.Motions(), std::vector<int32_t>{kPoliceLookAroundMotion});
        // The delay is passed by value, so the number of steps is fixed before the first of them
        // runs. The last one brings the chip to 168, and one more leads on to 173.
        StepOfficer(chip->m_delay);
        EXPECT_EQ(chip->State(), 168u);
        StepOfficer();
        EXPECT_EQ(chip->State(), 173u);
    }
}

TEST_F(PoliceCheckupTest, AQuestionedPasserByWithoutHisTeamEndsAtOnce) {
    Wanderer* w = Walker(3, 3);
    AIChipRunner::SetCurrentOwner(w);
    auto* q = static_cast<AIChip_PoliceCheckup_Questioned*>(CreateAIChipPoliceCheckupQuestioned());
    // No team with this id exists here, so Begin finds no observer.
    q->Begin(0x0B0000FFu);
    EXPECT_EQ(q->m_observer, nullptr);
    // Puts the chip in the mode of a running exchange, so that its end comes from the missing
    // observer and not from having been sent away.
    q->m_mode = 0;
    w->StartAIChip(q);
    StepStreetHuman(w);
    EXPECT_EQ(GetRootAIChip(w), nullptr);
    EXPECT_EQ(w->GetFlags() & kEntityFlagEngaged, 0u);
}

// ---- idle officer and one action

class PoliceIdleTest : public StreetChipTest {};

// The hooks are plain function pointers without a context argument, so the calls are logged in a
// static list. It outlives a test and has to be cleared before use.
struct PoliceHookLog {
    static inline std::vector<int32_t> calls;
    static AIChip* MapIcon(uint32_t icon, int32_t heading) {
        calls.push_back(int32_t(icon));
        calls.push_back(heading);
        return CreateAIChipEmpty();
    }
    static AIChip* HeadSign(int32_t sign) {
        // The offset of 1000 sets head signs apart from icon numbers and headings in the one list.
        calls.push_back(1000 + sign);
        return CreateAIChipEmpty();
    }
};

TEST_F(PoliceIdleTest, StandsEngagedWithHisMapIconAndHeadSign) {
    PoliceHookLog::calls.clear();
    // The hook tables are global, so the previous entries are kept and put back before the checks.
    const auto mapIconBefore = GetStoryChipHooks().createMapIcon;
    const auto headSignBefore = GetPoliceChipHooks().createHeadSign;
    GetStoryChipHooks().createMapIcon = &PoliceHookLog::MapIcon;
    GetPoliceChipHooks().createHeadSign = &PoliceHookLog::HeadSign;
    auto* idle = Start<AIChip_PoliceIdle>(CreateAIChipPoliceIdle);
    Run(idle);
    Step(5);
    // Back to the defaults, so later tests see the real map icon and head sign.
    GetStoryChipHooks().createMapIcon = mapIconBefore;
    GetPoliceChipHooks().createHeadSign = headSignBefore;
    // Icon 15 with heading 72, then head sign 0 logged as 1000. The list also shows that each hook
    // ran just once in five steps, the map icon first.
    EXPECT_EQ(PoliceHookLog::calls, (std::vector<int32_t>{15, 72, 1000}));
    EXPECT_EQ(Root(), idle);
    EXPECT_EQ(idle->State(), 54u);
    EXPECT_NE(owner.GetFlags() & kEntityFlagEngaged, 0u);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(owner.GetFlags() & kEntityFlagEngaged, 0u);
}

TEST_F(PoliceIdleTest, OneActionPlaysOnceInModeZeroAndWaitsForEverOtherwise) {
    body.motionEnded = true;
    struct Case {
        int32_t mode;
        bool ends;
        int32_t plays;
    };
    // Mode 0 plays the motion once and ends, mode 1 is still the root after ten steps without
    // playing anything, and mode 2 ends without playing.
    for (const Case& c : {Case{0, true, 1}, Case{1, false, 0}, Case{2, true, 0}}) {
        body.queued.clear();
        auto* one = Start<AIChip_OneAction>(CreateAIChipOneAction);
        one->Begin(c.mode);
        Run(one);
        Step(10);
        EXPECT_EQ(Root() == nullptr, c.ends) << c.mode;
        EXPECT_EQ(body.Count(kPoliceLookAroundMotion), c.plays) << c.mode;
    }
}

// ---- prowl: node names from the placement data

class PoliceProwlTest : public PathWorldTest {
protected:
    void SetUp() override {
        // The pool is made before the path world's conversation action, which would otherwise make it and
        // take it down with itself; a pool this fixture makes goes with it.
        m_poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // The baseline is taken before the base class sets up, so TearDown can compare it only
        // after the base class has been torn down.
        m_free = AIChipPool::FreeCount();
        PathWorldTest::SetUp();
        SetReactBody(&body);
        body.motionEnded = true;
        officer.Place(0, 0, 0, 0);
    }
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(officer.GetTranslator())) t->Release();
        // The officer and the body are members of this fixture. The runner's owner and the body
        // hook are global and would point at destroyed objects if they were not cleared here.
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        SetReactBody(nullptr);
        PathWorldTest::TearDown();
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
        // A pool that was already up belongs to someone else and stays; only one made by this
        // fixture is released.
        if (!m_poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    // Two named nodes on an edge: the first at (1, 0, 0), the second at (x, 0, 0).
    PathEdge* EdgeBetween(const std::string& first, const std::string& second, float x) {
        // Both nodes join one group, whose record is written first, so the loaded nodes are
        // entries 1 and 2. Returns null if either is not a path node. The caller deletes the edge.
        test_support::PathNodePayloadFields a, b;
        a.position[0] = 1.0f;
        b.position[0] = x;
        a.groupUid = b.groupUid = 0x07000001;
        GroupRecord(0x07000001, {"", 10, 0});
        written.push_back({test_support::WritePathNodeRecord(writer, 0x08000001, a, first), kPathNodeEntityKind});
        written.push_back({test_support::WritePathNodeRecord(writer, 0x08000002, b, second), kPathNodeEntityKind});
        std::vector<Entity*> made = Load();
        auto* n0 = dynamic_cast<PathNode*>(made.at(1));
        auto* n1 = dynamic_cast<PathNode*>(made.at(2));
        if (n0 == nullptr || n1 == nullptr) return nullptr;
        return MakeEdge(nullptr, n0, n1);
    }
    AIChip_Prowl* StartProwl() {
        AIChipRunner::SetCurrentOwner(&officer);
        auto* prowl = static_cast<AIChip_Prowl*>(CreateAIChipProwl());
        prowl->Begin(0);
        officer.StartAIChip(prowl);
        return prowl;
    }
    StreetRecordingBody body;
    ReactTestHuman officer;
    uint32_t m_free = 0;
    bool m_poolWasUp = false;
};

const std::string kProwlStand = kProwlWalkOnName;
// A shortened form of the walking-on name, to show that a partial match does not count.
const std::string kProwlStandCut = std::string(kProwlWalkOnName, 9);

TEST_F(PoliceProwlTest, StopsAtTheNearerNodeUnlessItIsNamedForWalkingOn) {
    struct Case {
        std::string first, second;
        float secondX;
        int32_t countdown;
    };
    // The officer stands at the origin and the first node at x = 1, so a second node at 5 is the
    // farther one and at -1 is equally far. A countdown of 0 means he is to stop, 3 that he walks
    // on. In the fourth row the farther "Stop" has no effect, since only the nearer node's name is
    // looked at.
    const Case cases[] = {
        {kProwlStand, "Stop", 5.0f, 3},     // nearer node named for walking on
        {"Stop", kProwlStand, 5.0f, 0},     // any other name stops him
        {kProwlStandCut, kProwlStand, 5.0f, 0},  // bytes compared whole
        {"", "Stop", 5.0f, 3},              // an unnamed node does not stop him
        {"Stop", kProwlStand, -1.0f, 3},    // a tie: the second end counts
    };
    for (const Case& c : cases) {
        PathEdge* edge = EdgeBetween(c.first, c.second, c.secondX);
        ASSERT_NE(edge, nullptr);
        AIChip_Prowl* prowl = StartProwl();
        ASSERT_NE(prowl->m_navigator, nullptr);
        // Through the navigator's edge-entered callbacks, as a walk would.
        InvokeEdgeCallbacks(prowl->m_navigator->m_edgeEntered, edge);
        EXPECT_EQ(prowl->m_stopCountdown, c.countdown) << c.first << "/" << c.second << " " << c.secondX;
        EXPECT_TRUE(body.collisionOn);
        DeleteEdge(edge);
        // Each row writes nodes with the same two ids, so the records of the previous row must go
        // before the next load.
        writer = test_support::PlacementDataWriter();
        written.clear();
    }
}

TEST_F(PoliceProwlTest, LooksAroundOncePerStopAndLetsGoOfItsNavigatorAtTheEnd) {
    AIChip_Prowl* prowl = StartProwl();
    StepStreetHuman(&officer);
    EXPECT_EQ(prowl->State(), 126u);
    // Stands in for having entered an edge with a stopping node. The next step then puts the
    // look-around above the prowl chip.
    prowl->m_stopCountdown = 0;
    StepStreetHuman(&officer);
    ASSERT_NE(GetRootAIChip(&officer), nullptr);
    EXPECT_EQ(GetRootAIChip(&officer)->m_kind, kAIChipKindOneAction);
    for (int i = 0; i < 5; ++i) StepStreetHuman(&officer);
    EXPECT_EQ(GetRootAIChip(&officer), prowl);
    // Back at the walking value once the look-around is over. If it stayed at 0, he would look
    // around again and the count below would exceed 1.
    EXPECT_EQ(prowl->m_stopCountdown, kProwlKeepWalking);
    EXPECT_EQ(body.Count(kPoliceLookAroundMotion), 1);
    // Ending the prowl also switches off the collision it had switched on.
    EnsureWandererTranslator(&officer)->Release();
    EXPECT_FALSE(body.collisionOn);
}

TEST(PoliceNodeName, ReadsNothingFromANodeWithoutARecordOrAnUnendedText) {
    PathNode bare(EntityVec4{}, 0.5f);
    EXPECT_EQ(PoliceNodeName(&bare), nullptr);
    EXPECT_EQ(PoliceNodeName(nullptr), nullptr);
    // A payload whose name offset points at text that runs to the end of the record.
    std::vector<uint8_t> data(16 + 0x1C + 4, 0);
    const int32_t payloadOffset = 8;
    std::memcpy(data.data() + 8, &payloadOffset, 4);
    const int32_t nameOffset = 0x1C - 0x14;  // self-relative: the bytes after the payload
    std::memcpy(data.data() + 16 + 0x14, &nameOffset, 4);
    std::memcpy(data.data() + 16 + 0x1C, "Stop", 4);  // no terminator
    PlacementRecord record;
    record.header = data.data();
    record.extent = data.size();
    PathNode named(EntityVec4{}, 0.5f);
    named.SetPlacementRecord(&record);
    EXPECT_EQ(PoliceNodeName(&named), nullptr);
    data.push_back(0);
    // Growing the vector may move its storage, so the pointer is taken again. The extent must grow
    // to 49 as well, or the new terminator at byte 48 would lie outside the record.
    record.header = data.data();
    record.extent = data.size();
    ASSERT_NE(PoliceNodeName(&named), nullptr);
    EXPECT_STREQ(PoliceNodeName(&named), "Stop");
    // The record is a local that the node does not own, so it is detached before both go out of
    // scope.
    named.SetPlacementRecord(nullptr);
}

}  // namespace
