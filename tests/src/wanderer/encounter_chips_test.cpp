/*
 * Drives the encounter chips step by step in scripted surroundings: hooks that read and write one
 * EncounterWorld, and a body that records the motions queued on it. A typical test sets up the
 * world, creates a chip for the current owner, begins it, starts it and steps it, then reads the
 * world, the queue and the chip tree. Several later tests remove a hook or add action objects, so
 * that talk starts, camera kinds and member modes come from those objects. The action manager
 * global is set before such actions are made and cleared only after they are destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"
#include "src/msg/placement_set.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/encounter_approach.h"
#include "src/wanderer/encounter_chips.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/fighter_slots.h"

namespace {

// What the encounter hooks answer in these tests.
struct EncounterWorld {
    bool exists = true;
    // Keyed by entity id. An id without an entry reads as mode -1 through the hook.
    std::map<uint32_t, int32_t> modes;
    float meter = 0;
    bool inView = false;
    float screen[3] = {0, 0, 0};
    float viewport[2] = {2880, 1620};
    int32_t talkKind = 0;
    bool member = false;
    int32_t counter = 0;
    int32_t talkRequests = 0;
    uint32_t talkSpeaker = 0;
    std::vector<std::pair<int32_t, int32_t>> overrides;
    // Starts at -1 so that a chip setting battle mode 0 can be told from one that sets nothing.
    int32_t battleMode = -1;
    int32_t stanceResets = 0;
    int32_t idleMotion = 0;
    float idleLength = 0;
};
// The hook lambdas capture nothing and reach the running test's world through this pointer, so it
// has to be set before a hook is called and is valid only between SetUp and TearDown.
EncounterWorld* g_encounterWorld = nullptr;

void EncounterTestHooks() {
    EncounterHooks& h = GetEncounterHooks();
    // Starts from an empty set, so a hook not assigned below is unset and not one left over from
    // earlier use.
    h = EncounterHooks{};
    h.encounterExists = [] { return g_encounterWorld->exists; };
    h.getMemberMode = [](uint32_t id) {
        // Looked up with find because operator[] would add an entry on a mere read, and the test
        // without an encounter expects the map to stay empty.
        auto it = g_encounterWorld->modes.find(id);
        return it != g_encounterWorld->modes.end() ? it->second : -1;
    };
    h.setMemberMode = [](uint32_t id, int32_t mode) { g_encounterWorld->modes[id] = mode; };
    h.meterRatio = [] { return g_encounterWorld->meter; };
    h.projectKeyBone = [](Human*, float* x, float* y, float* d) {
        *x = g_encounterWorld->screen[0];
        *y = g_encounterWorld->screen[1];
        *d = g_encounterWorld->screen[2];
        return g_encounterWorld->inView;
    };
    h.viewportSize = [](float* w, float* hh) {
        *w = g_encounterWorld->viewport[0];
        *hh = g_encounterWorld->viewport[1];
    };
    h.talkKind = [] { return g_encounterWorld->talkKind; };
    h.isTalkMember = [](uint32_t) { return g_encounterWorld->member; };
    h.requestTalk = [](uint32_t speaker, int32_t, int32_t, uint32_t, int32_t) {
        ++g_encounterWorld->talkRequests;
        g_encounterWorld->talkSpeaker = speaker;
    };
    h.addNamedCounter = [](int32_t entry, int32_t n) {
        // Amounts for other entries are dropped, so `counter` moves only when the chip names the
        // right counter.
        if (entry == kEncountApproachCounter) g_encounterWorld->counter += n;
    };
    h.setActionSetOverride = [](Human*, int32_t entry, int32_t motion) {
        g_encounterWorld->overrides.push_back({entry, motion});
    };
    h.setBattleMode = [](Fighter*, int32_t mode) { g_encounterWorld->battleMode = mode; };
    h.resetStance = [](Fighter*) { ++g_encounterWorld->stanceResets; };
    // Every name but this one gives motion 0, which is how a row with an unknown name reaches the
    // default idle length.
    h.findMotionByName = [](const char* name) { return std::strcmp(name, "idle_gang") == 0 ? g_encounterWorld->idleMotion : 0; };
    h.motionLength = [](int32_t) { return g_encounterWorld->idleLength; };
    // An empty chip takes the place of the distance measure, which is why the approach's children
    // are expected to include an AIChip_Empty.
    h.createChaseDistanceMeasure = [] { return CreateAIChipEmpty(); };
}

// Every action-set entry has a motion (1000 + entry), so look-arounds and stances are queued.
class EncounterBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override { return 1000 + entry; }
    void SetGroundCollision(Human*, bool on) override { groundCollision = on ? 1 : 0; }
    // Gives the queued motions back as action-set entries, leaving out the idle ones: entry 5 is
    // queued as 1005 and listed as 5, so the result compares directly with the entry constants.
    std::vector<int32_t> Motions() const {
        std::vector<int32_t> m;
        for (const Queued& q : queued)
            if (!q.idle) m.push_back(q.motion - 1000);
        return m;
    }
    // -1 means the chip never asked, which differs from 0, an explicit switch-off.
    int32_t groundCollision = -1;
};

std::vector<uint16_t> EncounterChildKinds(AIChip* chip) {
    std::vector<uint16_t> kinds;
    if (chip == nullptr) return kinds;
    // The next sibling hangs on the tail of a child's queue and not on the child itself, so the
    // walk goes through the tail. Only the head of each queue is listed; chips waiting behind it
    // are left out.
    for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) kinds.push_back(c->m_kind);
    return kinds;
}

class EncounterChipTest : public ReactChipTest {
protected:
    void SetUp() override {
        ReactChipTest::SetUp();
        // Comes after the base set-up, so this body is the one in use whatever the base installed.
        SetReactBody(&encounterBody);
        g_encounterWorld = &world;
        EncounterTestHooks();
        slots.SetPlayer(&player);
        PlacePlayer(10, 0, 0);
        // This id is the key the mode tests use in `modes` and the speaker expected in a talk
        // request.
        owner.SetIdFromValue(0x501);
        // The post is the origin, so tests that place the owner at x = 30 put it 30 away and give
        // it a walk to do.
        owner.m_storedPosition = EntityVec4{0, 0, 0, 1};
    }
    void TearDown() override {
        // The base tear-down goes first, while the cameras, body, hooks and world are still in
        // place for anything it ends. The callback count below is read only after it.
        ReactChipTest::TearDown();
        DropCameras();
        SetReactBody(nullptr);
        EXPECT_EQ(EncounterTalkCallbackCount(), 0u);
        // The hooks go before the world pointer, so there is no moment when a hook could be called
        // with a null world.
        GetEncounterHooks() = EncounterHooks{};
        g_encounterWorld = nullptr;
        slots.Reset();
    }
    void PlacePlayer(float x, float y, float z) { player.m_position = EntityVec4{x, y, z, 1}; }
    // The camera in use becomes one of the kind (the first-person one is kind 5, the free one another).
    void UseCamera(int32_t kind) {
        // Built on first use and then kept, so a loop that calls this for each row switches
        // between the same two cameras and does not pile up managers.
        if (cameraActions == nullptr) {
            cameraActions = std::make_unique<CActionManager>();
            g_pActionManager = cameraActions.get();
            cameras = new CActionCameraManager(kCameraManagerActionId, 0, 0, kActionNoParent);
            // After the manager's own cameras the free one gets id 5: only a watcher that reads the kind,
            // not the id, tells it from the first-person one.
            firstPersonCamera = int32_t(cameras->AddCamera(new CCameraFirstPerson()));
            freeCamera = int32_t(cameras->AddCamera(new CCameraFree()));
        }
        // Any kind other than first-person picks the free camera, so a 0 in a table only means
        // "not first-person".
        cameras->SwitchNow(kind == kCameraKindFirstPerson ? firstPersonCamera : freeCamera, 0);
    }
    void DropCameras() {
        if (cameraActions == nullptr) return;
        // The actions are destroyed while the global still points at their manager; then the
        // global is cleared and the manager freed. `cameras` dangles from this line on, hence the
        // reset at the end.
        cameraActions->DestroyAll();
        g_pActionManager = nullptr;
        cameraActions.reset();
        cameras = nullptr;
    }
    std::unique_ptr<CActionManager> cameraActions;
    // Not owned here: the camera manager is an action and goes when DestroyAll runs.
    CActionCameraManager* cameras = nullptr;
    int32_t freeCamera = -1, firstPersonCamera = -1;

    EncounterBody encounterBody;
    EncounterWorld world;
    zelk_test::TestFighterSlots slots;
    Fighter player;
};

// ---- the mode watcher

struct ModeCase {
    const char* what;
    // The member's mode before the single step; `want` is what the step must leave both in the
    // world and in the chip's own copy.
    int32_t mode;
    float meter;
    int32_t cameraMode;  // the kind of the camera in use
    float playerX;
    int32_t want;
};
// Neighbouring rows bracket the limits. A meter of exactly 0.3 counts as strong and 0.29 does not;
// a player at 143.9 is within reach and one at 144 is not.
constexpr ModeCase kModeCases[] = {
    {"strong player within reach", 2, 0.3f, 0, 10.0f, 5},
    {"weak player", 2, 0.29f, 0, 10.0f, 2},
    {"strong player out of reach", 2, 0.3f, 0, 144.0f, 2},
    {"strong player just inside", 2, 0.3f, 0, 143.9f, 5},
    {"strong mode, meter drops", 5, 0.29f, 0, 10.0f, 0},
    {"strong mode, meter holds", 5, 0.3f, 0, 10.0f, 5},
    {"stared mode, camera leaves the first-person view", 6, 0.0f, 0, 10.0f, 0},
    {"stared mode, camera stays", 6, 0.0f, kCameraKindFirstPerson, 10.0f, 6},
    {"other mode", 7, 1.0f, kCameraKindFirstPerson, 10.0f, 7},
};

TEST_F(EncounterChipTest, ModeWatcherFollowsMeterCameraAndReach) {
    for (const ModeCase& c : kModeCases) {
        world.modes[owner.GetId()] = c.mode;
        world.meter = c.meter;
        UseCamera(c.cameraMode);
        // The 50 matters for the row just inside the limit: with height included, 143.9 across and
        // 50 up would be about 152.3, past 144, and that row would fail.
        PlacePlayer(c.playerX, 50.0f, 0);  // height does not count
        auto* chip = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange());
        chip->Begin();
        Start(chip);
        Step();
        EXPECT_EQ(world.modes[owner.GetId()], c.want) << c.what;
        EXPECT_EQ(chip->m_mode, c.want) << c.what;
    }
}

TEST_F(EncounterChipTest, ModeWatcherWithoutEncounterKeepsMinusOne) {
    world.exists = false;
    world.meter = 1.0f;
    auto* chip = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange());
    chip->Begin();
    Start(chip);
    Step();
    EXPECT_EQ(chip->m_mode, -1);
    // Empty means that the chip wrote no mode at all, not merely that it wrote an unchanged one.
    EXPECT_TRUE(world.modes.empty());
}

// The stare test measures from the centre of the scaled viewport: a member projected to the middle of any
// screen is stared at after 31 frames, never after 30.
struct StareCase {
    float width, height, x, y;
    bool stared;
};
// The two off-centre rows bracket the tolerance with one factor of two thirds: 95 px becomes about
// 63.3 and still counts, while 99 px becomes 66 and does not. The width of the screen does not
// change that factor.
constexpr StareCase kStareCases[] = {
    {2880, 1620, 1440, 810, true},
    {1920, 1080, 960, 540, true},
    {1280, 720, 640 + 95, 360, true},   // 63 px off once scaled
    {1920, 1080, 960 + 99, 540, false},  // 66 px off once scaled
};

TEST_F(EncounterChipTest, StaringFor31FramesSetsModeSix) {
    for (const StareCase& c : kStareCases) {
        // Has to be reset for each row: a stared-at member is left in mode 6, which holds while
        // the first-person camera stays in use and would hide the next row's result.
        world.modes[owner.GetId()] = 0;
        UseCamera(kCameraKindFirstPerson);
        world.inView = true;
        world.viewport[0] = c.width;
        world.viewport[1] = c.height;
        world.screen[0] = c.x;
        world.screen[1] = c.y;
        auto* chip = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange());
        chip->Begin();
        Start(chip);
        for (int i = 0; i < 30; ++i) Step();
        EXPECT_EQ(world.modes[owner.GetId()], 0) << c.width << " " << c.x;
        Step();
        EXPECT_EQ(world.modes[owner.GetId()], c.stared ? 6 : 0) << c.width << " " << c.x;
    }
}

TEST_F(EncounterChipTest, SixHundredAndOneFramesOfCloseCameraSetModeSixAndLeavingResetsIt) {
    world.modes[owner.GetId()] = 1;
    UseCamera(kCameraKindFirstPerson);
    auto* chip = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange());
    chip->Begin();
    Start(chip);
    // `inView` stays false in this test, so the stare count cannot be what sets the mode. Step 600
    // still leaves mode 1; the next step changes it.
    for (int i = 0; i < 600; ++i) Step();
    EXPECT_EQ(world.modes[owner.GetId()], 1);
    Step();
    EXPECT_EQ(world.modes[owner.GetId()], 6);
    UseCamera(0);
    Step();
    // Leaving the view gives 0 and not the mode 1 the member had before: the earlier mode is not
    // brought back.
    EXPECT_EQ(world.modes[owner.GetId()], 0);
}

// A placement record whose first block, second block and action list are laid out at the given offsets
// (each self-relative; 0 writes a zero offset).
struct NoChangeRecord {
    std::vector<uint8_t> bytes;
    PlacementRecord record;
    NoChangeRecord(int32_t toFirst, int32_t toSecond, int32_t toList, uint8_t count, size_t size,
                   std::vector<size_t> flagged) {
        bytes.assign(size, 0);
        auto put = [&](size_t at, int32_t v) {
            // Writes that do not fit are dropped, so a row whose offsets lead outside the buffer
            // can still be built without touching other memory.
            if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &v, 4);
        };
        put(4, toFirst);
        // With offsets 12, 8 and 8 the first block is at 16, the second at 16 + 8 + 8 = 32 with
        // its count in byte 34, and the list at 32 + 4 + 8 = 44. Entry e keeps its flag in byte 44
        // + 16e + 15.
        const size_t first = size_t(4 + toFirst);
        put(first + 8, toSecond);
        const size_t second = first + 8 + size_t(toSecond);
        if (second + 2 < bytes.size()) bytes[second + 2] = count;
        put(second + 4, toList);
        // A negative offset wraps to a huge unsigned value when it leads before the buffer (36 -
        // 400), so the bounds test below rejects it like one past the end.
        const size_t list = second + 4 + size_t(toList);
        for (size_t e : flagged)
            if (list + e * 16 + 15 < bytes.size()) bytes[list + e * 16 + 15] = 0x10;
        // The record points into this object's own buffer, so the object must outlive every use of
        // the record, and a copy would still point at the first one's bytes.
        record.header = bytes.data();
        record.extent = bytes.size();
    }
};

TEST(EncounterNoModeChange, ListIsReadWithinTheRecordOnly) {
    struct Case {
        const char* what;
        int32_t toFirst, toSecond, toList;
        uint8_t count;
        size_t size;
        std::vector<size_t> flagged;
        bool want;
        size_t extent = 0;  // the record's bytes when fewer than the buffer's (0: all of them)
    };
    // In the zero-offset rows the flag is still written where following the zero would lead. With
    // toFirst = 0 the list falls at 32 and the flag in byte 63, inside the buffer, so a reader
    // that did not treat zero as "no block" would find it and fail the row.
    const Case cases[] = {
        {"second entry flagged", 12, 8, 8, 3, 128, {1}, true},
        {"no entry flagged", 12, 8, 8, 3, 128, {}, false},
        {"flag past the count", 12, 8, 8, 1, 128, {2}, false},
        {"zero first offset", 0, 8, 8, 3, 128, {1}, false},
        {"zero second offset", 12, 0, 8, 3, 128, {1}, false},
        {"zero list offset", 12, 8, 0, 3, 128, {1}, false},
        {"first block outside", 4000, 8, 8, 3, 128, {1}, false},
        {"list offset negative outside", 12, 8, -400, 3, 128, {1}, false},
        {"count beyond the record", 12, 8, 8, 255, 96, {1}, true},
        {"second entry cut off by the record's end", 12, 8, 8, 255, 74, {1}, false},
        // The list starts at 44: the second entry's flag byte is byte 75, the first past a 75-byte record.
        {"second entry's flag just past the record's end", 12, 8, 8, 255, 128, {1}, false, 75},
    };
    for (const Case& c : cases) {
        NoChangeRecord r(c.toFirst, c.toSecond, c.toList, c.count, c.size, c.flagged);
        // Shortened only after building, so the flag byte really is in the buffer. A reader that
        // goes one byte too far finds a set flag, not a harmless zero.
        if (c.extent != 0) r.record.extent = c.extent;
        EXPECT_EQ(EncountHasNoModeChangeEntry(&r.record), c.want) << c.what;
    }
    EXPECT_FALSE(EncountHasNoModeChangeEntry(nullptr));
}

TEST_F(EncounterChipTest, NoModeChangeEntryHoldsTheMode) {
    // Two entries with the first one flagged: a single flagged entry is enough to hold the mode,
    // whatever the other says.
    NoChangeRecord r(12, 8, 8, 2, 128, {0});
    owner.SetPlacementRecord(&r.record);
    world.modes[owner.GetId()] = 0;
    world.meter = 1.0f;
    auto* chip = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange());
    chip->Begin();
    Start(chip);
    Step();
    EXPECT_EQ(world.modes[owner.GetId()], 0);
    // The owner belongs to the fixture and outlives `r`, so it must drop the pointer before `r`
    // goes out of scope.
    owner.SetPlacementRecord(nullptr);
}

// ---- idling

TEST_F(EncounterChipTest, IdlePeriodsAreOneToFourPlaysOfTheIdleMotion) {
    struct Case {
        const char* name;
        int32_t length;
        int32_t plays;  // x & 3 of the draw, plus one
    };
    const Case cases[] = {{"idle_gang", 60, 1}, {"idle_gang", 60, 2}, {"idle_gang", 60, 3},
                          {"idle_gang", 60, 4}, {"missing", 0, 1}};
    world.idleMotion = 77;
    world.idleLength = 60.9f;  // truncated
    for (const Case& c : cases) {
        // A state whose next draw has x & 3 == plays - 1.
        uint32_t seed = 0;
        while ((((seed * 85u + 127u) & 0x7FFFu) & 3u) != uint32_t(c.plays - 1)) ++seed;
        // Set before the chip is made so that its draw starts from here. Seed 0 gives 127, low
        // bits 3, so four plays; seed 1 gives 212, low bits 0, so one; seeds 2 and 3 give 297 and
        // 382, for two and three.
        g_Random15State = seed;
        encounterBody.queued.clear();
        auto* chip = static_cast<AIChip_EncountIdle*>(CreateAIChipEncountIdle());
        chip->BeginByName(c.name);
        // A length of 0 in the row marks a name that the lookup does not know; the chip must then
        // fall back to the default.
        const int32_t length = c.length != 0 ? c.length : kEncountIdleDefaultLength;
        EXPECT_EQ(chip->m_idleLength, length) << c.name;
        Start(chip);
        int32_t steps = 0;
        // The cap keeps a chip that never queues a motion from hanging the test; the count below
        // then fails instead.
        while (encounterBody.Motions().empty() && steps < 1000) {
            Step();
            ++steps;
        }
        // The look-around is queued on the very step that completes the last play: three plays of
        // 60 frames give step 180, neither 179 nor 181.
        EXPECT_EQ(steps, length * c.plays) << c.name << " " << c.plays;
        EXPECT_EQ(encounterBody.Motions(), std::vector<int32_t>{kEncountLookFirst});
    }
}

TEST_F(EncounterChipTest, IdleLooksAroundWhenEachMotionMayBeLeftThenIdlesAgain) {
    world.idleMotion = 77;
    world.idleLength = 2;
    g_Random15State = 0;  // next draw 127: x & 3 = 3, four plays
    auto* chip = static_cast<AIChip_EncountIdle*>(CreateAIChipEncountIdle());
    chip->BeginByName("idle_gang");
    Start(chip);
    Step();
    EXPECT_EQ(EncounterChildKinds(chip), (std::vector<uint16_t>{AIChip_Idle::kKind, kAIChipKindEncountModeChange}));
    // Four plays of two frames make eight steps; one was taken above, so these seven bring the
    // first look-around.
    for (int i = 0; i < 7; ++i) Step();
    EXPECT_EQ(encounterBody.Motions(), std::vector<int32_t>{kEncountLookFirst});
    // The end bits are up but the command has not started, so they cannot belong to this motion.
    // Moving on here would skip a look-around that was never played.
    encounterBody.commandState = 0;  // still queued
    encounterBody.motionEnded = true;
    Step();
    EXPECT_EQ(encounterBody.Motions().size(), 1u);
    encounterBody.commandState = 1;
    encounterBody.motionEnded = false;  // running, end bits not yet set
    Step();
    EXPECT_EQ(encounterBody.Motions().size(), 1u);
    encounterBody.motionEnded = true;
    // Now both conditions hold, the command running and its end bits set, and each step moves on
    // by one motion.
    Step();
    Step();
    EXPECT_EQ(encounterBody.Motions(), (std::vector<int32_t>{kEncountLookFirst, kEncountLookSecond, kEncountLookThird}));
    Step();  // a new idle child
    std::vector<uint16_t> kinds = EncounterChildKinds(chip);
    // Exactly one idle child: the new one was added and the finished one is no longer among the
    // children.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), AIChip_Idle::kKind), 1);
    EXPECT_EQ(chip->State(), 88u);
}

// ---- loitering

class EncounterPointsTest : public PathWorldTest {};

TEST_F(EncounterPointsTest, PointsNearActionEdgesAreSkippedAndFiveAtMost) {
    PathGroup* g = MakeGroup(0);
    PathEdge* plain = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0));
    PathEdge* action = MakeEdge(g, MakeNode(g, 0, 0, 100), MakeNode(g, 20, 0, 100));
    // This bit is what sets the edge at z = 100 apart from the one at z = 0; the two have the same
    // length and direction.
    action->m_derivedFlags |= 0x02000000u;
    (void)plain;
    const EntityVec4 start{5, 0, 50, 1};
    const EntityVec4 nearAction[2] = {{2, 0, 99, 1}, {8, 0, 101, 1}};
    EntityVec4 out[5];
    // The start is always taken as the first point, so with both candidates one unit from the
    // action edge the count is 1 and not 0.
    EXPECT_EQ(EncountCollectPoints(start, nearAction, 2, out), 1);
    EXPECT_FLOAT_EQ(out[0].z, 50.0f);

    const EntityVec4 mixed[7] = {{1, 0, 1, 1},   {2, 0, 99, 1}, {3, 0, 1, 1}, {4, 0, 1, 1},
                                 {5, 0, 1, 1},   {6, 0, 1, 1},  {7, 0, 1, 1}};
    // Eight points come in, counting the start, and one is skipped. The five places go to the
    // start and then to x = 1, 3, 4 and 5; the points at 6 and 7 find no room.
    EXPECT_EQ(EncountCollectPoints(start, mixed, 7, out), 5);
    EXPECT_FLOAT_EQ(out[1].x, 1.0f);
    EXPECT_FLOAT_EQ(out[2].x, 3.0f);  // the point near the action edge was skipped
    EXPECT_FLOAT_EQ(out[4].x, 5.0f);
}

TEST_F(EncounterChipTest, LoiteringWalksLooksAroundAndWalksOnAtItsPost) {
    auto* chip = static_cast<AIChip_EncountAround*>(CreateAIChipEncountAround());
    chip->Begin(10.0f, nullptr);
    EXPECT_EQ(chip->m_pointCount, 1);  // no path graph: only its post
    EXPECT_EQ(owner.m_statusWord & kEncountWalkerFlags, kEncountWalkerFlags);
    EXPECT_EQ(encounterBody.collisionGroup, kEncountCollisionGroup);
    Start(chip);
    // With the end bits already up, no look-around holds the chip back, so the six steps further
    // down are enough for all three and the return to the walk.
    encounterBody.motionEnded = true;
    Step();  // the watcher and the walk start
    EXPECT_EQ(EncounterChildKinds(chip),
              (std::vector<uint16_t>{kAIChipKindAimAtPos, kAIChipKindEncountModeChange}));
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(encounterBody.Motions(), (std::vector<int32_t>{kEncountLookFirst, kEncountLookSecond, kEncountLookThird}));
    EXPECT_EQ(chip->m_pointIndex, 0);  // wrapped back to the only point
    EXPECT_EQ(chip->State(), 151u);
}

TEST_F(EncounterChipTest, TalkWithoutTheMemberSendsItHomeAndExitUndoesTheSetUp) {
    auto* chip = static_cast<AIChip_EncountAround*>(CreateAIChipEncountAround());
    chip->Begin(10.0f, nullptr);
    owner.Place(30, 0, 0);  // away from its post: the walk runs
    Start(chip);
    Step();
    // The same notice is sent twice. While the owner is a member of the talk the loitering chip
    // stays the root; only the second, sent without it, ends the loitering.
    world.member = true;
    EncounterNotifyTalkStart();
    Step();
    EXPECT_EQ(Root(), chip);
    world.member = false;
    EncounterNotifyTalkStart();
    // The notice does not swap the root itself; the chip gives way to the walk home on its next
    // step, and its exit then takes back the flags, collision group and callback.
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_ReturnHome::kKind);
    EXPECT_EQ(owner.m_statusWord & kEncountWalkerFlags, 0u);
    EXPECT_EQ(encounterBody.collisionGroup, kEncountCollisionGroupAfter);
    EXPECT_GE(encounterBody.moduleResets, 1);
    EXPECT_EQ(EncounterTalkCallbackCount(), 0u);
}

// ---- the battle start

TEST_F(EncounterChipTest, FighterNearThePlayerOnlyTurnsAndTakesItsStance) {
    Fighter gang;
    PlacePlayer(1.0f, 0, 1.0f);  // 1.41 away
    // Must come before the creator runs, because a chip belongs to whoever is the current owner at
    // that moment, and the fixture's owner is not a fighter.
    AIChipRunner::SetCurrentOwner(&gang);
    auto* chip = static_cast<AIChip_EncountStart*>(CreateAIChipEncountStart());
    chip->Begin();
    // No seed is set here, so only the bounds of the distance are checked. Even the smallest, 4,
    // is more than the 1.41 to the player, so no run is needed.
    EXPECT_GE(chip->m_stopDistance, 4.0f);
    EXPECT_LE(chip->m_stopDistance, 5.98f);
    EXPECT_EQ(gang.m_placementFlags & kEncountStartPlacementFlag, kEncountStartPlacementFlag);
    // Compared as a list, so the order of the two overrides counts as well as their values.
    EXPECT_EQ(world.overrides, (std::vector<std::pair<int32_t, int32_t>>{{341, 270}, {184, 235}}));
    gang.StartAIChip(chip);
    WandererTranslator* t = EnsureWandererTranslator(&gang);
    AIChipRunner::SetCurrentOwner(&gang);
    AIChipRunner::Step(&t->Root());
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, AIChip_Turn::kKind);
    // The turn is over, however long it took: the chip behind it goes on.
    t->Root()->m_result = kAIChipDone;
    AIChipRunner::EndChip(&t->Root());
    for (int i = 0; i < 3 && t->Root() != nullptr; ++i) AIChipRunner::Step(&t->Root());
    EXPECT_EQ(t->Root(), nullptr);
    EXPECT_EQ(encounterBody.Motions(), std::vector<int32_t>{kEncountStanceEntry});
    EXPECT_EQ(world.battleMode, 0);
    EXPECT_EQ(world.stanceResets, 1);
    EXPECT_EQ(encounterBody.groundCollision, 0);
}

TEST_F(EncounterChipTest, FarFighterRunsToThePlayerFirstAndAGonePlayerFails) {
    Fighter gang;
    // 10 is more than the largest stop distance, 5.98, so the run comes first whatever distance
    // was chosen.
    PlacePlayer(10.0f, 0, 0);
    AIChipRunner::SetCurrentOwner(&gang);
    auto* chip = static_cast<AIChip_EncountStart*>(CreateAIChipEncountStart());
    chip->Begin();
    gang.StartAIChip(chip);
    WandererTranslator* t = EnsureWandererTranslator(&gang);
    AIChipRunner::SetCurrentOwner(&gang);
    AIChipRunner::Step(&t->Root());
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, AIChip_RunToEntity::kKind);
    EXPECT_FLOAT_EQ(static_cast<AIChip_RunToEntity*>(t->Root())->m_params.arrivalRadius, chip->m_stopDistance);
    // Empties the first tree before the second half, so that the null root checked there can only
    // come from the orphan chip.
    t->Release();

    AIChipRunner::SetCurrentOwner(&gang);
    auto* orphan = static_cast<AIChip_EncountStart*>(CreateAIChipEncountStart());
    orphan->Begin();
    // Cleared after Begin, which is where the chip takes its target. The player is thus lost
    // between set-up and the first step, and the chip must end on that step without queuing
    // anything.
    orphan->m_target.reset(nullptr);
    gang.StartAIChip(orphan);
    AIChipRunner::SetCurrentOwner(&gang);
    AIChipRunner::Step(&t->Root());
    EXPECT_EQ(t->Root(), nullptr);
    t->Release();
}

// The battle's start (the dispose manager's encounter set-up, for its members from the third on): the member
// holds its motion and its whole chip tree gives way to one start chip.
TEST_F(EncounterChipTest, AMemberGivenItsStartChipHoldsItsMotionAndDropsItsOldTree) {
    Fighter member;
    slots.Place(2, &member);
    // Taken before the idle chip is made. That chip uses one block and the start chip another, so
    // a final count just one lower proves that the idle's block came back.
    const uint32_t freeBefore = AIChipPool::FreeCount();
    AIChipRunner::SetCurrentOwner(&member);
    member.StartAIChip(CreateAIChipIdle());
    ASSERT_NE(GetRootAIChip(&member), nullptr);
    EXPECT_TRUE(EncountGiveStartChip(&member));
    AIChip* root = GetRootAIChip(&member);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, kAIChipKindEncountStart);
    EXPECT_EQ(root->m_next, nullptr);
    EXPECT_EQ(AIChipPool::FreeCount(), freeBefore - 1) << "the old tree went back to the pool";
    EXPECT_EQ(member.GetRequestedState(), kStateScripted);
    EXPECT_FALSE(EncountGiveStartChip(nullptr));
    EnsureWandererTranslator(&member)->Release();
}

// ---- the approaches

TEST_F(EncounterChipTest, ApproachDistanceZeroBecomesTwenty) {
    // The test for zero is a plain comparison, so negative zero counts as zero too, while a small
    // distance such as 0.5 is kept as given.
    const float cases[][2] = {{0.0f, 20.0f}, {0.5f, 0.5f}, {-0.0f, 20.0f}, {35.0f, 35.0f}};
    for (const auto& c : cases) {
        auto* chip = static_cast<AIChip_RandomEncountApproach*>(CreateAIChipRandomEncountApproach());
        chip->Begin(&player, c[0]);
        EXPECT_FLOAT_EQ(chip->m_distance, c[1]) << c[0];
        Start(chip);
    }
}

TEST_F(EncounterChipTest, ApproachWaitsOutAnotherTalkThenBuildsItsChildren) {
    encounterBody.conversation = true;
    encounterBody.talkParticipant = false;
    auto* chip = static_cast<AIChip_RandomEncountApproach*>(CreateAIChipRandomEncountApproach());
    chip->Begin(&player, 0.0f);
    Start(chip);
    Step();
    Step();
    EXPECT_TRUE(EncounterChildKinds(chip).empty());
    // The member is entered in the watch list even while it waits; only the child chips are held
    // back until the other talk is over.
    EXPECT_TRUE(CarWatchList::Contains(&owner));
    encounterBody.conversation = false;
    Step();
    std::vector<uint16_t> kinds = EncounterChildKinds(chip);
    // Sorted because this test is about which children exist, not the order they were added in.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint16_t>{AIChip_Approach::kKind, AIChip_Empty::kKind,
                                            AIChip_MotionStepControl::kKind}));
    EXPECT_EQ(chip->m_approach.result, kAIChipBegun);
}

TEST_F(EncounterChipTest, DroppedFromTheTalkTheMemberWalksHomeRestoringOnlyTheEngagedBit) {
    // The approaching member is one of the weapons manager's tracked entities while the chip runs.
    CActionManager actions;
    g_pActionManager = &actions;
    // The weapons manager has to exist before Begin, which is when the chip enters its owner as a
    // tracked human.
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    encounterBody.collisionOn = false;
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 0, 0, kActionNoParent);
    cameras->SwitchNow(int32_t(cameras->AddCamera(new CCameraFirstPerson())), 0);
    // The engaged bit starts cleared, so setting it in Begin and clearing it at the end are both
    // visible. Had it been set already, a chip that never touched it would look the same.
    owner.SetFlags(owner.GetFlags() & ~kEntityFlagEngaged);
    auto* chip = static_cast<AIChip_RandomEncountApproach*>(CreateAIChipRandomEncountApproach());
    chip->Begin(&player, 3.0f);
    EXPECT_NE(owner.GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_TRUE(encounterBody.collisionOn);
    EXPECT_TRUE(EncounterIsKeepAliveHuman(&owner));
    ASSERT_EQ(arms->GetTrackedCount(), 1u);
    EXPECT_EQ(arms->GetTrackedEntity(0), &owner);
    arms->AddKeepAliveHuman(&owner);
    EXPECT_EQ(arms->GetTrackedCount(), 1u) << "a human is tracked once";
    Start(chip);
    Step();
    // A participant's talk event counts the close-camera encounter.
    encounterBody.talkParticipant = true;
    EncounterNotifyTalkStart();
    EXPECT_EQ(world.counter, 1);
    // Meanwhile another bit of the flag word changes: it must survive the chip's end.
    owner.SetFlags(owner.GetFlags() | 0x1000u);
    encounterBody.talkParticipant = false;
    // The second notice finds the owner outside the talk. It does not count again; it makes the
    // next step end the approach and undo what Begin changed.
    EncounterNotifyTalkStart();
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_ReturnHome::kKind);
    EXPECT_EQ(owner.GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_EQ(owner.GetFlags() & 0x1000u, 0x1000u);
    EXPECT_FALSE(encounterBody.collisionOn);
    EXPECT_FALSE(EncounterIsKeepAliveHuman(&owner));
    EXPECT_EQ(arms->GetTrackedCount(), 0u);
    EXPECT_FALSE(CarWatchList::Contains(&owner));
    // Destroys the weapons and camera managers while `actions` is still alive and the global still
    // points at it; both go out of use right after.
    actions.DestroyAll();
    g_pActionManager = nullptr;
}

// Only an approach begun under the first-person camera counts the talk it leads to.
TEST_F(EncounterChipTest, AnApproachBegunUnderTheFirstPersonCameraCountsItsTalk) {
    struct Case {
        const char* what;
        CCameraBase* (*make)();
        int32_t counted;
    };
    const Case cases[] = {
        {"first-person camera", [] { return static_cast<CCameraBase*>(new CCameraFirstPerson()); }, 1},
        {"free camera", [] { return static_cast<CCameraBase*>(new CCameraFree()); }, 0},
        {"no camera", nullptr, 0},
    };
    for (const Case& c : cases) {
        CActionManager actions;
        g_pActionManager = &actions;
        auto* cameras = new CActionCameraManager(kCameraManagerActionId, 0, 0, kActionNoParent);
        // In the last row the camera manager exists but has been given no camera by the test, so
        // the chip must cope with that and count nothing.
        if (c.make != nullptr) cameras->SwitchNow(int32_t(cameras->AddCamera(c.make())), 0);
        world.counter = 0;
        encounterBody.talkParticipant = true;
        auto* chip = static_cast<AIChip_RandomEncountApproach*>(CreateAIChipRandomEncountApproach());
        chip->Begin(&player, 3.0f);
        Start(chip);
        Step();
        EncounterNotifyTalkStart();
        EXPECT_EQ(world.counter, c.counted) << c.what;
        // The chip tree is released while this row's action manager is still up, and the next row
        // starts with no chip from this one.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
}

TEST_F(EncounterChipTest, SmokerAsksForTheTalkWhenThePlayerIsCloseOnTheGround) {
    struct Case {
        float x, y;
        int32_t talkKind;
        bool conversation;
        int32_t requests;
        bool running;
    };
    // The first row is 3 up and still asks: 2.2 across is close enough, although the full distance
    // would be about 3.7. At 2.3 the smoker keeps coming without asking. The last two rows are
    // close but end the chip, one for the talk kind and one for having no conversation.
    const Case cases[] = {
        {2.2f, 3.0f, 3, true, 1, true},
        {2.3f, 0.0f, 3, true, 0, true},
        {1.0f, 0.0f, 2, true, 0, false},
        {1.0f, 0.0f, 3, false, 0, false},
    };
    for (const Case& c : cases) {
        world.talkRequests = 0;
        world.talkKind = c.talkKind;
        encounterBody.conversation = c.conversation;
        PlacePlayer(c.x, c.y, 0);
        Start(CreateAIChipSmokingEncountApproach());
        Step();
        EXPECT_EQ(world.talkRequests, c.requests) << c.x;
        EXPECT_EQ(Root() != nullptr, c.running) << c.x;
        if (c.requests != 0) {
            EXPECT_EQ(world.talkSpeaker, owner.GetId());
        }
    }
}

// Without answers of its own the smoker reads the conversation action: its calling talk keeps the smoker
// coming and asking once the player is close; any other talk sends it off.
TEST_F(EncounterChipTest, SmokerFollowsTheConversationActionsRunningTalk) {
    struct TalkStateBody : EncounterBody {
        // Names the base class on purpose, passing over the recording body's scripted answer so
        // that the state of the conversation action decides.
        bool ConversationActive() override { return ReactBody::ConversationActive(); }
    } talkBody;
    SetReactBody(&talkBody);
    GetEncounterHooks().talkKind = nullptr;
    CActionManager actions;
    g_pActionManager = &actions;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    struct Case {
        const char* what;
        bool smoking;
        int32_t requests;
        bool running;
    };
    // Two steps are taken per row, so a chip that asks on each gives 2. The plain conversation
    // ends the chip before it asks even once.
    for (const Case& c : {Case{"the calling talk", true, 2, true}, Case{"a plain conversation", false, 0, false}}) {
        world.talkRequests = 0;
        if (c.smoking) {
            talk->OpenSmokingTalk();
        } else {
            talk->talkPlayer = new CMsgPlay(0x010200EFu, 0);
            talk->talkKind = kTalkKindConversation;
        }
        // What the conversation action's frame publishes (its own message player would end a talk without
        // messages in that frame).
        GetTalkState().msgPlay = talk->talkPlayer;
        ASSERT_NE(GetTalkState().msgPlay, nullptr) << c.what;
        PlacePlayer(1.0f, 0, 0);
        Start(CreateAIChipSmokingEncountApproach());
        Step();  // asks on every step the player stays close
        Step();
        EXPECT_EQ(world.talkRequests, c.requests) << c.what;
        EXPECT_EQ(Root() != nullptr, c.running) << c.what;
        talk->EndTalk();
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
    }
    // `talkBody` is local to this test, so the fixture's body has to be put back before it goes
    // out of scope.
    SetReactBody(&encounterBody);
    actions.DestroyAll();
    g_pActionManager = nullptr;
}

// The talk starts the wanderer manager passes on reach the loitering member; whether it stays is asked of the
// conversation action's participants.
TEST_F(EncounterChipTest, ATalkStartedWithoutTheLoiteringMemberSendsItHome) {
    // With no hook to answer, membership is looked up in the conversation action's own list of
    // participants.
    GetEncounterHooks().isTalkMember = nullptr;
    CActionManager actions;
    g_pActionManager = &actions;
    CActEntityManager registry;
    g_pEntityManager = &registry;
    registry.RegisterId(&owner);
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    wanderers->Update();  // the conversation action is seen: only later starts count
    // A member takes part under its own id, or as the speaker (talk id 1) when it is the one speaking.
    enum class Part { OwnId, AsSpeaker, None };
    for (Part part : {Part::OwnId, Part::AsSpeaker, Part::None}) {
        const bool member = part != Part::None;
        auto* chip = static_cast<AIChip_EncountAround*>(CreateAIChipEncountAround());
        chip->Begin(10.0f, nullptr);
        owner.Place(30, 0, 0);
        Start(chip);
        Step();
        talk->talkPlayer = new CMsgPlay(0x010200EFu, 0);
        talk->talkKind = kTalkKindConversation;
        // The speaker is filled in for one case only, so the own-id case can pass only through the
        // participant list, and talk id 1 counts only together with a matching speaker.
        talk->talkSpeaker = part == Part::AsSpeaker ? int32_t(owner.GetId()) : 0;
        if (part == Part::OwnId) {
            ASSERT_NE(talk->AddTalkParticipant(int32_t(owner.GetId())), nullptr);
        }
        if (part == Part::AsSpeaker) {
            ASSERT_NE(talk->AddTalkParticipant(1), nullptr);
        }
        // This only records a start in the conversation action. The loitering chip hears of it
        // when the wanderer manager next updates, so the two calls must come in this order.
        talk->OnTalkStart(nullptr);
        wanderers->Update();
        EXPECT_EQ(chip->m_quit, member ? 0 : 1) << member;
        if (!member) {
            Step();
            ASSERT_NE(Root(), nullptr);
            EXPECT_EQ(Root()->m_kind, AIChip_ReturnHome::kKind);
        }
        talk->EndTalk();
        // Without this the participants of one case would still be listed in the next, and the
        // last case has to run with none.
        talk->ClearTalkParticipants();
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
    }
    // By now each case has released its chips. The actions go next, and the owner leaves the
    // registry last, while the registry object still exists.
    actions.DestroyAll();
    g_pActionManager = nullptr;
    registry.UnregisterId(&owner);
    g_pEntityManager = nullptr;
}

// The wanderer manager tells a conversation action apart from the one that replaced it between two of its
// updates, wherever the new one lives: the new one's starts are news even while it has counted fewer.
TEST_F(EncounterChipTest, TheStartsOfAConversationActionMadeAgainBetweenTwoUpdatesReachTheLoiterer) {
    GetEncounterHooks().isTalkMember = nullptr;
    CActionManager actions;
    g_pActionManager = &actions;
    CActEntityManager registry;
    g_pEntityManager = &registry;
    registry.RegisterId(&owner);
    auto make = [] { return CreateAction(kCCCCActionId, nullptr); };
    CCCC* first = zelk_test::BareConversation(make);
    ASSERT_NE(first, nullptr);
    // Two starts here against one on the replacement below: a manager that only compared counts
    // would see 1 after 2 and take it for nothing new.
    first->OnTalkStart(nullptr);
    first->OnTalkStart(nullptr);
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    auto* chip = static_cast<AIChip_EncountAround*>(CreateAIChipEncountAround());
    chip->Begin(10.0f, nullptr);
    owner.Place(30, 0, 0);
    Start(chip);
    Step();
    wanderers->Update();
    EXPECT_EQ(chip->m_quit, 0) << "the starts made before the manager first looked are no news";
    // No manager update falls between this and the next conversation action, so the manager never
    // sees a moment without one and has to notice the change by other means.
    first->DestroyNow();
    CCCC* second = zelk_test::BareConversation(make);
    ASSERT_NE(second, nullptr);
    second->OnTalkStart(nullptr);
    wanderers->Update();
    EXPECT_EQ(chip->m_quit, 1);
    if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
    actions.DestroyAll();
    g_pActionManager = nullptr;
    registry.UnregisterId(&owner);
    g_pEntityManager = nullptr;
}

}  // namespace

#include "src/action/action_random_encount.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

// The chips set up from command records, and the member modes the random-encounter action keeps.
class EncounterRecordTest : public EncounterChipTest {
protected:
    // With `cutAt` the readable bytes end just before that text's last letter.
    bool SetRecord(const test_support::WandererCommandRecordSpec& spec, const char* cutAt = nullptr) {
        // Kept in a member, so the bytes given to the translator stay in place after this call,
        // until the next record replaces them.
        bytes = test_support::WriteWandererCommandRecord(spec);
        size_t size = bytes.size();
        if (cutAt != nullptr) {
            const std::string all(bytes.begin(), bytes.end());
            // For "idle_gang" found at p the size is p + 8: the record ends after "idle_gan", with
            // neither the last letter nor a terminator inside it.
            size = all.find(cutAt) + std::strlen(cutAt) - 1;
        }
        return EnsureWandererTranslator(&owner)->SetFromRecord(bytes.data(), size);
    }
    std::vector<uint8_t> bytes;
};

TEST_F(EncounterRecordTest, RecordsSetUpTheEncounterChips) {
    world.idleMotion = 77;
    world.idleLength = 60;
    test_support::WandererCommandRecordSpec idle;
    idle.chipName = "EncountIdle";
    idle.data = "idle_gang";
    ASSERT_TRUE(SetRecord(idle));
    ASSERT_EQ(Root()->m_kind, AIChip_EncountIdle::kKind);
    EXPECT_EQ(static_cast<AIChip_EncountIdle*>(Root())->m_idleMotion, 77);
    EXPECT_EQ(static_cast<AIChip_EncountIdle*>(Root())->m_idleLength, 60);

    // A name that runs past the record's end is no name: the default length.
    ASSERT_TRUE(SetRecord(idle, "idle_gang"));
    EXPECT_EQ(static_cast<AIChip_EncountIdle*>(Root())->m_idleMotion, 0);
    EXPECT_EQ(static_cast<AIChip_EncountIdle*>(Root())->m_idleLength, kEncountIdleDefaultLength);

    test_support::WandererCommandRecordSpec around;
    around.chipName = "EncountAround";
    const float radius = 12.0f;
    // The record's words are plain integers, so the radius goes in as its bit pattern; an ordinary
    // assignment would convert it to the integer 12.
    std::memcpy(&around.words[0], &radius, 4);
    ASSERT_TRUE(SetRecord(around));
    ASSERT_EQ(Root()->m_kind, AIChip_EncountAround::kKind);
    EXPECT_EQ(static_cast<AIChip_EncountAround*>(Root())->m_pointCount, 1);
    EXPECT_EQ(EncounterTalkCallbackCount(), 1u);

    test_support::WandererCommandRecordSpec approach;
    approach.chipName = "RandomEncountApproach";
    ASSERT_TRUE(SetRecord(approach));
    ASSERT_EQ(Root()->m_kind, AIChip_RandomEncountApproach::kKind);
    auto* a = static_cast<AIChip_RandomEncountApproach*>(Root());
    // This record names no target and no distance: the chip takes the player from the fighter
    // slots and falls back to the default distance.
    EXPECT_EQ(a->m_target.get(), &player);
    EXPECT_FLOAT_EQ(a->m_distance, kEncountApproachDefaultDistance);
    EXPECT_EQ(EncounterTalkCallbackCount(), 1u);  // the loitering's callback went with it

    test_support::WandererCommandRecordSpec smoking;
    smoking.chipName = "SmokingEncountApproach";
    ASSERT_TRUE(SetRecord(smoking));
    EXPECT_EQ(Root()->m_kind, AIChip_SmokingEncountApproach::kKind);
}

class EncounterMemberTest : public EntityWorldTest {};

TEST_F(EncounterMemberTest, MemberModesLiveInTheRandomEncounterAction) {
    // With every hook unset, the two mode functions have to go to the random-encounter action
    // itself.
    GetEncounterHooks() = EncounterHooks{};
    EXPECT_EQ(EncounterGetMemberMode(5), -1);  // no action
    auto* encounter = new CActionRandomEncount(kRandomEncountActionId, 10, 2, kActionNoParent);
    EXPECT_TRUE(encounter->AddMember(5, 2));
    EXPECT_EQ(EncounterGetMemberMode(5), 2);
    EncounterSetMemberMode(5, kEncountModeStared);
    EXPECT_EQ(encounter->GetMemberMode(5), kEncountModeStared);
    EncounterSetMemberMode(6, 1);  // no record: nothing is made
    EXPECT_EQ(EncounterGetMemberMode(6), -1);
    // Id 5 already takes one record, so one fewer than the capacity fills the table; the next new
    // member must then be refused.
    for (uint32_t id = 100; id < 100 + CActionRandomEncount::kMemberRecords - 1; ++id) encounter->AddMember(id, 0);
    EXPECT_FALSE(encounter->AddMember(9999, 0));
}

TEST_F(EncounterChipTest, ChipListMovesAnswerWhetherTheHumanWasWatching) {
    CActionWandererManager manager(kWandererManagerActionId, 14, 6, kActionNoParent);
    Human h;
    manager.MoveWanderer(&h, eWandererCalm);
    // The answer tells where the human was before the call: 0 coming from the calm list, then 1 on
    // the repeat, which leaves it in the watching list once and not twice.
    EXPECT_EQ(manager.MoveToChipList(&h, 1), 0);
    EXPECT_EQ(h.m_managerLinks.links[1].list_number(), eWandererWatching);
    EXPECT_EQ(manager.MoveToChipList(&h, 1), 1);
    EXPECT_EQ(manager.ListCount(eWandererWatching), 1u);
    EXPECT_EQ(manager.MoveToChipList(&h, 0), 1);
    EXPECT_EQ(h.m_managerLinks.links[1].list_number(), eWandererCalm);
    // `h` is declared after the manager and so destroyed before it; taking it off the lists first
    // leaves the manager no link to a dead human.
    manager.RemoveFromLists(&h);
}

}  // namespace
