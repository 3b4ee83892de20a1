// The stage rain curtains: groups made from the stage rain data (once per id, newest first, bad records
// skipped), their emission rate and accumulator, the box and curtain tests, the sorted groups' own buffer and
// draw node, and the manager's life in the effect update manager's post-update and effect pass.
#include "src/effect/rain_line_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/transform_state.h"
#include "src/scene/scene_pass.h"
#include "src/stage/effect_update.h"
#include "src/stage/stage_rain.h"
#include "tests/src/effect/weather_fixture.h"
#include "tests/support/rain_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace rain_line_manager_test {

using zelk_test::RainAnchor;
using zelk_test::RainStreakRecord;
using zelk_test::RainStreakSpec;

// Fixture for the curtain tests. The manager is a global that outlives a test body, so TearDown
// has to take down whatever a test leaves. Parse fills one member view and returns a reference to
// it, so a second Parse in the same test also changes what the first reference shows.
class RainLines : public weather_fixture::WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        // A fixed seed makes the drawn drop sizes the same from run to run, since Spawn takes them
        // from this shared generator.
        g_Random15State = 1234;
    }
    void TearDown() override {
        // Released here so that the next test starts without a manager, groups or falling drops.
        // The null check covers tests in which the manager has already let itself go.
        if (EffectStageRainLineMngr* m = EffectStageRainLineMngr::GetInstance()) m->Release();
        SetStageRainLineDefaults(nullptr);
        // One test sets the current pass to 18 by hand, and the value is global.
        SceneCameras.currentPass = -1;
        WeatherTest::TearDown();
    }
    // A record around the origin (box half size 10) over `count` anchors from `index`.
    static RainStreakRecord Record(uint32_t index, uint32_t count, uint32_t flags = 0) {
        RainStreakRecord r;
        r.entryIndex = index;
        r.entryCount = count;
        r.flags = flags;
        r.writeBox = true;
        r.centre = {0, 0, 0, 1};
        r.halfExtents = {10, 10, 10, 0};
        return r;
    }
    const stage::StageRainView& Parse(const RainStreakSpec& spec) {
        // The bytes are kept in a member and not in a local, so they live as long as the view that
        // was parsed from them.
        file = zelk_test::RainStreakFile(spec);
        EXPECT_TRUE(stage::ParseRainFile(view, reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        return view;
    }
    // One record of one segment from a to b (w 0 then 1).
    const stage::StageRainView& Segment(std::array<float, 3> a, std::array<float, 3> b, uint32_t flags = 0) {
        RainStreakSpec spec;
        spec.records = {Record(0, 2, flags)};
        spec.entries = {RainAnchor(a[0], a[1], a[2], 0), RainAnchor(b[0], b[1], b[2], 1)};
        return Parse(spec);
    }
    // The rate is the second of the record's six floats. The other five repeat the built-in
    // defaults, so a test changes nothing but the rate.
    static void SetDropRate(float rate) {
        const std::string record = zelk_test::RainLineRecord({0, rate, 0.01f, 0.03f, 0.8f, 1});
        SetStageRainLineDefaults(record.data(), uint32_t(record.size()));
    }
    // Counts over the whole capacity instead of from first to end, so the result does not depend
    // on the live range being right. A slot is live while its life is above zero.
    static uint32_t Live(const EffectStageRainLinePtclMngr& b) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < b.capacity; ++i) n += b.drops[i].life > 0.0f ? 1u : 0u;
        return n;
    }
    // Looked up anew on each call, because the manager can be released and made again within a
    // test. A pointer kept from earlier would dangle.
    static EffectStageRainLineMngr* Manager() { return EffectStageRainLineMngr::GetInstance(); }

    std::string file;
    stage::StageRainView view;
};

// Groups go in at the head of the list and are keyed by id. Two records under id 0 give 2 groups,
// asking again for id 0 adds none, and id 5 adds 2 more in front. Destroying id 0 then leaves the
// 2 of id 5.
TEST_F(RainLines, GroupsAreMadeOncePerIdNewestFirst) {
    RainStreakSpec spec;
    // The first record covers anchors 0 and 1, the second anchors 2 to 4, which uses up the five
    // entries exactly. The differing counts, 2 and 3, let the test tell which group is at the
    // head.
    spec.records = {Record(0, 2), Record(2, 3)};
    spec.entries = {RainAnchor(0, 0, 0, 0), RainAnchor(1, 0, 0, 1), RainAnchor(0, 0, 0, 0), RainAnchor(1, 0, 0, 0),
                    RainAnchor(2, 0, 0, 1)};
    const stage::StageRainView& v = Parse(spec);
    EXPECT_EQ(CreateStageRainLines(0, &v), 1);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GroupCount(), 2u);
    EXPECT_EQ(Manager()->FirstGroup()->record.anchorCount, 3u) << "the last record's group comes first";
    EXPECT_EQ(CreateStageRainLines(0, &v), 1);
    EXPECT_EQ(Manager()->GroupCount(), 2u);
    EXPECT_EQ(CreateStageRainLines(5, &v), 1);
    EXPECT_EQ(Manager()->GroupCount(), 4u);
    DestroyStageRainLines(0);
    EXPECT_EQ(Manager()->GroupCount(), 2u);
    EXPECT_EQ(Manager()->FirstGroup()->id, 5);
}

TEST_F(RainLines, RecordsWithAnchorsOutsideTheDataAreSkippedAndALastW0AnchorEndsItsPolyline) {
    RainStreakSpec spec;
    // Record 0 is good; record 1 runs past the three anchors; record 2 has only w = 0 anchors; record 3 none.
    spec.records = {Record(0, 3), Record(1, 5), Record(0, 3), Record(2, 1)};
    spec.entries = {RainAnchor(0, 0.5f, -1, 0), RainAnchor(0, 0.5f, 1, 0), RainAnchor(0, 0.5f, 2, 0)};
    const stage::StageRainView& v = Parse(spec);
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    ASSERT_EQ(Manager()->GroupCount(), 3u);
    // Emitters are built in the first update that finds the group's box in view, not at creation,
    // so this call must come before ready and emitterCount are read.
    Manager()->IsActive();
    std::vector<uint32_t> emitters;
    for (EffectStageRainLineGroup* g = Manager()->FirstGroup(); g != nullptr; g = g->link.next_owner()) {
        EXPECT_EQ(g->ready, 1u);
        emitters.push_back(g->emitterCount);
    }
    // Newest first: the one-anchor record, then the two three-anchor records: two segments each, none past the end.
    EXPECT_EQ(emitters, (std::vector<uint32_t>{0, 2, 2}));
    // Running one anchor past the end is running past it too.
    DestroyStageRainLines(0);
    RainStreakSpec edge;
    // Index 1 plus 3 anchors needs 4 entries and there are 3. The record is skipped, yet the call
    // still returns 1, so the return value does not tell whether a group was made.
    edge.records = {Record(1, 3)};
    edge.entries = spec.entries;
    const stage::StageRainView& e = Parse(edge);
    ASSERT_EQ(CreateStageRainLines(0, &e), 1);
    EXPECT_EQ(Manager()->GroupCount(), 0u);
}

TEST_F(RainLines, DropsComeAtTheRateOfTheSegmentsHorizontalLength) {
    struct Case {
        float dropRate;
        float length;
        int interval;
    };
    // Default rate: 1/60 drop per metre and update, so 10 m give one drop every 6 updates; 6 a second over
    // 5 m give 0.5 per update.
    for (const Case c : {Case{1.0f, 10.0f, 6}, Case{6.0f, 5.0f, 2}}) {
        SetDropRate(c.dropRate);
        // Rising along the way does not count: only x and z make the length.
        const stage::StageRainView& v = Segment({0, 0.2f, -c.length / 2}, {0, 0.2f + 0.5f, c.length / 2});
        // The segment runs along z and is centred on the origin, which keeps it inside the
        // record's box. Its y rises by 0.5 m, and if that counted, the 10 m case would come out
        // slightly longer and the spacing would drift.
        ASSERT_EQ(CreateStageRainLines(0, &v), 1);
        std::vector<int> spawned;
        uint32_t before = 0;
        for (int u = 0; u < 60; ++u) {
            Manager()->IsActive();
            const uint32_t now = Live(Manager()->sharedBuffer);
            if (now > before) spawned.push_back(u);
            // Both counts are unsigned. If a drop ended during the run, the difference would wrap
            // to a huge number and fail here, so this also guards the assumption that a higher
            // live count means a spawn.
            EXPECT_LE(now - before, 1u);
            before = now;
        }
        // At rate 1 and 10 m, 10 / 60 of a drop is gathered per update, so 60 updates give 10
        // drops. At rate 6 and 5 m it is 0.5, which gives 30. The loop below then checks that they
        // come evenly and not in bursts.
        EXPECT_EQ(int(spawned.size()), 60 / c.interval) << c.dropRate;
        for (size_t i = 1; i < spawned.size(); ++i) EXPECT_EQ(spawned[i] - spawned[i - 1], c.interval) << c.dropRate;
        DestroyStageRainLines(0);
        // Destroying the groups leaves their drops in the shared buffer. Releasing the manager as
        // well gives the next case an empty buffer to count in.
        Manager()->Release();
    }
}

TEST_F(RainLines, CurtainsWhollyBeyondTheViewStopEmittingOnceTheirCodesAreKnown) {
    // With 60 / 60 drops per metre, even the 1 m segment spawns in its first update, so a missing
    // drop can be put down to the view test and not to a slowly filling accumulator.
    SetDropRate(60.0f);  // one drop per metre and update
    struct Case {
        const char* what;
        std::array<float, 3> a, b;
        bool emitsLater;
    };
    // The camera is the identity: clip x and y are world x and y, w is 1.
    const Case cases[] = {
        {"left of the view", {-5, 0.5f, 0}, {-3, 0.5f, 0}, false},
        {"each edge beyond a different boundary", {-5, 5, 0}, {5, 5, 0}, false},
        {"crossing the view", {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, true},
    };
    for (const Case& c : cases) {
        const stage::StageRainView& v = Segment(c.a, c.b);
        ASSERT_EQ(CreateStageRainLines(0, &v), 1);
        // Right after the emitters are built every code is 0: the segment emits until its anchors are refreshed.
        Manager()->IsActive();
        EXPECT_GT(Live(Manager()->sharedBuffer), 0u) << c.what;
        // Seven more updates give the anchors time to be refreshed. Drops spawned before that stay
        // in the buffer, so the check compares two counts 8 updates apart instead of expecting
        // zero.
        for (int u = 1; u < 8; ++u) Manager()->IsActive();
        const uint32_t known = Live(Manager()->sharedBuffer);
        for (int u = 0; u < 8; ++u) Manager()->IsActive();
        EXPECT_EQ(Live(Manager()->sharedBuffer) > known, c.emitsLater) << c.what;
        DestroyStageRainLines(0);
        Manager()->Release();
    }
}

TEST_F(RainLines, TheBoxDecidesFirstAndAGroupLeavingTheViewGivesItsArraysBack) {
    SetDropRate(60.0f);
    RainStreakSpec spec;
    RainStreakRecord far = Record(0, 2);
    far.centre = {0, 0, 100, 1};  // nearest corner at z 90: beyond 2880 × 0.01 × P00
    spec.records = {far};
    spec.entries = {RainAnchor(-0.5f, 0.5f, 0, 0), RainAnchor(0.5f, 0.5f, 0, 1)};
    const stage::StageRainView& v = Parse(spec);
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    for (int u = 0; u < 4; ++u) Manager()->IsActive();
    EXPECT_EQ(Live(Manager()->sharedBuffer), 0u);
    EffectStageRainLineGroup* g = Manager()->FirstGroup();
    // The box is tested before the emitters are built, so a group that has not come into view
    // holds no arrays yet. The segment itself lies at z 0, inside the view, which shows that the
    // box alone keeps it waiting.
    EXPECT_EQ(g->ready, 0u);
    // Brought near it builds its emitters and emits; pushed away again it resets, and its drops keep falling.
    g->record.centre[2] = 0.0f;
    Manager()->IsActive();
    EXPECT_EQ(g->ready, 1u);
    const uint32_t live = Live(Manager()->sharedBuffer);
    EXPECT_GT(live, 0u);
    // Slot 0 is the first one taken in an empty buffer, so it holds a drop once the live count is
    // above zero.
    const float y = Manager()->sharedBuffer.drops[0].position[1];
    g->record.centre[2] = 100.0f;
    Manager()->IsActive();
    EXPECT_EQ(g->ready, 0u);
    EXPECT_EQ(g->emitters, nullptr);
    // Same count but a lower y: resetting a group stops its spawning, while the shared buffer goes
    // on moving the drops it already has.
    EXPECT_EQ(Live(Manager()->sharedBuffer), live);
    EXPECT_LT(Manager()->sharedBuffer.drops[0].position[1], y);
}

TEST_F(RainLines, WithoutACurrentCameraTheGroupsWaitAndTheDropsStillFall) {
    SetDropRate(60.0f);
    const stage::StageRainView& v = Segment({-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    Manager()->IsActive();
    const uint32_t live = Live(Manager()->sharedBuffer);
    ASSERT_GT(live, 0u);
    const uint32_t phase = Manager()->FirstGroup()->phase;
    const float y = Manager()->sharedBuffer.drops[0].position[1];
    CActionCameraManager* saved = g_pActionCameraManager;
    // The pointer is put back straight after the one update, before the checks, so the rest of the
    // test and the teardown run with the camera again. The return value 1 keeps the manager alive,
    // and an unchanged phase shows the group was not stepped.
    g_pActionCameraManager = nullptr;
    EXPECT_EQ(Manager()->IsActive(), 1);
    g_pActionCameraManager = saved;
    EXPECT_EQ(Manager()->FirstGroup()->phase, phase);
    EXPECT_EQ(Live(Manager()->sharedBuffer), live);
    EXPECT_LT(Manager()->sharedBuffer.drops[0].position[1], y);
}

TEST_F(RainLines, SortedGroupsKeepTheirDropsRecordTheirDepthAndDrawInTheSortedPass) {
    SetDropRate(60.0f);
    RainStreakSpec spec;
    // The two records share their anchors and differ in flag 1, which makes a sorted group. The
    // list is newest first, so the plain group from the second record is the head and the sorted
    // one follows it.
    spec.records = {Record(0, 2, 1), Record(0, 2, 0)};
    spec.entries = {RainAnchor(-0.5f, 0.5f, -2, 0), RainAnchor(0.5f, 0.5f, -2, 1)};
    const stage::StageRainView& v = Parse(spec);
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    Manager()->IsActive();
    EffectStageRainLineGroup* plain = Manager()->FirstGroup();
    // The cast gives null for a plain group, so the assertion below checks that the flag chose the
    // derived type.
    auto* sorted = dynamic_cast<EffectStageRainLineGroupSort*>(plain->link.next_owner());
    ASSERT_NE(sorted, nullptr);
    ASSERT_NE(sorted->drawNode, nullptr);
    EXPECT_EQ(sorted->target, &sorted->buffer);
    const uint32_t own = Live(sorted->buffer), shared = Live(Manager()->sharedBuffer);
    EXPECT_GT(own, 0u);
    EXPECT_GT(shared, 0u);
    {
        // The node is reached as the frame reaches it: through the scene passes it registered for.
        const SceneCameraRecord savedCameras = SceneCameras;
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -30, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Every scene camera gets the same matrices, so the result does not hang on which camera a
        // pass uses.
        for (int32_t c = 0; c < kSceneCameraCount; ++c) {
            std::memcpy(SceneCameras.view[c], view, sizeof view);
            std::memcpy(SceneCameras.projection[c], identity, sizeof identity);
        }
        zelk_test::recording_context rec;
        // The context gathers draws across the passes, so this is a running total. A draw counts
        // when it has 4 vertices for each of the sorted group's drops.
        const auto sortedDraws = [&] {
            size_t n = 0;
            for (const auto& d : rec.draws()) n += d.count == 4 * own ? 1 : 0;
            return n;
        };
        manager->m_scenePasses[kStageRainDepthPass]->Render();
        EXPECT_EQ(sortedDraws(), 0u) << "the depth pass only records the depth";
        // The box spans z -10 to 10 and the view moves it by -30, to between -40 and -20. The
        // recorded depth is the -40 end.
        EXPECT_FLOAT_EQ(sorted->drawNode->m_cameraDepth[0], -40.0f) << "the box's nearest view depth";
        for (int32_t pass : {0, 2, 11, 13}) {
            manager->m_scenePasses[pass]->Render();
            EXPECT_EQ(sortedDraws(), 0u) << "pass " << pass << " is not the node's";
        }
        manager->m_scenePasses[12]->Render();
        EXPECT_EQ(sortedDraws(), 1u) << "drawn in the sorted pass";
        SceneCameras = savedCameras;
    }
    // Deleting the sorted group takes its drops; the plain group's stay in the shared buffer.
    delete sorted;
    // Deleting a group directly also takes it out of the manager's list, which falls from 2 to 1
    // without DestroyStageRainLines being called.
    EXPECT_EQ(Manager()->GroupCount(), 1u);
    DestroyStageRainLines(0);
    EXPECT_EQ(Live(Manager()->sharedBuffer), shared);
}

TEST_F(RainLines, TheManagerRunsInThePostUpdateDrawsInTheEffectPassAndGoesWithItsLastGroup) {
    SetDropRate(60.0f);
    const stage::StageRainView& v = Segment({-0.5f, 0.5f, -2}, {0.5f, 0.5f, -2});
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    updates->Update();  // set-up: the draw link enters draw list 9
    updates->PostUpdate();
    EXPECT_EQ(updates->FirstInGroup(1), Manager());
    const uint32_t live = Live(Manager()->sharedBuffer);
    EXPECT_GT(live, 0u);
    {
        zelk_test::recording_context rec;
        SceneCameras.currentPass = 18;
        updates->Draw();
        const auto draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u);
        // Two lines per drop make 4 vertices of 24 bytes each.
        EXPECT_EQ(draws[0].count, 4 * live);
        EXPECT_EQ(draws[0].stride, 24u);
    }
    DestroyStageRainLines(0);
    ASSERT_NE(Manager(), nullptr);
    // Destroying the last group does not release the manager. That happens inside its next update,
    // so code holding a manager pointer must not use it after a PostUpdate that found no groups.
    updates->PostUpdate();
    EXPECT_EQ(Manager(), nullptr) << "released at the first update without groups";
    EXPECT_EQ(updates->FirstInGroup(1), nullptr);
    ASSERT_EQ(CreateStageRainLines(0, &v), 1);
    EXPECT_NE(Manager(), nullptr);
}

TEST_F(RainLines, TheStageRainAreaMakesTheCurtainsFromItsRainFileAndTakesThemAway) {
    RainStreakSpec spec;
    spec.records = {Record(0, 2), Record(0, 2, 1)};
    spec.entries = {RainAnchor(-0.5f, 0.5f, 0, 0), RainAnchor(0.5f, 0.5f, 0, 1)};
    const std::string bytes = zelk_test::RainStreakFile(spec);
    stage::CFileStageRain loader(nullptr, 2, 0, 0);
    ASSERT_TRUE(loader.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    stage::CStageRain rain(nullptr);
    // The loader is declared before the rain object and so is destroyed after it, which keeps the
    // pointers in this array valid for as long as the rain object exists.
    stage::CFileStageRain* files[1] = {&loader};
    rain.SetRainFile(files, 1);
    rain.StartArea(0);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GroupCount(), 2u);
    // Starting an area that already runs adds nothing, because its groups exist under the same id.
    rain.StartArea(0);
    EXPECT_EQ(Manager()->GroupCount(), 2u);
    rain.StopArea(0);
    EXPECT_EQ(Manager()->GroupCount(), 0u);
    EXPECT_EQ(Manager()->IsActive(), 0) << "the next update lets the manager go";
}

TEST_F(RainLines, ASegmentOfAbsurdLengthSpawnsAtMostOneBufferPerUpdate) {
    EffectStageRainLinePtclMngrBuff<32> buffer;
    StageRainAnchorState states[2] = {{0, 0, {0, 0, 0, 0}}, {0, 0, {1, 0, 0, 1}}};
    struct Case {
        float rate;
        float accumulator;
    };
    // Three rates that cannot be turned into a sensible drop count: infinity, not-a-number, and a
    // finite value far beyond the integer range. Each must fill the 32 slots once and stop.
    for (const Case c : {Case{INFINITY, 0.25f}, Case{NAN, 0.0f}, Case{3e38f, 0.5f}}) {
        buffer.first = buffer.end = 0;
        // Moving first and end back is not enough. Slots are found free by their life, and Live
        // reads every slot, so drops of the previous case have to be cleared too.
        for (auto& d : buffer.slots) d.life = 0.0f;
        StageRainEmitter e{c.rate, c.accumulator, 0};
        EmitStageRainDrops(e, states, 1.0f, buffer, StageRainLineParams());
        EXPECT_EQ(Live(buffer), 32u) << c.rate;
        // Comparisons with a NaN are false, so this also fails if a NaN is left in the
        // accumulator, where it would spoil every later update.
        EXPECT_TRUE(e.accumulator >= 0.0f && e.accumulator < 1.0f) << c.rate;
    }
    // An ordinary segment keeps its fraction: 2.5 drops give 2 and carry 0.5.
    buffer.first = buffer.end = 0;
    for (auto& d : buffer.slots) d.life = 0.0f;
    StageRainEmitter e{2.0f, 0.5f, 0};
    EmitStageRainDrops(e, states, 1.0f, buffer, StageRainLineParams());
    EXPECT_EQ(Live(buffer), 2u);
    EXPECT_FLOAT_EQ(e.accumulator, 0.5f);
}

TEST_F(RainLines, ClipCodesAndTheRecordMatrix) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // w = z: a simple perspective.
    const float persp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    struct Case {
        std::array<float, 3> p;
        const float* m;
        float limit;
        uint32_t code;
    };
    // Bits 1 and 2 stand for x beyond the left and right edge, 4 and 8 for y below and above, 16
    // for a negative w and 32 for w over the limit. The edges are taken at the absolute value of
    // w: at w -1, x 0.5 sets no side bit, while x -2 sets bit 1.
    const Case cases[] = {
        {{0, 0, 0}, identity, 10, 0},      {{-2, 0.5f, 0}, identity, 10, 1},  {{2, 3, 0}, identity, 10, 2 | 8},
        {{0, -3, 0}, identity, 10, 4},     {{0, 0, 0}, identity, 0.5f, 32},   {{3, 0, 2}, persp, 10, 2},
        {{0.5f, 0, -1}, persp, 10, 16},    {{-2, 0, -1}, persp, 10, 16 | 1}, {{1, 1, 20}, persp, 10, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRainClipCode(c.p.data(), c.m, c.limit), c.code) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    StageRainRecord r{};
    r.position[0] = 1;
    r.position[1] = 2;
    r.position[2] = 3;
    // The record starts zeroed, and a quaternion needs w 1 to mean no rotation.
    r.rotation[3] = 1;
    r.scale[0] = 2;
    r.scale[1] = 3;
    r.scale[2] = 4;
    float m[16];
    GetStageRainRecordMatrix(m, r);
    // Scale 2, 3, 4 stands on the diagonal and the position in the last row, the row-vector layout
    // that the view matrices in these tests use too.
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], expected[k]) << k;
}

}  // namespace rain_line_manager_test
}  // namespace
