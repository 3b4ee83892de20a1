// Shared set-up of the range-check, rain and tree tests: an action manager with the stage action (id 7) and
// its range-check manager, a point entity the tests move, a recorder of enter and leave operations, range
// files made with the range file writer, and named range flags in a flag group.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_range_check.h"
#include "src/stage/stage_range_check_file.h"
#include "tests/support/range_file_writer.h"

namespace ranges_test {

// An entity standing where the test puts it.
class PointEntity : public Entity {
public:
    EntityVec4* GetRootPoint(EntityVec4* out) override {
        out->x = p[0];
        out->y = p[1];
        out->z = p[2];
        out->w = 1.0f;
        return out;
    }
    void Put(float x, float y, float z) {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
    float p[3] = {};
};

// Every enter and leave operation call, in order: "E<slot>:<value>/<kind>" or "L<slot>:<value>/<kind>/<replaced>".
inline std::vector<std::string>& RangeCalls() {
    static std::vector<std::string> calls;
    return calls;
}
template <int Slot>
void RecordEnter(const stage::SStageRangeItem* item, int32_t kind) {
    char text[64];
    std::snprintf(text, sizeof text, "E%d:%d/%d", Slot, item->value, kind);
    RangeCalls().push_back(text);
}
template <int Slot>
void RecordLeave(const stage::SStageRangeItem* item, int32_t kind, int32_t replaced) {
    char text[64];
    std::snprintf(text, sizeof text, "L%d:%d/%d/%d", Slot, item->value, kind, replaced);
    RangeCalls().push_back(text);
}
template <int... Slots>
void InstallRecordersFor(stage::CStageRangeCheckMan& m, std::integer_sequence<int, Slots...>) {
    ((m.enter[Slots] = &RecordEnter<Slots>, m.leave[Slots] = &RecordLeave<Slots>), ...);
}
// Recorders on every slot (a slot's operations are whatever the table holds; tests replace them all).
inline void InstallRecorders(stage::CStageRangeCheckMan& m) {
    InstallRecordersFor(m, std::make_integer_sequence<int, int(stage::kRangeSlotCount)>{});
}

class RangesFixture : public ::testing::Test {
protected:
    static constexpr int32_t kFlagGroup = 3;

    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        for (auto& n : CScenarioState::s_bitNames) n = {};
        MissionAttributeStandIn = 0;  // group mask 1
        stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        ASSERT_NE(stage, nullptr);
        stage->m_stageId = 0;
        stage->ClearFlagGroups();
        ranges = stage->rangeChecks;
        ASSERT_NE(ranges, nullptr);
        RangeCalls().clear();
    }
    void TearDown() override {
        if (ranges != nullptr) ranges->UnloadRanges();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        for (auto& n : CScenarioState::s_bitNames) n = {};
        CScenarioState::SetFlag(kFlagGroup, 0, false);
        for (int b = 0; b < 32; ++b) CScenarioState::SetFlag(kFlagGroup, b, false);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        RangeCalls().clear();
    }

    // A loaded range-file loader of one range.
    std::unique_ptr<stage::CFileStageRange> File(const zelk_test::RangeFileSpec& spec) {
        auto f = std::make_unique<stage::CFileStageRange>(nullptr, 2, 0, 0);
        const std::string bytes = zelk_test::RangeFile(spec);
        EXPECT_TRUE(f->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return f;
    }
    // Loads one area's ranges from specs; returns the first range's id.
    int32_t Load(const std::vector<zelk_test::RangeFileSpec>& specs) {
        files.clear();
        std::vector<stage::CFileStageRange*> raw;
        for (const auto& s : specs) {
            files.push_back(File(s));
            raw.push_back(files.back().get());
        }
        return ranges->LoadRanges(raw.data(), uint32_t(raw.size()));
    }
    // A box range at (x, 0, z) with half extent h.
    static zelk_test::RangeFileSpec Box(uint16_t id, float x, float z, float h, int16_t precedence,
                                        std::vector<std::pair<uint16_t, int16_t>> items) {
        zelk_test::RangeFileSpec s;
        s.id = id;
        s.centre = {x, 0, z, 1};
        s.extents = {h, h, h, 0};
        s.precedence = precedence;
        s.items = std::move(items);
        s.groupBits = 1;
        return s;
    }
    // Names a range flag "<stage>(RNG)_RNG<id>[_SND]" as bit `bit` of the stage's range flag group.
    void NameRangeFlag(int32_t rangeId, int32_t bit, bool sound) {
        stage->rangeFlagGroup[0] = kFlagGroup;
        char stid[64];
        ASSERT_TRUE(stage::StageScenarioName(0, stid, sizeof stid));
        for (auto& n : CScenarioState::s_bitNames) {
            if (n.name[0] != '\0') continue;
            n.group = kFlagGroup;
            n.bit = bit;
            char full[128];
            std::snprintf(full, sizeof full, sound ? "%s(RNG)_RNG%03d_SND" : "%s(RNG)_RNG%03d", stid, rangeId);
            std::strncpy(n.name, full, sizeof n.name - 1);
            return;
        }
    }

    CActionManager* manager = nullptr;
    CActionStage* stage = nullptr;
    stage::CStageRangeCheckMan* ranges = nullptr;
    std::vector<std::unique_ptr<stage::CFileStageRange>> files;
};

}  // namespace ranges_test
