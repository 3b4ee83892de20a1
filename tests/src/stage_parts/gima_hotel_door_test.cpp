// Hotel room doors: pieces by node name, the rooms' story flags found by their code-page-932 names, the leaf's
// collision instance rebuilt on each edge of the open flag, the heat action's door element, and the pieces
// each state draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/collision_world.h"
#include "src/file/file_kelth_coli.h"
#include "src/hact/hact_set_camera.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "engine/system/par_archive.h"
#include "src/file/file_manager.h"
#include "src/stage/stage_data_block.h"
#include "src/stage_parts/stage_parts_hotel_door.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {

using gima_test::GimaNodeMesh;

// Parts: 0 plate of room 101, 1 plate of room 102, 2 leaf, 3 lamp on, 4 lamp off.
std::unique_ptr<GimaNodeMesh> GimaHotelMesh() {
    auto mesh = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x01, 0x01, 0x10, 0x10});
    const char* names[] = {"plate_101", "plate_102", kHotelDoorLeafNode, kHotelDoorLampOnNode, kHotelDoorLampOffNode};
    for (uint16_t i = 0; i < 5; ++i) mesh->AddNode(names[i], -1, mesh->AddObject(i));
    return mesh;
}

class GimaHotelDoor : public ::testing::Test {
protected:
    void SetUp() override {
        ct::reset_world(0);
        std::memcpy(savedGroups, CScenarioState::s_groupNames, sizeof savedGroups);
        std::memcpy(savedFlags, CScenarioState::s_flags, sizeof savedFlags);
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        std::memcpy(savedElement, g_hactHotelDoorTransform, sizeof savedElement);
        // Room 101's three flags: group 5, bits 1-3.
        NameFlag(0, kHotelDoorOpenFlagFormat, 1);
        NameFlag(1, kHotelDoorHeatFlagFormat, 2);
        NameFlag(2, kHotelDoorLampFlagFormat, 3);
        file.collisionSet = 0x00000100;  // a set handle (no instance bit)
        file.fileName = fileName;
        files.clear();
        files.push_back({&other, 0});
        files.push_back({&file, 0});
        g_PlayerAreaCollisionFileWalk = &GimaHotelDoor::Walk;
        s_files = &files;
    }
    void TearDown() override {
        g_PlayerAreaCollisionFileWalk = nullptr;
        s_files = nullptr;
        std::memcpy(CScenarioState::s_groupNames, savedGroups, sizeof savedGroups);
        std::memcpy(CScenarioState::s_flags, savedFlags, sizeof savedFlags);
        MissionAttributeStandIn = savedAttributes;
        std::memcpy(g_hactHotelDoorTransform, savedElement, sizeof savedElement);
        ct::reset_world(0);
    }
    static void NameFlag(int32_t slot, const char* format, int32_t bit) {
        std::snprintf(CScenarioState::s_groupNames[slot].name, sizeof CScenarioState::s_groupNames[slot].name, format, 1, 1);
        CScenarioState::s_groupNames[slot].group = 5;
        CScenarioState::s_groupNames[slot].bit = bit;
    }
    static void Walk(KelthColiVisitor visit, void* user) {
        for (auto& f : *s_files) visit(f.first, f.second, user);
    }
    // Places one floor-1 record with `rooms` doors; returns the part.
    CStagePartsHotelDoor* PlaceFloor(uint32_t rooms, std::vector<uint32_t> params = {1}) {
        world.AddMesh(9, GimaHotelMesh());
        std::vector<zelk_test::PrglayPoint> points;
        for (uint32_t i = 0; i < rooms; ++i) points.push_back(gima_test::PointAt(float(i) * 3.0f, 0, 0));
        CFileStagePgl* layout = gima_test::PlaceOne(world, "HotelDoor", 9, points, params);
        auto* part = gima_test::FirstPartOf<CStagePartsHotelDoor>(layout);
        EXPECT_NE(part, nullptr);
        return part;
    }
    static int32_t LiveInstances() {
        int32_t n = 0;
        for (const ct::instance_node* i = ct::first_instance(); i != nullptr; i = i->next) ++n;
        return n;
    }

    // The collision files outlive the world, whose doors let go of them when it ends.
    char fileName[64] = "hotel_door_col_scn101_sct.sct";
    char otherName[64] = "other.sct";
    CFileKelthColi file{nullptr, 2, 0, 0};
    CFileKelthColi other{nullptr, 2, 0, 0};
    CFileKelthColi later{nullptr, 2, 0, 0};
    CFileKelthColi sameBlock{nullptr, 2, 0, 0};
    parts_test::PartsWorld world;
    std::vector<std::pair<CFileKelthColi*, int32_t>> files;
    static inline std::vector<std::pair<CFileKelthColi*, int32_t>>* s_files = nullptr;
    CScenarioState::NamedGroup savedGroups[CScenarioState::kNamedGroups];
    uint32_t savedFlags[CScenarioState::kGroups];
    uint32_t savedAttributes = 0;
    float savedElement[16];
};

TEST_F(GimaHotelDoor, FlagNamesAreCodePage932Text) {
    char name[96];
    std::snprintf(name, sizeof name, kHotelDoorOpenFlagFormat, 1, 2);
    EXPECT_STREQ(name, "STGOPT_\x83\x89\x83\x75\x83\x7A" "102\x8D\x86\x8E\xBA\x81\x51\x8A\x4A\x95\xFA");
    std::snprintf(name, sizeof name, kHotelDoorHeatFlagFormat, 3, 4);
    EXPECT_STREQ(name, "STGOPT_\x83\x89\x83\x75\x83\x7A" "304\x8D\x86\x8E\xBA\x81\x51HACT\x8A\x4A\x8E\x6E");
    std::snprintf(name, sizeof name, kHotelDoorLampFlagFormat, 1, 1);
    EXPECT_STREQ(name, "STGOPT_\x83\x89\x83\x75\x83\x7A" "101\x8D\x86\x8E\xBA\x81\x51\x93\x5F\x93\x94");
}

TEST_F(GimaHotelDoor, SetupFindsPiecesFlagsAndTheCollisionFile) {
    other.collisionSet = 0x00000200;
    other.fileName = otherName;
    CStagePartsHotelDoor* part = PlaceFloor(3);
    ASSERT_EQ(part->GetGeometry()->Count(), 3u);
    EXPECT_STREQ(part->GetName(), "CStagePartsHotelDoor");
    CStagePartsHotelDoorModel* doors = part->GetGeometry()->Models();
    EXPECT_EQ(doors[0].m_platePart, 0);
    EXPECT_EQ(doors[1].m_platePart, 1);
    EXPECT_EQ(doors[2].m_platePart, -1);  // the mesh has no plate for room 103
    EXPECT_EQ(doors[0].m_leafPart, 2);
    EXPECT_EQ(doors[0].m_lampOnPart, 3);
    EXPECT_EQ(doors[0].m_lampOffPart, 4);
    EXPECT_EQ(doors[1].m_roomIndex, 1);
    EXPECT_EQ(doors[0].m_openAngle, 4096);
    EXPECT_EQ(doors[0].m_openFlag.group, 5);
    EXPECT_EQ(doors[0].m_openFlag.bit, 1);
    EXPECT_EQ(doors[0].m_lampFlag.bit, 3);
    EXPECT_EQ(doors[1].m_openFlag.group, -1);  // room 102 has no flags named
    EXPECT_EQ(doors[0].m_collisionFile, &file);
    EXPECT_FLOAT_EQ(doors[0].m_halfExtents[0], 1.3f);
    EXPECT_FLOAT_EQ(doors[0].m_boundsCentre[2], 0.325f);
    // Every door switched the file's own set off and placed its own instance of it.
    EXPECT_EQ(LiveInstances(), 3);
    EXPECT_EQ(file.instanceHolders, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doors[i].m_hasInstance, 1) << i;
        EXPECT_NE(doors[i].m_collisionInstance & ct::kHandleInstance, 0u) << i;
    }
}

TEST_F(GimaHotelDoor, ALaterBlockReplacesTheCollisionFile) {
    later.fileName = fileName;
    later.collisionSet = 0x00000300;
    sameBlock.fileName = fileName;
    files.push_back({&sameBlock, 0});  // a second match in the first block does not replace the first
    files.push_back({&later, 1});
    CStagePartsHotelDoor* part = PlaceFloor(1);
    EXPECT_EQ(part->GetGeometry()->Models()[0].m_collisionFile, &later);
}

TEST_F(GimaHotelDoor, OpenAtLoadTurnsTheCollisionAndTheLeaf) {
    CScenarioState::SetFlag(5, 1, true);
    CStagePartsHotelDoor* part = PlaceFloor(1);
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    EXPECT_EQ(door.m_open, 1);
    const ct::instance_node* node = ct::instance_of_handle(door.m_collisionInstance);
    ASSERT_NE(node, nullptr);
    const float c = vqd::angle16_cos(4096), s = vqd::angle16_sin(4096);
    EXPECT_NEAR(node->to_world[0].x, c, 1e-5f);
    EXPECT_NEAR(std::fabs(node->to_world[0].z), s, 1e-5f);
    door.ClipSetup();
    EXPECT_NEAR(door.m_leafMatrix[0][0], c, 1e-5f);
    EXPECT_NEAR(door.m_leafMatrix[0][2], -s, 1e-5f);
}

TEST_F(GimaHotelDoor, EachEdgeOfTheOpenFlagRebuildsTheCollisionOnce) {
    CStagePartsHotelDoor* part = PlaceFloor(1);
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    uint32_t handle = door.m_collisionInstance;
    struct Step {
        bool open;
        bool rebuilt;
    };
    const Step steps[] = {{false, false}, {true, true}, {true, false}, {true, false}, {false, true}, {false, false}};
    for (const Step& st : steps) {
        CScenarioState::SetFlag(5, 1, st.open);
        door.Update();
        EXPECT_EQ(door.m_collisionInstance != handle, st.rebuilt) << st.open;
        EXPECT_EQ(door.m_open, st.open ? 1 : 0);
        handle = door.m_collisionInstance;
        EXPECT_EQ(LiveInstances(), 1);
    }
}

TEST_F(GimaHotelDoor, TheFrameUpdateOfItsShownPartFollowsTheOpenFlag) {
    CStagePartsHotelDoor* part = PlaceFloor(1);
    part->GetLayout()->activeWord = 1;
    world.UpdateAll();  // the part follows its shown block
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    const uint32_t closed = door.m_collisionInstance;
    CScenarioState::SetFlag(5, 1, true);
    world.UpdateAll();
    EXPECT_EQ(door.m_open, 1);
    EXPECT_NE(door.m_collisionInstance, closed);
    EXPECT_EQ(LiveInstances(), 1);
}

TEST_F(GimaHotelDoor, TheFileStaysOffWhileDoorsHoldInstances) {
    CStagePartsHotelDoor* part = PlaceFloor(2);
    (void)part;
    CFileKelthColi::SetActive(&file, 1);  // the block's activation switching its collision back on
    EXPECT_EQ(file.active, 0);
    world.DestroyAll();
    EXPECT_EQ(file.instanceHolders, 0);
    EXPECT_EQ(LiveInstances(), 0);
    CFileKelthColi::SetActive(&file, 1);
    EXPECT_EQ(file.active, 1);
}

TEST_F(GimaHotelDoor, AFullInstancePoolLeavesTheDoorWithoutAnInstance) {
    for (int i = 0; i < ct::kInstanceNodes; ++i) ct::add_instance(0x00000400, ct::vec4{}, ct::vec4{0, 0, 0, 1});
    CStagePartsHotelDoor* part = PlaceFloor(1);
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    EXPECT_EQ(door.m_hasInstance, 0);
    EXPECT_EQ(file.instanceHolders, 0);
    world.DestroyAll();
    EXPECT_EQ(LiveInstances(), ct::kInstanceNodes);  // nothing of anybody else's was removed
}

TEST_F(GimaHotelDoor, TheLeafFollowsTheHeatActionUntilTheRoomIsOpen) {
    CStagePartsHotelDoor* part = PlaceFloor(1);
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    // The element turned a quarter about Y.
    const float element[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 7, 8, 9, 1};
    std::memcpy(g_hactHotelDoorTransform, element, sizeof element);
    CScenarioState::SetFlag(5, 2, true);
    door.Update();
    door.ClipSetup();
    EXPECT_EQ(door.m_heatMode, 1);
    EXPECT_NEAR(door.m_leafMatrix[0][2], -1.0f, 1e-5f);
    EXPECT_NEAR(door.m_leafMatrix[2][0], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(door.m_leafMatrix[3][0], 0.0f);  // at the door, not at the element
    CScenarioState::SetFlag(5, 1, true);
    door.Update();
    door.ClipSetup();
    EXPECT_EQ(door.m_heatMode, 0);
    EXPECT_NEAR(door.m_leafMatrix[0][0], vqd::angle16_cos(4096), 1e-5f);
}

TEST_F(GimaHotelDoor, DrawsTheLampAndUnlessHiddenTheLeafAndPlate) {
    CStagePartsHotelDoor* part = PlaceFloor(1);
    CStagePartsHotelDoorModel& door = part->GetGeometry()->Models()[0];
    struct Case {
        bool lampLit;
        uint32_t attributes;
        const char* want;
    };
    const Case cases[] = {
        {true, 0, "world:0 blend:0 colorwrite:0 material:3 items:3 world:0 blend:0 colorwrite:0 material:2 items:2 "
                  "blend:0 colorwrite:0 material:0 items:0"},
        {false, 0, "world:0 blend:0 colorwrite:0 material:4 items:4 world:0 blend:0 colorwrite:0 material:2 items:2 "
                   "blend:0 colorwrite:0 material:0 items:0"},
        {true, 1u << 29, "world:0 blend:0 colorwrite:0 material:3 items:3"},  // the mission hides the leaf
    };
    for (const Case& c : cases) {
        CScenarioState::SetFlag(5, 3, c.lampLit);
        MissionAttributeStandIn = c.attributes;
        door.Update();
        door.ClipSetup();
        parts_test::PartsDrawRecorder rec;
        door.DrawOpaque();
        EXPECT_EQ(rec.Text(), c.want);
    }
    door.m_visible = 0;
    parts_test::PartsDrawRecorder rec;
    door.DrawOpaque();
    door.DrawSort();
    door.DrawGlare();
    door.DrawLuminance();
    door.DrawSortLuminance();
    EXPECT_EQ(rec.Text(), "");
}

// Doors over a real stage-data block that holds the door collision file: the block loads it through the file
// manager, its activation switches the file's own set, and its release takes the file away.
class GimaHotelDoorBlock : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        ct::reset_world(0);
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        std::memcpy(savedGroups, CScenarioState::s_groupNames, sizeof savedGroups);
        std::memcpy(savedFlags, CScenarioState::s_flags, sizeof savedFlags);
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::snprintf(CScenarioState::s_groupNames[0].name, sizeof CScenarioState::s_groupNames[0].name,
                      kHotelDoorOpenFlagFormat, 1, 1);
        CScenarioState::s_groupNames[0].group = 5;
        CScenarioState::s_groupNames[0].bit = 1;
        const std::vector<uint8_t> floor = zelk_test::write_kctd(
            zelk_test::kctd_single_leaf({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}, {}));
        pack = zelk_test::write_par({{kHotelDoorCollisionFileName, std::string(floor.begin(), floor.end())}});
        mount = vqd::archive_mount("data/stage/ST_HAZURO/AR12", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);
        auto parsed = std::make_unique<stage::CFileStageProfile>();
        const std::string profile =
            zelk_test::StageProfileWriter().Tag("STCOLI").Entry(kHotelDoorCollisionFileName).Text();
        parsed->Parse(profile.data(), profile.size());
        stage::StageProfileEntry entry;
        entry.name = "ar12_base.txt";
        block = std::make_unique<stage::CStageData>(nullptr, entry, nullptr, 1, 1, std::move(parsed),
                                                    "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt");
        ASSERT_TRUE(zelk_test::eventually([&] {
            files->Update();
            block->Step();
            return block->state >= stage::kDataReady;
        }));
        ASSERT_EQ(block->state, stage::kDataReady);
        block->state = stage::kDataSetUp;
        block->Step();
        ASSERT_EQ(block->state, stage::kDataRunning);
        s_block = block.get();
        g_PlayerAreaCollisionFileWalk = &GimaHotelDoorBlock::Walk;
    }
    void TearDown() override {
        g_PlayerAreaCollisionFileWalk = nullptr;
        s_block = nullptr;
        world.reset();
        block.reset();
        if (mount != 0) vqd::archive_unmount(mount);
        delete files;
        g_pFileManager = nullptr;
        std::memcpy(CScenarioState::s_groupNames, savedGroups, sizeof savedGroups);
        std::memcpy(CScenarioState::s_flags, savedFlags, sizeof savedFlags);
        ct::reset_world(0);
        FileSystemTest::TearDown();
    }
    // The block stands as the second block of the player area.
    static void Walk(KelthColiVisitor visit, void* user) {
        if (s_block == nullptr) return;
        for (uint32_t i = 0; i < s_block->Count(stage::kKindStColi); ++i)
            visit(static_cast<CFileKelthColi*>(s_block->Loader(stage::kKindStColi, i)), 1, user);
    }
    CStagePartsHotelDoorModel* PlaceDoors(uint32_t rooms) {
        world->AddMesh(9, GimaHotelMesh());
        std::vector<zelk_test::PrglayPoint> points;
        for (uint32_t i = 0; i < rooms; ++i) points.push_back(gima_test::PointAt(float(i) * 3.0f, 0, 0));
        CFileStagePgl* layout = gima_test::PlaceOne(*world, "HotelDoor", 9, points, {1});
        layout->activeWord = 1;  // the doors' own block is shown
        auto* part = gima_test::FirstPartOf<CStagePartsHotelDoor>(layout);
        return part != nullptr ? part->GetGeometry()->Models() : nullptr;
    }
    CFileKelthColi* File() const { return static_cast<CFileKelthColi*>(block->Loader(stage::kKindStColi, 0)); }
    static int32_t LiveInstances() {
        int32_t n = 0;
        for (const ct::instance_node* i = ct::first_instance(); i != nullptr; i = i->next) ++n;
        return n;
    }

    CFileManager* files = nullptr;
    std::string pack;
    uint32_t mount = 0;
    std::unique_ptr<stage::CStageData> block;
    std::unique_ptr<parts_test::PartsWorld> world = std::make_unique<parts_test::PartsWorld>();
    static inline stage::CStageData* s_block = nullptr;
    CScenarioState::NamedGroup savedGroups[CScenarioState::kNamedGroups];
    uint32_t savedFlags[CScenarioState::kGroups];
};

TEST_F(GimaHotelDoorBlock, TheBlocksActivationKeepsTheFileOffWhileDoorsHoldInstances) {
    CFileKelthColi* file = File();
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->collisionSet, ct::kInvalidHandle);
    EXPECT_EQ(file->active, 1);  // the shown block switched its collision on
    CStagePartsHotelDoorModel* doors = PlaceDoors(2);
    ASSERT_NE(doors, nullptr);
    EXPECT_EQ(doors[0].m_collisionFile, file);
    EXPECT_EQ(file->active, 0);
    // The block hidden and shown again: its activation leaves the set off beside the doors' moved copies.
    block->displayMask = 255;
    block->Step();
    block->displayMask = 15;
    block->Step();
    EXPECT_EQ(file->active, 0);
    EXPECT_EQ(LiveInstances(), 2);
    // Once the doors are gone the block's next activation switches the set on again.
    world.reset();
    EXPECT_EQ(file->instanceHolders, 0);
    block->displayMask = 255;
    block->Step();
    block->displayMask = 15;
    block->Step();
    EXPECT_EQ(file->active, 1);
}

TEST_F(GimaHotelDoorBlock, DoorsLetGoOfTheFileOfABlockReleasedBeforeThem) {
    CStagePartsHotelDoorModel* doors = PlaceDoors(2);
    ASSERT_NE(doors, nullptr);
    ASSERT_EQ(doors[1].m_collisionFile, File());
    EXPECT_EQ(LiveInstances(), 2);
    s_block = nullptr;
    block.reset();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doors[i].m_collisionFile, nullptr) << i;
        EXPECT_EQ(doors[i].m_hasInstance, 0) << i;
    }
    EXPECT_EQ(LiveInstances(), 0);
    // An edge of the open flag in the frame update, then the doors' own release, touch no file.
    CScenarioState::SetFlag(5, 1, true);
    world->UpdateAll();  // the part follows its shown block
    world->UpdateAll();  // and runs its doors
    EXPECT_EQ(doors[0].m_open, 1);
    EXPECT_EQ(LiveInstances(), 0);
    world.reset();
    EXPECT_EQ(LiveInstances(), 0);
}

}  // namespace
