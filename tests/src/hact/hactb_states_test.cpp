// One heat action through the manager's load, set-up, play, close and finish states, with a table of the
// test's own and no event file in the archive (the empty heat action plays out at once).
#include <gtest/gtest.h>

#include <string>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/track_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/human.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace hactb_states_test {

struct StatesRig {
    std::string table;
    CActionHActManager* manager = nullptr;
    explicit StatesRig(int32_t kind, uint32_t flags = 0, const char* chained = nullptr) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "first";
        e.archiveNo = 5;
        e.kind = kind;
        e.flags = flags;
        spec.entries.push_back(e);
        if (chained != nullptr) {
            zelk_test::HActCsvEntry c;
            c.name = chained;
            c.archiveNo = 6;
            c.kind = kind;
            spec.entries.push_back(c);
        }
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(112, 0, 0, kActionNoParent);
        EXPECT_TRUE(zelk_test::InstallHActTable(manager, table));
    }
    ~StatesRig() { delete manager; }
    HActArchiveSlot* Slot(int32_t archiveNo) { return manager->GetResources()->FindSlot(archiveNo); }
    void MarkLoaded(int32_t archiveNo) {
        HActArchiveSlot* s = Slot(archiveNo);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->loader, nullptr);
        s->loader->loaded = true;
        s->loader->result = 1;
    }
    // Runs the update handler of `state` until it asks for another state (at most n frames).
    void RunUntilNext(int32_t state, int n = 8) {
        for (int i = 0; i < n && manager->m_nextState == state; ++i) {
            switch (state) {
                case eHActLoad: manager->UpdateLoadState(); break;
                case eHActSetup: manager->UpdateSetupState(); break;
                case eHActPlay: manager->UpdatePlayState(); break;
                case eHActClose: manager->UpdateCloseState(); break;
                case eHActFinish: manager->UpdateFinishState(); break;
                default: return;
            }
        }
    }
};

TEST(HActManagerStates, EmptyHeatActionPlaysThroughAndReleasesItsArchive) {
    StatesRig rig(2);
    CActionHActManager& m = *rig.manager;
    m.m_entryIndex = 0;
    m.m_nextState = eHActLoad;
    m.EnterLoadState();
    ASSERT_NE(m.m_playData, nullptr);
    ASSERT_NE(rig.Slot(5), nullptr);
    EXPECT_EQ(rig.Slot(5)->pinned, 1u);
    EXPECT_FLOAT_EQ(m.m_clockCurrent, 0.0f);

    rig.MarkLoaded(5);
    rig.RunUntilNext(eHActLoad);
    ASSERT_EQ(m.m_nextState, eHActSetup);

    m.EnterSetupState();
    m.UpdateSetupState();
    EXPECT_EQ(m.m_nextState, eHActSetup);  // the sound system gets one frame
    rig.RunUntilNext(eHActSetup);
    ASSERT_EQ(m.m_nextState, eHActPlay);

    m.EnterPlayState();
    // The heat-action camera's step asks the play data for the next frame.
    m.m_active = 1;
    m.RunCameraStep();
    EXPECT_FLOAT_EQ(m.m_clockNext, 0.5f);
    rig.RunUntilNext(eHActPlay);
    ASSERT_EQ(m.m_nextState, eHActClose);  // no camera: past the end at once
    EXPECT_NE(m.m_flags & kHActFlagPaused, 0u);

    m.EnterCloseState();
    EXPECT_TRUE(m.IsPlayedBit(0));
    rig.RunUntilNext(eHActClose);
    ASSERT_EQ(m.m_nextState, eHActFinish);

    m.EnterFinishState();
    EXPECT_EQ(m.m_playData, nullptr);
    EXPECT_EQ(rig.Slot(5), nullptr);  // a kind-2 archive leaves the cache
    rig.RunUntilNext(eHActFinish);
    EXPECT_EQ(m.m_nextState, eHActIdle);
    EXPECT_EQ(m.m_flags & kHActFlagPaused, 0u);
}

// A heat action started after another begins its clock at 0 in the load and again in the play: the next
// frame the one before left at its end does not carry over, or the new one would be past its end at once.
TEST(HActManagerStates, TheLoadAndThePlayStartTheWholeClockAgain) {
    for (const int32_t state : {int32_t(eHActLoad), int32_t(eHActPlay)}) {
        StatesRig rig(2);
        CActionHActManager& m = *rig.manager;
        m.m_entryIndex = 0;
        m.m_clockPrevious = 38.5f;
        m.m_clockCurrent = 39.0f;
        m.m_clockNext = 39.5f;  // where the heat action before ended
        m.m_nextState = state;
        if (state == eHActLoad) m.EnterLoadState();
        else m.EnterPlayState();
        EXPECT_EQ(m.m_clockCurrent, 0.0f) << state;
        EXPECT_EQ(m.m_clockNext, 0.0f) << state;
        EXPECT_EQ(m.m_clockPrevious, -1.1920929e-7f) << state;
    }
}

TEST(HActManagerStates, TheFinishMakesTheGroundDustSampleAfresh) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    Human human;
    auto* dust = new EffectGroundPtcGen(&human);
    ASSERT_TRUE(RegisterGroundPtcGen(dust));
    {
        StatesRig rig(2);
        CActionHActManager& m = *rig.manager;
        m.m_entryIndex = 0;
        m.EnterLoadState();
        dust->started = 1;
        m.EnterFinishState();
        EXPECT_EQ(dust->started, 0);
    }
    delete dust;
    actions.DestroyAll();
    g_pActionManager = saved;
}

// A manager that goes in the middle of a heat action leaves the ground dust to sample afresh as well.
TEST(HActManagerStates, DestroyingTheManagerMakesTheGroundDustSampleAfresh) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    Human human;
    auto* dust = new EffectGroundPtcGen(&human);
    ASSERT_TRUE(RegisterGroundPtcGen(dust));
    {
        StatesRig rig(2);
        CActionHActManager& m = *rig.manager;
        m.m_entryIndex = 0;
        m.EnterLoadState();
        dust->started = 1;
    }
    EXPECT_EQ(dust->started, 0);
    delete dust;
    actions.DestroyAll();
    g_pActionManager = saved;
}

// The play data lives only as long as its heat action: the load makes it on the temporary heap and gives
// the caller its heap category back.
TEST(HActManagerStates, TheLoadMakesThePlayDataOnTheTemporaryHeap) {
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);
    {
        StatesRig rig(2);
        CActionHActManager& m = *rig.manager;
        m.m_entryIndex = 0;
        // Only around the load does this thread count as the game's main thread, whose `new` takes the game
        // heap.
        vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
        m.EnterLoadState();
        vqd::g_library_context->main_thread_id = 0;
        ASSERT_NE(m.m_playData, nullptr);
        const vqd::block_heap& temp = vqd::g_game_heap.sub_heaps[vqd::eHEAP_CATEGORY_TEMP][0];
        const char* at = reinterpret_cast<const char*>(m.m_playData);
        EXPECT_TRUE(at >= reinterpret_cast<const char*>(temp.first_block) && at < temp.end);
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_CHARA);
        m.EnterFinishState();
        m.DestroyPlayData();
    }
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    vqd::heap_shutdown();
}

TEST(HActManagerStates, CachedKindsKeepTheirArchive) {
    StatesRig rig(3);
    CActionHActManager& m = *rig.manager;
    m.m_entryIndex = 0;
    m.EnterLoadState();
    m.EnterFinishState();
    ASSERT_NE(rig.Slot(5), nullptr);
    EXPECT_EQ(rig.Slot(5)->pinned, 0u);
}

TEST(HActManagerStates, ChainedHeatActionLoadsWithoutGoingIdle) {
    StatesRig rig(4, 0, "second");  // chains are found by name, as requests by name are (kinds 4 and up)
    CActionHActManager& m = *rig.manager;
    m.m_entryIndex = 0;
    m.EnterLoadState();
    m.SetChainName("second");
    m.EnterFinishState();
    m.m_nextState = eHActFinish;
    m.UpdateFinishState();
    EXPECT_EQ(m.m_nextState, eHActLoad);
    EXPECT_EQ(m.m_entryIndex, 1);
}

TEST(HActManagerStates, UnknownChainNameGoesIdle) {
    StatesRig rig(2);
    CActionHActManager& m = *rig.manager;
    m.m_entryIndex = 0;
    m.EnterLoadState();
    m.SetChainName("nowhere");
    m.EnterFinishState();
    m.m_nextState = eHActFinish;
    m.UpdateFinishState();
    EXPECT_EQ(m.m_nextState, eHActIdle);
    EXPECT_EQ(m.m_flags & kHActFlagChain, 0u);
}

TEST(HActPlayStart, AHeatActionStartsWithoutTheRibbonsOfTheFightBeforeIt) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    auto* tracks = dynamic_cast<CActTrackManager*>(CreateAction(kTrackManagerActionId, nullptr));
    ASSERT_NE(tracks, nullptr);
    const float points[2][4] = {{0, 0, 0, 1}, {0, 1, 0, 1}};
    const int32_t ribbon = tracks->CreateTrack(2, points, TrackParam{}, 0, 0);
    ASSERT_GE(ribbon, 0);
    {
        StatesRig rig(1);
        rig.manager->EnterPlayState();
    }
    EXPECT_TRUE(tracks->IsTrackFree(ribbon));
    actions.DestroyAll();
    g_pActionManager = saved;
}

}  // namespace hactb_states_test
}  // namespace
