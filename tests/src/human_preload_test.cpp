#include "src/human_preload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap_category.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_pack.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace human_preload_test {

std::vector<uint8_t> Key(const char* name) {
    std::vector<uint8_t> k(32);
    MakeNameKey(k.data(), name);
    return k;
}

// Names of the global table (index: name).
const std::vector<std::string> kNames = {"c_am_a", "c_am_b", "c_am_c", "c_am_flagged"};

// A stage with mission, scenario and human data in place; packs load from an empty file system (their
// loads fail, the slots still show what the preload asked for).
class StagePreload : public file_test::Loaders {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        Loaders::SetUp();
        names_ = zelk_test::write_name_key_list(kNames, true);
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        std::vector<zelk_test::HumanInfoRecord> records;
        for (uint16_t i = 0; i < 4; ++i) {
            zelk_test::HumanInfoRecord r;
            r.name_index = i;
            r.value2 = 0xFFFF;
            r.value4 = 0xFFFF;
            if (i == 3) r.bytes[20] = 1;  // flag bit 0
            records.push_back(r);
        }
        info_ = zelk_test::write_human_info(records, kNames, true);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        savedCommon = g_HumanCommonFiles;
        // Only whether the common loaders exist is read.
        g_HumanCommonFiles.info = reinterpret_cast<CFileHumanInfoASync*>(&commonStandIn);
        g_HumanCommonFiles.lists = reinterpret_cast<CFileHumanListASync*>(&commonStandIn);
        mission.m_state = 1000;
        CurrentMissionStandIn = &mission;
        MissionAttributeStandIn = 1u << 31;
        g_pScenarioManager = &scenarios;
    }
    void TearDown() override {
        DestroyStageHumanPreload();
        g_pScenarioManager = nullptr;
        g_pCabaikuManager = nullptr;
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        g_HumanCommonFiles = savedCommon;
        ReleaseHumanInfoFile(info_.data());
        ReleaseAllHumanLists();
        g_HumanNameList = {};
        HumanCachesCollect();
        Loaders::TearDown();
    }
    // A human list of the given member name indexes.
    static void MakeList(const char* name, const std::vector<uint16_t>& members) {
        std::vector<zelk_test::HumanListEntry> entries;
        for (uint16_t m : members) entries.push_back({m, float(entries.size() + 1)});
        const std::string bytes = zelk_test::write_human_list(entries, float(members.size()), true);
        void* data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        CreateHumanList(Key(name).data(), data, uint32_t(bytes.size()));
    }
    void SetScenarioPack(const char* name) {
        CScenarioManager::Group g;
        g.number = 0;
        CScenarioManager::Scenario s;
        if (name != nullptr) s.texts[12] = name;
        g.scenarios.push_back(s);
        scenarios.m_groups.clear();
        scenarios.m_groups.push_back(g);
        scenarios.SetCurrentScenario(0);
    }
    static std::string PathOf(const CStageHumanPreload& p, uint32_t slot) {
        const CFileHumanPackASync* pack = p.Pack(slot);
        return pack != nullptr ? std::string(pack->path) : std::string();
    }

    std::string names_, info_;
    HumanCommonFiles savedCommon;
    int commonStandIn = 0;
    CMission mission;
    CScenarioManager scenarios;
};

using S = CStageHumanPreload;

TEST_F(StagePreload, EachStageHoldsItsOwnPacks) {
    MakeList("ST_APART", {0});  // stage 4 has a character list, stage 5 none
    struct Case {
        int32_t stage;
        uint32_t attributes;
        bool clubTime;
        std::vector<std::pair<uint32_t, std::string>> held;  // every slot not listed is empty
        int32_t keptStage;
    };
    const std::string cmn1 = "data/chara_arc/stid_st_hazuro_cmn1.par", cmn2 = "data/chara_arc/stid_st_hazuro_cmn2.par";
    const Case cases[] = {
        {0, 1u << 31, false, {{S::kCommon1, cmn1}, {S::kCommon2, cmn2}, {S::kDistrict, "data/chara_arc/stid_st_hazuro.par"}}, 0},
        {4, 1u << 31, false, {{S::kCommon1, cmn1}, {S::kCommon2, cmn2}, {S::kStage, "data/chara_arc/ST_APART.par"}}, 4},
        {5, 1u << 31, false, {{S::kCommon1, cmn1}, {S::kCommon2, cmn2}}, 5},
        {-1, 1u << 31, false, {{S::kCommon1, cmn1}, {S::kCommon2, cmn2}}, -1},
        // The club stage drops the common packs; its pack needs the club's time panel or bit 27, never bit 30.
        {S::kClubStage, 1u << 31, true, {{S::kClub, "data/chara_arc/cabaiku.par"}}, S::kClubStage},
        {S::kClubStage, 1u << 31, false, {}, S::kClubStage},
        {S::kClubStage, 1u << 27, false, {{S::kClub, "data/chara_arc/cabaiku.par"}}, S::kClubStage},
        {S::kClubStage, (1u << 27) | (1u << 30), false, {}, S::kClubStage},
        // Bit 29 without a running mission: no common packs, no stage packs.
        {0, 1u << 29, false, {}, -1},
        // No mission attribute that asks for packs: everything goes.
        {0, 1u << 5, false, {}, -1},
    };
    CActionCabaikuManager club;
    for (const Case& c : cases) {
        S p;
        MissionAttributeStandIn = c.attributes;
        mission.m_state = 0;
        club.m_displayOn = c.clubTime ? 1 : 0;
        g_pCabaikuManager = &club;
        p.Update(1, c.stage);
        for (uint32_t slot = 0; slot < S::kSlotCount; ++slot) {
            std::string want;
            for (const auto& [s, path] : c.held)
                if (s == slot) want = path;
            EXPECT_EQ(PathOf(p, slot), want) << "stage " << c.stage << " slot " << slot;
            // Packs are read into the temporary heap: their contents are turned into models and textures.
            if (const CFileHumanPackASync* pack = p.Pack(slot)) {
                EXPECT_EQ(pack->heapCategory, uint32_t(vqd::eHEAP_CATEGORY_TEMP)) << "stage " << c.stage << " slot " << slot;
            }
        }
        EXPECT_EQ(p.GetStage(), c.keptStage) << c.stage;
    }
}

TEST_F(StagePreload, AStageChangeSwapsTheStagePackAndDisablingDropsTheStagePacks) {
    MakeList("ST_APART", {0});
    MakeList("ST_MERIDO", {1});
    S p;
    p.Update(1, 4);
    const CFileHumanPackASync* first = p.Pack(S::kStage);
    ASSERT_NE(first, nullptr);
    p.Update(1, 4);
    EXPECT_EQ(p.Pack(S::kStage), first);  // the same stage keeps its pack
    p.Update(1, 5);
    EXPECT_EQ(PathOf(p, S::kStage), "data/chara_arc/ST_MERIDO.par");
    p.Update(0, 5);
    EXPECT_EQ(p.Pack(S::kStage), nullptr);
    EXPECT_EQ(p.GetStage(), -1);
    EXPECT_NE(p.Pack(S::kCommon1), nullptr);  // disabling keeps the common packs
    // Without the common character data everything goes.
    g_HumanCommonFiles.info = nullptr;
    p.Update(1, 5);
    for (uint32_t slot = 0; slot < S::kSlotCount; ++slot) EXPECT_EQ(p.Pack(slot), nullptr) << slot;
}

TEST_F(StagePreload, AScenarioPackIsLoadedOnceWhileTheMissionRuns) {
    MakeList("c_em_story", {0});
    MissionAttributeStandIn = 1u << 29;
    SetScenarioPack("c_em_story");
    mission.m_state = 1000;
    S p("general");
    ASSERT_NE(p.Pack(S::kGeneral), nullptr);
    p.Update(1, 0);
    ASSERT_NE(p.Pack(S::kNamed), nullptr);
    EXPECT_EQ(PathOf(p, S::kNamed), "data/chara_arc/c_em_story.par");
    EXPECT_EQ(p.Pack(S::kGeneral), nullptr);  // a scenario pack stands in for the general and common ones
    EXPECT_EQ(p.Pack(S::kDistrict), nullptr);  // bit 29: no stage packs
    EXPECT_EQ(std::memcmp(p.NamedKey(), Key("c_em_story").data(), 32), 0);
    const CFileHumanPackASync* named = p.Pack(S::kNamed);
    p.Update(1, 0);
    EXPECT_EQ(p.Pack(S::kNamed), named);
    // A name that is no human list loads nothing; no name drops the pack.
    SetScenarioPack("not_a_list");
    p.Update(1, 0);
    EXPECT_EQ(p.Pack(S::kNamed), named);
    SetScenarioPack(nullptr);
    p.Update(1, 0);
    EXPECT_EQ(p.Pack(S::kNamed), nullptr);
}

TEST_F(StagePreload, TheMissionStepUpdatesForTheStacksStageWhenTheMissionStateOrStageChanges) {
    MakeList("ST_APART", {0});
    MakeList("ST_MERIDO", {1});
    StageHumanPreloadMissionStep();  // nothing to update without the process-wide preload
    CreateStageHumanPreload();
    S& p = *g_pStageHumanPreload;
    const int32_t savedStage = CMissionStack::s_stageId;
    CMissionStack::s_stageId = 4;
    StageHumanPreloadMissionStep();
    EXPECT_EQ(PathOf(p, S::kStage), "data/chara_arc/ST_APART.par");
    EXPECT_EQ(p.GetStage(), 4);
    // Nothing changed: no update, even though one now would drop every pack.
    MissionAttributeStandIn = 0;
    StageHumanPreloadMissionStep();
    EXPECT_EQ(PathOf(p, S::kStage), "data/chara_arc/ST_APART.par");
    MissionAttributeStandIn = 1u << 31;
    // A new stage on the mission stack.
    CMissionStack::s_stageId = 5;
    StageHumanPreloadMissionStep();
    EXPECT_EQ(PathOf(p, S::kStage), "data/chara_arc/ST_MERIDO.par");
    // A new mission state.
    MissionAttributeStandIn = 0;
    mission.m_state = 1;
    StageHumanPreloadMissionStep();
    for (uint32_t slot = 0; slot < S::kSlotCount; ++slot) EXPECT_EQ(p.Pack(slot), nullptr) << slot;
    // Another mission (none at all).
    MissionAttributeStandIn = 1u << 31;
    CurrentMissionStandIn = nullptr;
    StageHumanPreloadMissionStep();
    EXPECT_EQ(p.Pack(S::kStage), nullptr);
    CurrentMissionStandIn = &mission;
    StageHumanPreloadMissionStep();
    EXPECT_EQ(PathOf(p, S::kStage), "data/chara_arc/ST_MERIDO.par");
    CMissionStack::s_stageId = savedStage;
}

TEST_F(StagePreload, WalkerModelsCycleThroughTheDistrictListInOrder) {
    const char* listName = StageWalkerListName(0, 0);
    ASSERT_NE(listName, nullptr);
    EXPECT_STREQ(listName, "HAZURO_ADV_M_NORM");
    EXPECT_EQ(StageWalkerListName(24, 0), nullptr);
    EXPECT_EQ(StageWalkerListName(0, 3), nullptr);
    MakeList(listName, {0, 1, 2});
    S p;
    EXPECT_EQ(p.NextWalkerModel(0), nullptr);  // no district pack
    p.Update(1, S::kDistrictStage);
    ASSERT_NE(p.Pack(S::kDistrict), nullptr);
    const char* want[] = {"c_am_b", "c_am_c", "c_am_a", "c_am_b"};
    for (const char* name : want) {
        const human_draw::CHumanInfo* info = p.NextWalkerModel(0);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(std::memcmp(info->nameKey, Key(name).data(), 32), 0) << name;
        EXPECT_EQ(std::memcmp(p.LastWalkerMember(), Key(name).data(), 32), 0) << name;
    }
    EXPECT_EQ(p.NextWalkerModel(1), nullptr);  // kind 1 names no list
    EXPECT_EQ(p.NextWalkerModel(-1), nullptr);
    EXPECT_EQ(p.NextWalkerModel(24), nullptr);
}

TEST_F(StagePreload, TheAudienceModelFollowsTheDistrictPack) {
    EXPECT_STREQ(GetDefaultAudienceModelName(), "c_em_default");
    CreateStageHumanPreload();
    ASSERT_NE(g_pStageHumanPreload, nullptr);
    EXPECT_STREQ(GetDefaultAudienceModelName(), "c_em_default");
    g_pStageHumanPreload->Update(1, S::kDistrictStage);
    EXPECT_STREQ(GetDefaultAudienceModelName(), "HAZURO_AUDIENCE");
    DestroyStageHumanPreload();
    EXPECT_EQ(g_pStageHumanPreload, nullptr);
    EXPECT_STREQ(GetDefaultAudienceModelName(), "c_em_default");
}

TEST_F(StagePreload, UnknownAndFlaggedModelsAreFlagged) {
    EXPECT_EQ(IsHumanModelFlagged("c_am_a"), 0);
    EXPECT_EQ(IsHumanModelFlagged("c_am_flagged"), 1);
    EXPECT_EQ(IsHumanModelFlagged("nobody"), 1);
    EXPECT_EQ(IsHumanModelFlagged(nullptr), 1);
}

}  // namespace human_preload_test
}  // namespace
