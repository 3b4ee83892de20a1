#include "src/fighter/stalker_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <memory>

#include "src/entity/translator.h"

#include "src/camera/main_camera_view.h"
#include "engine/collision/collision_world.h"
#include "src/entity/wall.h"
#include "src/human.h"
#include "src/mission/scenario_state.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/team_action.h"
#include "src/msg/talk_partner.h"
#include "src/wanderer/interest_manager.h"
#include "src/human_draw.h"
#include "src/human_info.h"
#include "src/mission/mission_flags.h"
#include "platform/sound/control.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/sound/sound_cue.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/support/sound_data_writer.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// A walker with a human-info kind, registered in the entity world under an id.
struct StalkerWalker {
    // The info kind has to be in place and reachable through the draw object before
    // RegisterStalker is called, because the manager derives the stalker's kind and voice sheet
    // from it.
    StalkerWalker(uint32_t id, int32_t infoKind) {
        info.m_kind = infoKind;
        human.m_humanDraw = new CHumanDraw();
        human.m_humanDraw->m_info = &info;
        human.SetIdFromValue(id);
    }
    // The info is a member here, not a heap object, so the draw object lets go of it before the
    // members are destroyed; nothing that later tears down the draw can then reach it.
    ~StalkerWalker() {
        human.m_humanDraw->m_info = nullptr;
    }
    human_draw::CHumanInfo info;
    Human human;
};

// The stalkers' voice sheets go to a started sound core that holds its loads back (deferred), so that the
// requests it holds for each sheet can be read.
class StalkerManagerTest : public EntityWorldTest {
protected:
    // Attribute 0 stands for a mission without the battle bit, so registering a stalker does
    // request its sheet. Deferral is switched on before the manager exists, which keeps its
    // requests countable in the queue.
    void SetUp() override {
        EntityWorldTest::SetUp();
        plat::sound::control().reset();
        StartUpSoundCore();
        const std::string bytes =
            zelk_test::write_sound_def({{1571, "stalker_voice_a"}, {1572, "stalker_voice_b"}, {1573, "stalker_voice_c"}});
        // Rounds the byte count up to whole 32-bit words: 13 bytes give (13 + 3) / 4 = 4 words,
        // with the spare bytes left zero. The install call takes a pointer into this storage, so
        // it is a fixture member and lives until TearDown has cleared the sheet table.
        table.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
        snd_cue::SetDeferredLoading(1);
        MissionAttributeStandIn = 0;
        stalkers = new CActStalkerManager(kStalkerManagerActionId, 23, 2, kActionNoParent);
    }
    // The slots are reset here as well as in the test bodies, because a failed ASSERT leaves a
    // test before its own reset. The entity world goes down while the sound core is still up, and
    // the sheet table is cleared last of the sound data.
    void TearDown() override {
        slots.Reset();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EntityWorldTest::TearDown();
        snd_cue::ResetDeferredQueue();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().initialised = 0;
        plat::sound::control().reset();
    }
    // The loads of the sheet the sound core holds (every load counts, every release gives one back).
    static uint32_t Requests(int32_t sheet) {
        // A sheet without a queue entry counts as 0, so "never requested" and "all requests given
        // back" read the same. Callers may therefore pass sheet 0 or kStalkerNoSheet and simply
        // get 0.
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == uint32_t(sheet)) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }
    std::vector<uint32_t> table;
    CActStalkerManager* stalkers = nullptr;
    zelk_test::TestFighterSlots slots;
};

TEST_F(StalkerManagerTest, RegistrationTakesKindAndSheetAndRefusesAThird) {
    struct Case { int32_t infoKind; int32_t kind; int32_t sheet; };
    // Info kinds 135 and 7 both leave the queue empty, but not in the same state: 135 maps to
    // sheet 0 and still marks the slot as loaded, while the unlisted 7 maps to kStalkerNoSheet and
    // leaves the mark at 0.
    constexpr Case kCases[] = {{1, 1, 1571}, {139, 0, 1573}, {135, 2, 0}, {153, 3, 1572}, {7, 5, kStalkerNoSheet}};
    for (const Case& c : kCases) {
        // Each case gets a fresh manager, so the result is always slot 0. Its id is shifted by
        // 1000 to keep it apart from the fixture's manager, which stays alive alongside it.
        auto* m = new CActStalkerManager(kStalkerManagerActionId + 1000, 23, 2, kActionNoParent);
        StalkerWalker w(0x00AB0001, c.infoKind);
        EXPECT_EQ(m->RegisterStalker(0x00AB0001, 3), 0) << c.infoKind;
        EXPECT_EQ(m->kinds[0], c.kind) << c.infoKind;
        EXPECT_EQ(m->sheets[0], c.sheet) << c.infoKind;
        const bool voiced = c.sheet >= 1571 && c.sheet <= 1573;
        EXPECT_EQ(m->sheetLoaded[0], c.sheet != kStalkerNoSheet ? 1 : 0) << c.infoKind;
        EXPECT_EQ(Requests(c.sheet), voiced ? 1u : 0u) << c.infoKind;
        m->DestroyNow();
        // The sheet it loaded goes back with it.
        EXPECT_EQ(Requests(c.sheet), 0u) << c.infoKind;
        EXPECT_EQ(snd_cue::GetDeferredCount(), 0) << c.infoKind;
    }
    StalkerWalker a(0x00AB0001, 1), b(0x00AB0002, 139), c(0x00AB0003, 153);
    // The return value is the slot taken, or -1. The refused id -1 uses up nothing, so the next
    // walker still gets slot 0; the third valid walker finds both slots taken and leaves the count
    // at 2.
    EXPECT_EQ(stalkers->RegisterStalker(-1, 2), -1);
    EXPECT_EQ(stalkers->RegisterStalker(0x00AB0001, 2), 0);
    EXPECT_EQ(stalkers->RegisterStalker(0x00AB0002, 1), 1);
    EXPECT_EQ(stalkers->RegisterStalker(0x00AB0003, 2), -1);
    EXPECT_EQ(stalkers->count, 2u);
    EXPECT_EQ(stalkers->GetStalkerSlot(0x00AB0002), 1);
    EXPECT_EQ(stalkers->GetStalkerSlot(0x00AB0003), -1);
    EXPECT_FALSE(stalkers->IsStalker(0x00AB0003));
}

TEST_F(StalkerManagerTest, BattleMissionsLoadNoSheet) {
    // Bit 30 is what makes the manager treat the mission as a battle. The stalker still gets its
    // slot; only the sheet request is dropped.
    MissionAttributeStandIn = 1u << 30;
    StalkerWalker a(0x00AB0001, 1);
    EXPECT_EQ(stalkers->RegisterStalker(0x00AB0001, 2), 0);
    EXPECT_EQ(snd_cue::GetDeferredCount(), 0);
    EXPECT_EQ(stalkers->sheetLoaded[0], 0);
    // Another holder's load of the same sheet stays: never loaded here, nothing is given back.
    ASSERT_EQ(snd_cue::LoadSheet(1571, nullptr, 1, 0), 1);
    // sheetLoaded is 0 for this slot, so unregistering must not release. A release based on the
    // sheet number alone would take the other holder's count from 1 to 0.
    stalkers->UnregisterStalker(0x00AB0001);
    EXPECT_EQ(Requests(1571), 1u);
}

TEST_F(StalkerManagerTest, UnregisteringSlotZeroMovesSlotOneDownWithItsSheet) {
    StalkerWalker a(0x00AB0001, 1), b(0x00AB0002, 153), c(0x00AB0003, 139);
    stalkers->RegisterStalker(0x00AB0001, 1);
    stalkers->RegisterStalker(0x00AB0002, 7);
    // Only slot 0 is held, so the later check for 0 shows that the hold of slot 1 moved down too,
    // instead of the old one staying behind.
    stalkers->holds[0] = 1;
    ASSERT_EQ(Requests(1571), 1u);
    ASSERT_EQ(Requests(1572), 1u);
    stalkers->UnregisterStalker(0x00AB0001);
    EXPECT_EQ(Requests(1571), 0u);
    // Moving a stalker between slots neither loads nor releases its sheet: the count stays at 1,
    // and the loaded mark travels with it.
    EXPECT_EQ(Requests(1572), 1u);
    EXPECT_EQ(stalkers->count, 1u);
    EXPECT_EQ(stalkers->stalkerIds[0], 0x00AB0002);
    EXPECT_EQ(stalkers->kinds[0], 3);
    EXPECT_EQ(stalkers->values[0], 7);
    EXPECT_EQ(stalkers->sheets[0], 1572);
    EXPECT_EQ(stalkers->sheetLoaded[0], 1);
    EXPECT_EQ(stalkers->holds[0], 0);
    EXPECT_EQ(stalkers->stalkerIds[1], -1);
    EXPECT_EQ(stalkers->kinds[1], kStalkerNoKind);
    // This 2 is the value of an empty slot, not a leftover: the two stalkers were registered with
    // 1 and 7.
    EXPECT_EQ(stalkers->values[1], 2);
    EXPECT_TRUE(stalkers->IsRegisteredStalker(0x00AB0001));  // registered ids are kept
    EXPECT_FALSE(stalkers->IsStalker(0x00AB0001));
    // The remaining stalker now sits in slot 0, so the newcomer takes slot 1 even though two
    // walkers were registered before it.
    EXPECT_EQ(stalkers->RegisterStalker(0x00AB0003, 2), 1);
    EXPECT_EQ(stalkers->sheets[1], 1573);
    // The moved stalker leaving releases its own sheet.
    EXPECT_EQ(Requests(1573), 1u);
    stalkers->UnregisterStalker(0x00AB0002);
    EXPECT_EQ(Requests(1572), 0u);
    EXPECT_EQ(Requests(1573), 1u);
    EXPECT_EQ(stalkers->stalkerIds[0], 0x00AB0003);
    EXPECT_EQ(stalkers->sheets[0], 1573);
    stalkers->UnregisterStalker(0x00AB0003);
    stalkers->UnregisterStalker(0x00AB0003);  // count 0: nothing
    EXPECT_EQ(stalkers->count, 0u);
    EXPECT_EQ(snd_cue::GetDeferredCount(), 0);
}

TEST_F(StalkerManagerTest, PositionsFallBackToThePlayer) {
    fighter_test::Probe player(fighter_test::Record(kRolePlayer), nullptr);
    player.SetPosition(EntityVec4{5, 1, 7, 0});
    // Left uninitialised on purpose of the check below: the manager has to write the output even
    // when there is neither a stalker nor a player.
    float p[4];
    stalkers->GetStalkerPosition(0, p);  // no player yet: zero
    EXPECT_EQ(p[0], 0.0f);
    slots.SetPlayer(&player);
    StalkerWalker a(0x00AB0001, 1);
    a.human.SetPosition(EntityVec4{-2, 0, 3, 0});
    stalkers->RegisterStalker(0x00AB0001, 2);
    struct Case { int32_t slot; float x; };
    // A negative slot gives zero and does not fall back to the player. Slot 0 gives the stalker's
    // own x of -2; the empty slot 1 and the out-of-range 2 and 7 all give the player's 5.
    constexpr Case kCases[] = {{-1, 0.0f}, {0, -2.0f}, {1, 5.0f}, {2, 5.0f}, {7, 5.0f}};
    for (const Case& c : kCases) {
        stalkers->GetStalkerPosition(c.slot, p);
        EXPECT_EQ(p[0], c.x) << c.slot;
    }
    float w[4] = {1, 2, 3, 0}, out[4] = {};
    EXPECT_FALSE(stalkers->GetWatchPoint(0, out));
    // Slot 1 has no stalker at this point, so a watch point depends only on the slot index being 0
    // or 1, not on a registration.
    stalkers->SetWatchPoint(1, w);
    stalkers->SetWatchPoint(2, w);  // ignored
    EXPECT_TRUE(stalkers->GetWatchPoint(1, out));
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_FALSE(stalkers->GetWatchPoint(-1, out));
    EXPECT_FALSE(stalkers->GetWatchPoint(2, out));
    // The player probe is a local, so the slots drop it before it is destroyed.
    slots.Reset();
}

TEST_F(StalkerManagerTest, PlaceNearPlayerMovesOnlyStalkersFartherThanTwo) {
    fighter_test::Probe player(fighter_test::Record(kRolePlayer), nullptr);
    slots.SetPlayer(&player);
    StalkerWalker a(0x00AB0001, 1);
    stalkers->RegisterStalker(0x00AB0001, 2);
    const float spot[4] = {10, 0, 10, 0};
    // The two distances lie on either side of the limit of 2 from the player, who is left at the
    // starting position. The first pass must not move the walker at all, hence the exact
    // comparison there.
    for (float d : {1.9f, 2.1f}) {
        a.human.SetPosition(EntityVec4{d, 0, 0, 0});
        // With a quarter turn, x becomes the old z and z becomes minus the old x, so (0.65, -0.65)
        // turns into (-0.65, -0.65). Added to the spot at 10, that gives 9.35 on both axes.
        stalkers->PlaceNearPlayer(spot, 0x4000, 0);
        EntityVec4 p;
        a.human.GetPosition(&p);
        if (d < 2.0f) {
            EXPECT_EQ(p.x, d);
        } else {
            // Slot 0's offset (0.65, 0.1, -0.65) turned a quarter towards +x: (-0.65, 0.1, -0.65).
            EXPECT_NEAR(p.x, 10.0f - 0.65f, 1e-4f);
            EXPECT_NEAR(p.y, 0.1f, 1e-4f);
            EXPECT_NEAR(p.z, 10.0f - 0.65f, 1e-4f);
            EXPECT_EQ(a.human.GetAngle(), 0x4000);
        }
    }
    slots.Reset();
}

TEST_F(StalkerManagerTest, TheAudienceSnapshotTakesKindsBelowFourButTwo) {
    StalkerWalker a(0x00AB0001, 135), b(0x00AB0002, 139);
    b.human.SetPosition(EntityVec4{4, 0, 2, 0});
    b.human.SetAngle(0x1234);
    stalkers->RegisterStalker(0x00AB0001, 2);  // kind 2: never watches
    stalkers->RegisterStalker(0x00AB0002, 2);  // kind 0
    stalkers->RecordAudience();
    // The snapshot is packed: the stalker of slot 1 lands at index 0 because the kind 2 stalker in
    // slot 0 is left out. Snapshot indices are therefore not slot numbers.
    EXPECT_EQ(stalkers->snapshotCount, 1u);
    EXPECT_EQ(stalkers->snapshotIds[0], 0x00AB0002);
    EXPECT_EQ(stalkers->snapshotKinds[0], 0);
    EXPECT_EQ(stalkers->snapshotPositions[0][0], 4.0f);
    EXPECT_EQ(stalkers->snapshotHeadings[0], 0x1234);
    EXPECT_EQ(stalkers->snapshotIds[1], -1);
    EXPECT_EQ(stalkers->snapshotKinds[1], kStalkerNoKind);
}

// Spots the main camera sees (in this test: any spot with x above 50) are skipped unless forced.
bool StalkerTestCameraSees(const float* centre, float) { return centre[0] > 50.0f; }

TEST_F(StalkerManagerTest, RelocationTakesTheNearestFreeSpotOutOfSight) {
    fighter_test::Probe player(fighter_test::Record(kRolePlayer), nullptr);
    slots.SetPlayer(&player);
    StalkerWalker a(0x00AB0001, 1);
    stalkers->RegisterStalker(0x00AB0001, 2);
    // This is a reference to the interest manager's shared list, so the spots filed here stay
    // visible to other tests until they are cleared at the end.
    auto& spots = CActInterestManager::FiledSpots();
    auto spot = [](float x, float z) {
        FreeWalkerSpot s;
        s.position[0] = x;
        s.position[2] = z;
        return s;
    };
    // Seen from the player at the origin the spots are 7, 4, 51 and about 1.4 away. The range 3 to
    // 8 leaves 4 and 7, of which 4 is taken; the wide range 5 to 10 leaves only 7.
    spots = {spot(0, 7), spot(4, 0), spot(51, 0), spot(1, 1)};
    MainCameraSphereTestStandIn = StalkerTestCameraSees;
    TalkPartnerStandIn = nullptr;
    struct Case {
        const char* what;
        float startX;
        bool skipCamera, wide, force, line;
        int32_t value, hold;
        float wantX, wantZ;
    };
    const Case cases[] = {
        {"around the player: nearest spot between 3 and 8", 20, false, false, false, false, 2, 0, 4, 0},
        {"wide: between 5 and 10", 20, false, true, false, false, 2, 0, 0, 7},
        {"the camera sees the stalker: stays", 60, false, false, false, false, 2, 0, 60, 0},
        {"camera test skipped", 60, true, false, false, false, 2, 0, 4, 0},
        {"value 1 is never relocated", 20, false, false, false, false, 1, 0, 20, 0},
        {"held", 20, false, false, false, false, 2, 1, 20, 0},
        {"near the player and no partner: moved", 2, false, false, false, false, 2, 0, 4, 0},
    };
    for (const Case& c : cases) {
        // A case may have moved the walker, so the position is set anew each time. Value and hold
        // are written straight into slot 0, which lets one registration serve every case.
        a.human.SetPosition(EntityVec4{c.startX, 0, 0, 0});
        stalkers->values[0] = c.value;
        stalkers->holds[0] = c.hold;
        stalkers->RelocateOutOfSight(0, c.skipCamera, c.wide, c.force, c.line);
        EntityVec4 p;
        a.human.GetPosition(&p);
        EXPECT_EQ(p.x, c.wantX) << c.what;
        EXPECT_EQ(p.z, c.wantZ) << c.what;
    }
    // Standing in line: around the point 3 ahead of the player (heading 0: +z), radii 1 and 8, not within 1.5
    // of the player; the partner close by and not forced: nothing moves while the stalker is near the player.
    Entity partner;
    partner.SetPosition(EntityVec4{0, 0, 2, 0});
    TalkPartnerStandIn = &partner;
    a.human.SetPosition(EntityVec4{1, 0, 2, 0});
    stalkers->RelocateOutOfSight(0, false, false, false, true);
    EntityVec4 p;
    a.human.GetPosition(&p);
    EXPECT_EQ(p.x, 1.0f);
    // Only the force argument differs from the call before. That call moved nothing, so the walker
    // still stands at (1, 2), close to both player and partner.
    stalkers->RelocateOutOfSight(0, false, false, true, true);  // forced
    a.human.GetPosition(&p);
    // The spot (0, 7) is nearer to the point 3 ahead, 4 against 5, yet (4, 0) wins. That point
    // only limits the search; it does not rank the spots.
    EXPECT_EQ(p.x, 4.0f);  // (1, 1) lies within 1.5 of the player; (4, 0) is the nearest other spot
    EXPECT_EQ(p.z, 0.0f);
    TalkPartnerStandIn = nullptr;
    MainCameraSphereTestStandIn = nullptr;
    spots.clear();
    slots.Reset();
}

// The manager's hook is a plain function pointer and cannot capture anything, so the test hands
// over its participant through this global.
fighter_test::Probe* g_stalkerTestParticipant = nullptr;
Fighter* StalkerTestParticipant() { return g_stalkerTestParticipant; }

// Battle-area walls at chosen points (wide path edges: no wall is skipped).
struct StalkerWallGraph {
    PathGraph graph;
    PathCrossingNode nodes[2];
    PathCrossingEdge edge;
    // Every crossing lies on one straight edge of length 100 along z and stores a pointer to it.
    // The graph is published by address as well, so the object must stay where it was built while
    // walls are in use.
    explicit StalkerWallGraph(const std::vector<EntityVec4>& points) {
        nodes[0].position = {0, 0, -50, 0};
        nodes[1].position = {0, 0, 50, 0};
        edge.ends[0] = &nodes[0];
        edge.ends[1] = &nodes[1];
        edge.forward = {0, 0, 1, 0};
        edge.length = 100;
        edge.width[0] = edge.width[1] = 3;
        for (const EntityVec4& p : points) graph.m_crossings.push_back({p, &edge});
        WandererPathGraphSlot() = &graph;
    }
    ~StalkerWallGraph() { WandererPathGraphSlot() = nullptr; }
};

// The stalker watches from a wall whose line to it stays clear of the fight's line (player to participant):
// the last wall that passes, else the last wall examined.
TEST_F(StalkerManagerTest, TheAudienceStandsAtTheLastWallClearOfTheFight) {
    ct::reset_world(0);
    new CActWallManager(kWallManagerActionId, 11, 6, kActionNoParent);
    auto* battle = new CActBattleAreaLimitWall(166, 11, 6, kActionNoParent);
    new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
    fighter_test::Probe player(fighter_test::Record(kRolePlayer), nullptr);
    fighter_test::Probe participant(fighter_test::Record(kRoleEnemy), nullptr);
    participant.SetPosition(EntityVec4{0, 0, 10, 0});
    slots.SetPlayer(&player);
    g_stalkerTestParticipant = &participant;
    CActStalkerManager::FindParticipantFighter = StalkerTestParticipant;
    StalkerWalker a(0x00AB0001, 139);
    a.human.SetPosition(EntityVec4{5, 0, 5, 0});
    stalkers->RegisterStalker(0x00AB0001, 2);
    stalkers->RecordAudience();
    // The battle bit is set only after registering and taking the snapshot. PlaceAudience needs
    // the bit, while the earlier steps run as in an ordinary mission.
    MissionAttributeStandIn = 1u << 30;
    struct Case {
        const char* what;
        std::vector<EntityVec4> walls;
        int chosen;
    };
    // The fight runs along x = 0 from z 0 to 10 and the stalker stands at (5, 5). A wall at (10,
    // 5) stays on its side; one at (-5, 5) is reached only by crossing the fight at z = 5. In the
    // third case index 2 is examined last but blocked, so index 1 wins over index 0.
    const Case cases[] = {
        {"one clear wall", {{10, 0, 5, 0}}, 0},
        {"the clear wall before a blocked one", {{10, 0, 5, 0}, {-5, 0, 5, 0}}, 0},
        {"two clear walls: the last", {{10, 0, 5, 0}, {10, 0, 9, 0}, {-5, 0, 5, 0}}, 1},
        {"none clear: the last examined", {{-5, 0, 5, 0}, {-6, 0, 4, 0}}, 1},
    };
    for (const Case& c : cases) {
        StalkerWallGraph g(c.walls);
        battle->BuildWalls({0, 0, 0, 0}, 10);
        // The chosen index counts points in the case and walls in the manager alike, which holds
        // only if every crossing has become exactly one wall.
        ASSERT_EQ(battle->WallCount(), c.walls.size()) << c.what;
        CScenarioState::SetFlag(3, 7, true);
        // The flag's group goes in the upper 16 bits and its number in the lower: 3 and 7 give
        // 0x30007. PlaceAudience clears the flag, so it is raised again for each case.
        stalkers->battleFlag = 3u << 16 | 7u;
        stalkers->PlaceAudience();
        // The cast gives null both for a missing chip and for a chip of another type, so the
        // assertion covers both.
        auto* chip = dynamic_cast<AIChip_Audience*>(GetRootAIChip(&a.human));
        ASSERT_NE(chip, nullptr) << c.what;
        Wall* w = battle->WallAt(uint64_t(c.chosen));
        // The audience joins the wall's team of onlookers (not the wall entity's id).
        auto* ww = dynamic_cast<CWallWanderer*>(w);
        ASSERT_NE(ww, nullptr) << c.what;
        EXPECT_EQ(chip->m_wallId, ww->GetTeamId()) << c.what;
        EXPECT_NE(ww->GetTeamId(), -1) << c.what;
        EXPECT_NE(chip->m_wallObserver, nullptr) << c.what;
        EXPECT_NE(a.human.GetFlags() & (1u << 26), 0u) << c.what;
        EXPECT_EQ(chip->m_owner, &a.human) << c.what;
        EntityVec4 wp;
        w->GetPosition(&wp);
        const EntityVec4 dir = w->GetHeadingDir0();
        // The home point lies half a unit back from the wall against its heading: a wall at (10,
        // 5) heading along +z would give (10, 4.5).
        EXPECT_NEAR(chip->m_home.x, wp.x - 0.5f * dir.x, 1e-4f) << c.what;
        EXPECT_NEAR(chip->m_home.z, wp.z - 0.5f * dir.z, 1e-4f) << c.what;
        EXPECT_EQ(CScenarioState::TestFlag(3, 7, 0), 1) << c.what;  // the battle flag is cleared
        // Releasing the translator takes the chip off the walker, so the next case, and the null
        // check after the loop, start without one. It comes before ClearWalls because the chip
        // refers to a wall, and the walls go before the graph they were built from.
        a.human.GetTranslator()->Release();
        battle->ClearWalls();
    }
    // Outside battle missions nothing is placed.
    StalkerWallGraph g({{10, 0, 5, 0}});
    // A clear wall is on offer here too, so the missing chip comes from the mission attribute and
    // not from an empty wall list.
    battle->BuildWalls({0, 0, 0, 0}, 10);
    MissionAttributeStandIn = 0;
    stalkers->PlaceAudience();
    EXPECT_EQ(GetRootAIChip(&a.human), nullptr);
    battle->ClearWalls();
    // The finder hook and the chip runner's records are static and outlive the test. The default
    // finder is put back, and the records are emptied so that they do not keep pointing at this
    // test's chip or walker.
    CActStalkerManager::FindParticipantFighter = &CActStalkerManager::FindParticipantOfPlacement;
    AIChipRunner::LastCreated() = nullptr;
    AIChipRunner::SetCurrentOwner(nullptr);
    slots.Reset();
}

TEST_F(StalkerManagerTest, ShowingAndHidingReachesEveryStalker) {
    StalkerWalker a(0x00AB0001, 1), b(0x00AB0002, 1);
    stalkers->RegisterStalker(0x00AB0001, 2);
    stalkers->RegisterStalker(0x00AB0002, 2);
    // The argument says "shown" but the entity flag says "hidden", so 0 sets the bit and 1 clears
    // it. Two stalkers are registered so that a change reaching slot 0 alone would fail.
    stalkers->SetStalkersShown(0);
    EXPECT_NE(a.human.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_NE(b.human.GetFlags() & kEntityFlagHidden, 0u);
    stalkers->SetStalkersShown(1);
    EXPECT_EQ(a.human.GetFlags() & kEntityFlagHidden, 0u);
}

}  // namespace
