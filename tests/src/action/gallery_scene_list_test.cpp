/*
 * Checks how the movie gallery groups open movie scenarios into scenes and rows, queues them for
 * replay, and tracks which were watched. Tests add groups to the fixture's scenario manager, and
 * the list reads them through global pointers, so those must be set before a chapter is added.
 * Queued scenes go to the global replay list, which the replay calls then step through. A scenario
 * id holds the group's number in its upper 16 bits and the position within the group in the lower
 * ones: group 0x301, position 1 is 0x3010001.
 */
#include "src/action/gallery_scene_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/mission/mission_stack.h"
#include "src/msg/scenario_state.h"
#include "tests/support/scenario_data_install.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using Scenario = CScenarioManager::Scenario;

// A movie scenario: open, with a parameter 54 (-2: none).
Scenario Movie(int32_t p54, bool open = true) {
    Scenario s;
    s.kind = kMovieScenarioKind;
    s.open = open;
    // Leaving the entry unset is different from storing -1, which is a value the scene grouping
    // treats specially.
    if (p54 != -2) s.ints[54] = p54;
    // Kept at 0 because a value of 1 makes a scene viewable even when it is closed.
    s.ints[47] = 0;
    return s;
}
// Open, but not a movie: it takes up a position in its group without becoming a scene, so movie
// numbers and group positions drift apart.
Scenario Other() {
    Scenario s;
    s.kind = 1;
    s.open = true;
    return s;
}

// Owns the scenario manager and system data that the global pointers refer to during a test, and
// empties the replay list and mission globals afterwards, since those outlive it.
class GallerySceneListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pScenarioManager = &scenarios;
        g_pSystemData = &system;
        // A non-null marker with no object behind it, so nothing may follow this pointer.
        scenarios.ready_files[0] = reinterpret_cast<CFileBase*>(0x1000);  // the scenario data has loaded
        CScenarioState::SetNamedFlag(kGalleryStoryOpenSlot, 0);
    }
    void TearDown() override {
        g_pScenarioManager = nullptr;
        g_pSystemData = nullptr;
        ClearEventReplayList();
        g_MissionGlobals = MissionGlobalsStandIn{};
    }
    // A group of kind 4 whose first scenario starts the chapter's flag group.
    void AddGroup(uint32_t number, const char* flagGroup, std::vector<Scenario> scenarioList) {
        // The number becomes the upper half of the scenario ids, and the flag group on the first
        // scenario is the name AddChapter looks the group up by. An empty list is left without a
        // name, as it has no first element to carry one.
        CScenarioManager::Group g;
        g.number = number;
        g.kind = kGalleryGroupKind;
        g.scenarios = std::move(scenarioList);
        if (!g.scenarios.empty()) g.scenarios[0].flagName = flagGroup;
        scenarios.m_groups.push_back(std::move(g));
    }
    // Flattens the queue into pairs of unlock bit and scenario id, in queue order.
    std::vector<std::pair<int32_t, uint32_t>> Queued() const {
        std::vector<std::pair<int32_t, uint32_t>> out;
        for (uint32_t i = 0; i < g_eventReplayList.count; ++i)
            out.emplace_back(g_eventReplayList.entries[i].unlockBit, g_eventReplayList.entries[i].scenarioId);
        return out;
    }

    CScenarioManager scenarios;
    CSystemData system;
};

TEST_F(GallerySceneListTest, ScenariosSharingParameter54FormOneScene) {
    // The movies are numbered 0 to 4 past the leading non-movie. The two with 7 share a scene, 9
    // has its own, and each -1 stands alone, which gives four scenes starting at movies 0, 2, 3
    // and 4. GetPosition returns that movie number, whereas the id uses the position in the group,
    // one higher here.
    AddGroup(0x301, MovieChapterTable[0].flagGroup, {Other(), Movie(7), Movie(7), Movie(9), Movie(-1), Movie(-1)});
    auto list = std::make_unique<GallerySceneList>();
    list->AddChapter(0, MovieChapterTable[0].flagGroup);
    ASSERT_EQ(list->GetRowCount(), 1u);
    ASSERT_EQ(list->GetSceneCount(0), 4u);
    EXPECT_EQ(list->GetPosition(0, 0), 0);
    EXPECT_EQ(list->GetScenarioId(0, 0), 0x3010001u);
    EXPECT_EQ(list->GetPosition(0, 1), 2);
    EXPECT_EQ(list->GetPosition(0, 2), 3);
    EXPECT_EQ(list->GetPosition(0, 3), 4);
    EXPECT_EQ(list->GetPosition(0, 4), -1);  // outside the row

    list->QueueScenesFrom(0, 0, false);  // the scene of 7, 7: both scenarios
    EXPECT_EQ(Queued(), (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x3010001u}, {1, 0x3010002u}}));
    ClearReplayQueue();
    list->QueueScenesFrom(0, 2, false);  // a -1 scenario queues only itself
    EXPECT_EQ(Queued(), (std::vector<std::pair<int32_t, uint32_t>>{{3, 0x3010004u}}));
}

TEST_F(GallerySceneListTest, AChapterWithoutViewableScenesAddsNoRowAndPlayAllStopsAtTheFirstUnviewable) {
    // Neither movie is open, so chapter 0 gets no row and chapter 1 takes row 0; chapter 2 names a
    // group that does not exist and is passed over.
    AddGroup(0x301, MovieChapterTable[0].flagGroup, {Movie(1, false), Movie(2, false)});
    AddGroup(0x302, MovieChapterTable[1].flagGroup, {Movie(1), Movie(2), Movie(3, false), Movie(4)});
    auto list = std::make_unique<GallerySceneList>();
    list->AddChapter(0, MovieChapterTable[0].flagGroup);
    list->AddChapter(1, MovieChapterTable[1].flagGroup);
    list->AddChapter(2, "no such group");
    ASSERT_EQ(list->GetRowCount(), 1u);
    EXPECT_EQ(list->GetChapter(0), 1);  // the row moved up; its chapter stays
    // With the last argument true, queueing starts at the row's first scene even though scene 1 is
    // given. It stops at the closed third movie, so the open fourth one is not reached.
    list->QueueScenesFrom(0, 1, true);
    EXPECT_EQ(Queued(), (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x3020000u}, {1, 0x3020001u}}));
}

TEST_F(GallerySceneListTest, ViewableRules) {
    // Closed, so that parameter 47 is the one thing that can make it viewable.
    Scenario forced = Movie(1, false);
    forced.ints[47] = 1;
    AddGroup(0x201, "g", {forced, Movie(1, false)});
    AddGroup(0x301, "h", {Movie(1, false)});
    EXPECT_EQ(IsSceneViewable(0x2010000), 1);  // parameter 47 = 1
    EXPECT_EQ(IsSceneViewable(0x2010001), 0);
    EXPECT_EQ(IsSceneViewable(0x3010000), 0);
    // The story flag opens the closed movie of group 0x301 but not the one of group 0x201, so its
    // effect depends on the group.
    CScenarioState::SetNamedFlag(kGalleryStoryOpenSlot, 1);
    EXPECT_EQ(IsSceneViewable(0x3010000), 1);
    EXPECT_EQ(IsSceneViewable(0x2010001), 0);
    CScenarioState::SetNamedFlag(kGalleryStoryOpenSlot, 0);
}

TEST_F(GallerySceneListTest, RowsAndScenesBeyondThirtyTwoAreLeftOut) {
    std::vector<Scenario> many;
    // Each movie has its own parameter 54, so none of them merge and 40 scenes compete for 32
    // places.
    for (int32_t i = 0; i < 40; ++i) many.push_back(Movie(i));
    AddGroup(0x301, "many", many);
    auto list = std::make_unique<GallerySceneList>();
    // The same group is added under 40 chapter numbers; the calls after the 32nd leave the list as
    // it is.
    for (int32_t i = 0; i < 40; ++i) list->AddChapter(i, "many");
    EXPECT_EQ(list->GetRowCount(), 32u);
    EXPECT_EQ(list->GetSceneCount(0), 32u);
    EXPECT_EQ(list->GetPosition(0, 31), 31);
}

TEST_F(GallerySceneListTest, NothingIsListedBeforeTheScenarioDataHasLoaded) {
    AddGroup(0x301, MovieChapterTable[0].flagGroup, {Movie(1)});
    // Takes back the marker set by the fixture: the group exists, but it must not be read yet.
    scenarios.ready_files[0] = nullptr;
    auto list = std::make_unique<GallerySceneList>();
    list->AddChapter(0, MovieChapterTable[0].flagGroup);
    EXPECT_EQ(list->GetRowCount(), 0u);
    // A list without rows counts as having nothing new, hence 1.
    EXPECT_EQ(MovieWindowHasNoNewScenes(list.get()), 1);
}

TEST_F(GallerySceneListTest, ViewedRecordsSurviveASaveAndLoadRoundTrip) {
    AddGroup(0x301, "a", {Movie(1), Other(), Movie(2, false), Movie(3)});
    CScenarioManager::Group otherKind;
    // A group of another kind placed between the two gallery groups. It takes no word of its own,
    // so group 0x302 still uses m_viewed[1].
    otherKind.number = 0x305;
    otherKind.kind = 1;
    otherKind.scenarios = {Movie(1)};
    scenarios.m_groups.push_back(otherKind);
    AddGroup(0x302, "b", {Movie(1, false), Movie(2)});
    RecordViewedScenes();
    EXPECT_EQ(system.m_viewed[0], 0xC0000000u);  // the two open movies of the first group
    EXPECT_EQ(system.m_viewed[1], 0x80000000u);

    std::vector<uint8_t> image(CSystemData::kImageSize);
    system.WriteImage(image.data());
    // A separate object, so what it holds must have come from the image. The read that is one byte
    // short has to be refused, and the data loaded before it is still used below.
    CSystemData loaded;
    ASSERT_TRUE(loaded.ReadImage(image.data(), image.size()));
    EXPECT_FALSE(loaded.ReadImage(image.data(), image.size() - 1));
    g_pSystemData = &loaded;
    ApplyViewedBitsToScenario();
    // Bits number the group's movie scenarios: bits 0 and 1 of group 0 are its movies 0 and 1.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0x4000000u, 0x3010000u}, {0x3010001u, 0x3010002u}, {0x4010000u, 0x3020000u}};
    EXPECT_EQ(scenarios.m_completions, want);
    EXPECT_EQ(scenarios.m_bulkFlag, 0);
}

// With the story tables loaded, a watched scene rebuilds the story state it plays in: the movies before it
// in its group are replayed and it is entered.
TEST_F(GallerySceneListTest, AWatchedSceneRebuildsItsStoryStateFromTheStoryTables) {
    // Six groups of four flags; the tests at the end address them by group and bit index, so (4,
    // 2) is G4_2.
    zelk_test::ScenarioStateDesc flags;
    for (int g = 0; g < 6; ++g) {
        zelk_test::ScenarioStateDesc::Group group;
        group.name = "GROUP" + std::to_string(g);
        for (int b = 0; b < 4; ++b) group.flags.push_back("G" + std::to_string(g) + "_" + std::to_string(b));
        flags.groups.push_back(group);
    }
    std::vector<uint8_t> stateImage = zelk_test::write_scenario_state(flags);
    CSaveData save;
    save.ResetGameData();
    // A guard object, so that a failed ASSERT, which returns early, still cleans up. The member
    // initializer saves the old pointer before the constructor body replaces it.
    struct Story {
        CSaveData* saved = g_pSaveData;
        explicit Story(CSaveData* data) { g_pSaveData = data; }
        ~Story() {
            CScenarioState::Destroy();
            CMissionStack::SetScenarioId(kNoScenario);
            g_pSaveData = saved;
        }
    } story(&save);
    ASSERT_NE(CScenarioState::CreateFromImage(stateImage.data(), uint32_t(stateImage.size())), nullptr);
    zelk_test::ScenarioFileSpec spec;
    zelk_test::ScenarioGroupSpec movies;
    movies.number = 0x0400;
    movies.kind = kGalleryGroupKind;
    for (int32_t k = 0; k < 3; ++k) {
        zelk_test::ScenarioEntrySpec e;
        e.kind = kMovieScenarioKind;
        // Item 16 sets flag (4, k) when the movie is entered, and item 56 sets flag (5, k) when it
        // is completed. The third movie is entered but not completed, so (4, 2) ends up set and
        // (5, 2) does not.
        e.params = zelk_test::scenario_list({zelk_test::scenario_item(16, {4, k, 1}), zelk_test::scenario_item(56, {5, k, 1})});
        movies.entries.push_back(e);
    }
    spec.groups = {movies};
    zelk_test::InstalledScenarioData tables(scenarios, spec);
    ASSERT_TRUE(tables.Converted());
    // Bits run from the top of the word, so movie 2 is bit 29, or 0x20000000.
    system.m_viewed[0] = 1u << (31 - 2);  // the third movie was watched
    ApplyViewedBitsToScenario();
    auto flag = [](int32_t g, int32_t b) { return CScenarioState::TestFlag(g, b, 1); };
    EXPECT_EQ(flag(5, 0), 1);  // replayed
    EXPECT_EQ(flag(5, 1), 1);
    EXPECT_EQ(flag(4, 2), 1);  // entered
    EXPECT_EQ(flag(5, 2), 0);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x04000002u);
}

TEST_F(GallerySceneListTest, NewScenesAreThoseWhoseWatchedBitIsClear) {
    AddGroup(0x301, "a", {Movie(1), Movie(2)});
    auto list = std::make_unique<GallerySceneList>();
    list->AddChapter(0, "a");
    EXPECT_EQ(MovieWindowHasNoNewScenes(list.get()), 0);
    list->QueueScenesFrom(0, 0, true);
    StartReplay();
    EXPECT_EQ(GetMissionSpecialFlag(), 1u);
    EXPECT_EQ(MovieWindowHasNoNewScenes(list.get()), 0);  // nothing is watched before it plays
    // The replay starts on its first entry, so the entry is unlocked before the index moves;
    // testing the advance first would skip scene 0. With two entries the body runs twice.
    do UnlockReplayEntry();  // each event sets its scene's watched bit as it plays
    while (AdvanceReplayIndex());
    // The result is 0 once the bit is set, so 0 means watched and no longer new.
    EXPECT_EQ(CSystemData::TestUnlockBit(&system, 0, 0), 0);
    EXPECT_EQ(MovieWindowHasNoNewScenes(list.get()), 1);
    list->Clear();
    EXPECT_EQ(MovieWindowHasNoNewScenes(list.get()), 1);
    EXPECT_EQ(CSystemData::TestUnlockBit(&system, 40, 0), 0);  // outside the words: never new
}

TEST_F(GallerySceneListTest, TheGalleryOpensOnce) {
    CActionManager manager;
    g_pActionManager = &manager;
    OpenMovieWindow();
    CActionBase* window = GetActionById(kMovieWindowActionId);
    ASSERT_NE(window, nullptr);
    // The second call has to find the window by its id and leave it alone; a replacement would
    // show as a different pointer.
    OpenMovieWindow();
    EXPECT_EQ(GetActionById(kMovieWindowActionId), window);
    // Frees the window while the global pointer still refers to this local manager.
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
