// A visit to the roulette table through the minigame mission the game starts for it, switched to by the
// mission manager from the adventure mission and stepped as the frame steps it: the mission first, then the
// table's action, then the screen fade.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "src/action/screen_fade.h"
#include "src/file/file_archive.h"
#include "src/minigame/11Roulette/mini11_roulette.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/mission/mission_minigame.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/system_data.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/src/mission/mission_fixture.h"

namespace {

constexpr int32_t kRouletteMissionType = 213;
constexpr int32_t kAdventureMissionType = 300;

class RouletteVisit : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        CMissionStack::SetStageId(-1);
        CreateSettingsSnapshot();
        CreateAction(kCCCCActionId, nullptr);
        if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
        ScreenFadeReset();
    }
    void TearDown() override {
        DestroySettingsSnapshot();
        CMissionStack::SetStageId(0);
        MissionGame::TearDown();
    }
    static CActionMini11Roulette* Table() { return dynamic_cast<CActionMini11Roulette*>(GetActionById(kRouletteActionId)); }
    // One frame of the game.
    void Frame() {
        Manager().Step();
        if (CActionMini11Roulette* table = Table()) {
            table->Update();
            table->PostUpdate();
        }
        ScreenFadeUpdate();
    }
};

// The table's files fail: the mission's loading screen stays until the table has faded out and stopped its
// streams, the screen is never uncovered, and the mission then ends, asking for the adventure mission it came from again.
struct FailedLoad {
    const char* what;
    int32_t packResult;
    std::optional<std::vector<uint8_t>> locus;
};
void PrintTo(const FailedLoad& load, std::ostream* out) { *out << load.what; }

class RouletteFailedVisit : public RouletteVisit, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(RouletteFailedVisit, NeverUncoversTheScreenAndEndsTheMissionAfterTheLeave) {
    const FailedLoad& c = GetParam();
    std::vector<uint8_t> locus = c.locus.value_or(std::vector<uint8_t>{});
    Manager().m_mainMission->m_desc.type = kAdventureMissionType;
    ASSERT_TRUE(Manager().RequestMission(kRouletteMissionType));
    int filesAt = -1, endAt = -1;
    bool uncovered = false;
    for (int frame = 0; frame < 600 && endAt < 0; ++frame) {
        Frame();
        CActionMini11Roulette* table = Table();
        if (table != nullptr && filesAt < 0) {
            mng_roulette::CRouletteScene* scene = table->GetScene();
            scene->archive->result = c.packResult;
            if (c.locus) {
                scene->locus->buffer = locus.data();
                scene->locus->externalBuffer = true;
                CFileBase::OnLoadComplete(scene->locus, uint32_t(locus.size()), 1, 0);
            } else {
                CFileBase::OnLoadComplete(scene->locus, 0, 0, 0);
            }
            filesAt = frame;
        }
        if (filesAt >= 0 && g_ScreenFade.alpha < 1.0f) uncovered = true;
        if (Manager().m_requestedType == kAdventureMissionType) endAt = frame;
    }
    ASSERT_GE(filesAt, 0) << "the mission opened the table";
    EXPECT_FALSE(uncovered) << "the mission never fades the table in";
    ASSERT_GE(endAt, 0) << "the mission ends";
    EXPECT_GT(endAt - filesAt, mng_roulette::kRouletteLeaveFrames) << "after the leave's fade";
    EXPECT_EQ(Manager().m_currentType, kRouletteMissionType) << "it is the table's own mission that ends";
    EXPECT_EQ(Manager().m_switchState, 1) << "the switch back is under way";
}

INSTANTIATE_TEST_SUITE_P(Loads, RouletteFailedVisit,
                         ::testing::Values(FailedLoad{"pack failed", 0, roulette_test::LocusImage(3000)},
                                           FailedLoad{"no ball path", 1, std::nullopt},
                                           FailedLoad{"2999 records", 1, roulette_test::LocusImage(2999)}));

}  // namespace
