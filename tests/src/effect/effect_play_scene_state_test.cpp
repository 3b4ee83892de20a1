// The scene-state elements: a stage flag set for the window and put back (also when the timeline jumps
// out, the element stops or the flag already had its value), a movie texture started on the first frame
// past its start and retried while not ready, the massage game's entries, the boat chase's boats, and the
// placeholder that never plays.
#include "src/effect/effect_play_scene_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/action/action_movietex_manager.h"
#include "src/minigame/03Massage/action_mssg_game.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/cse/csb_format.h"
#include "src/cse/layout.h"
#include "src/hact/hact_effect_list.h"
#include "src/wanderer/random15.h"
#include "tests/support/cse_projects.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_sound_block_writer.h"

namespace {
namespace effect_play_scene_state_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_element;
using zelk_test::write_effect_elements;

// The fixture points this named slot at flag pair (3, 7), and Flag() reads the pair directly, so a
// test sees whether an element really went through the slot.
constexpr int32_t kNamedSlot = 825;

// Owns one written element and the player made from it. The order of the members matters: bytes is
// initialised first because the player is created from its data, and the destructor body destroys
// the player before bytes is freed. Don't copy it, as each copy would destroy the same player.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player;
    explicit Made(const effect_element& e) : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { DestroyEffectPlay(player); }
    // Updates only when IsActive says yes and returns that answer. For a time outside the window
    // IsActive is the one call made, so anything the tests see undone there was undone by IsActive
    // itself.
    bool Frame(float t) const {
        if (!player->IsActive(t)) return false;
        player->Update(t, nullptr, nullptr, 0, nullptr, 1);
        return true;
    }
};

// Gives each test its own action manager behind the global pointer, the named slot mapped to (3,
// 7) and that flag cleared. Without any action created, a test therefore starts with no stage.
class SceneState : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        CScenarioState::s_namedPairs[kNamedSlot] = {3, 7};
        CScenarioState::SetFlag(3, 7, false);
    }
    void TearDown() override {
        // The actions are destroyed while the global still points at their manager, so a lookup
        // through it during their teardown finds this manager and not the saved one.
        actions.DestroyAll();
        g_pActionManager = saved;
        CScenarioState::s_namedPairs[kNamedSlot] = {0, 0};
        CScenarioState::SetFlag(3, 7, false);
    }
    // Returns null when the creation yields no stage. Id 2 stands for a valid current scene; the
    // tests write -1 over it to have none.
    CActionStage* Stage() {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        if (stage != nullptr) stage->m_stageId = 2;
        return stage;
    }
    static bool Flag() { return CScenarioState::TestFlag(3, 7, 1) == 1; }
    CActionManager actions;
    CActionManager* saved = nullptr;
};

// Kind word: bit 8 the value, bits 16-23 the selector (1: the named flag).
constexpr uint32_t kSetNamed = 0x00010100u;
// The same selector 1 with bit 8 clear, so the element writes false for its window.
constexpr uint32_t kClearNamed = 0x00010000u;

TEST_F(SceneState, AStageFlagHoldsForTheWindowAndIsPutBack) {
    ASSERT_NE(Stage(), nullptr);
    struct Case {
        const char* what;
        bool before;
        uint32_t word;
    };
    // The second case tells putting back from merely clearing: the flag is true before, true
    // inside the window and must still be true after it. The third needs true again after the
    // element wrote false.
    const Case cases[] = {{"set over clear", false, kSetNamed}, {"already set", true, kSetNamed},
                          {"clear over set", true, kClearNamed}};
    for (const Case& c : cases) {
        CScenarioState::SetFlag(3, 7, c.before);
        Made m(effect_cmn_element(1042, 10, 20, {c.word}));
        ASSERT_NE(m.player, nullptr);
        EXPECT_FALSE(m.Frame(5.0f));
        EXPECT_EQ(Flag(), c.before) << c.what;
        ASSERT_TRUE(m.Frame(10.0f));
        EXPECT_EQ(Flag(), (c.word & 0x100u) != 0) << c.what;
        EXPECT_FALSE(m.Frame(40.0f));  // the timeline jumps out of the window
        EXPECT_EQ(Flag(), c.before) << c.what;
    }
    // The last case puts the flag back to true, so it is cleared here; otherwise the check after
    // the next block would not show that destruction restores false.
    CScenarioState::SetFlag(3, 7, false);
    {
        Made m(effect_cmn_element(1042, 10, 20, {kSetNamed}));
        m.Frame(12.0f);
        EXPECT_TRUE(Flag());
    }  // destroyed inside its window
    EXPECT_FALSE(Flag());
}

TEST_F(SceneState, WithoutTheStageAStageFlagDoesNothing) {
    Made m(effect_cmn_element(1042, 0, 20, {kSetNamed}));
    m.Frame(1.0f);
    EXPECT_FALSE(Flag());
    CActionStage* stage = Stage();
    stage->m_stageId = -1;  // no current scene
    m.Frame(2.0f);
    EXPECT_FALSE(Flag());
    Made other(effect_cmn_element(1042, 0, 20, {0x00020100u}));  // a selector without an entry
    // The stage is valid again, so only the selector, 2 in bits 16-23, can be what keeps the flag
    // clear.
    stage->m_stageId = 2;
    other.Frame(1.0f);
    EXPECT_FALSE(Flag());
}

// The movie block: start, end, movie number, 256 bytes of parameters (a name, as big-endian words).
effect_element MovieElement(uint32_t start, uint32_t end) {
    effect_element e;
    e.type = 4;
    e.block = {start, end, 3};
    std::vector<uint32_t> name = zelk_test::effect_name_words("movie_a");
    // 64 words are the 256 parameter bytes, the name padded with zeros. With the three words
    // before them the block is 67 words long.
    name.resize(64, 0);
    e.block.insert(e.block.end(), name.begin(), name.end());
    return e;
}

TEST_F(SceneState, AMovieTextureIsPreparedAndStartsOnTheFirstFramePastItsStart) {
    auto* movies = dynamic_cast<CActionMovieTexManager*>(CreateAction(kMovieTexManagerId, nullptr));
    ASSERT_NE(movies, nullptr);
    Made m(MovieElement(5, 50));
    auto* movie = dynamic_cast<CEffectPlayMovieTex*>(m.player);
    ASSERT_NE(movie, nullptr);
    // No update has run yet: creating the element is enough to register the movie with the
    // manager.
    ASSERT_EQ(movies->Entries().size(), 1u);
    const MovieTexEntry* entry = movies->Entries().begin()->second;
    EXPECT_STREQ(entry->name, "movie_a");
    EXPECT_EQ(entry->textureSlot, 3);
    EXPECT_EQ(movie->Handle(), entry->id);
    // The element is already active at 0 although its start is 5, unlike the stage flag, which is
    // inactive before its window.
    EXPECT_TRUE(m.player->IsActive(0.0f));
    // Update is called directly because its return value is the subject: 0 at exactly 5, then 1
    // for each later frame on which the start is attempted.
    EXPECT_EQ(m.player->Update(5.0f, nullptr, nullptr, 0, nullptr, 1), 0) << "not at the start itself";
    EXPECT_EQ(m.player->Update(6.0f, nullptr, nullptr, 0, nullptr, 1), 1) << "not ready: tried again";
    EXPECT_EQ(m.player->Update(7.0f, nullptr, nullptr, 0, nullptr, 1), 1);
}

TEST_F(SceneState, AMovieBlockTooShortForItsParametersIsRefused) {
    effect_element e = MovieElement(0, 10);
    // 40 words leave room for only 37 of the 64 parameter words. Creation answers with null, which
    // Made then passes on to DestroyEffectPlay.
    e.block.resize(40);
    Made m(e);
    EXPECT_EQ(m.player, nullptr);
}

TEST_F(SceneState, TheMassageGameTakesEachIdentifierOnce) {
    auto* game = dynamic_cast<CActionMssgGame*>(CreateAction(kActionIdMssgGame, nullptr));
    ASSERT_NE(game, nullptr);
    effect_element e = effect_cmn_element(1068, 0, 10, {4, 3, 0x1206});
    // Both frames below present this same identifier, which is why the game's count must stay at
    // 1. Its first byte is found again in the low byte of the recorded entry.
    e.id[0] = 42;
    Made m(e);
    m.Frame(1.0f);
    m.Frame(2.0f);
    ASSERT_EQ(game->m_pushKeyCount, 1);
    EXPECT_EQ(game->m_pushKeys[0].words[0] & 0xFF, 42);
    // Strength 4, step 3 and drift 6 of the push tables, waiting in the first pending slot.
    const CMssgStandGauge::Push& push = game->m_standGauge->m_pending[0];
    EXPECT_EQ(push.delay, 30);
    EXPECT_FLOAT_EQ(push.strength, 2000.0f);
    EXPECT_EQ(push.step, 2002);
    EXPECT_EQ(push.drift, -22);
    // The second slot still has delay -1, so the second frame queued no further push.
    EXPECT_EQ(game->m_standGauge->m_pending[1].delay, -1);
}

// The mask entry holding the element's identifier, or null.
static const BcMaskEntry* MaskEntryOf(const CActionMgBcZoZorirMask* masks, const uint8_t* id) {
    // The identifier is the first 16 bytes of a written element, so callers pass the start of its
    // bytes. Copying them into words gives the same layout as an entry's key for the comparison.
    uint32_t key[4];
    std::memcpy(key, id, sizeof key);
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i)
        if (std::memcmp(masks->GetEntries()[i].key, key, sizeof key) == 0) return &masks->GetEntries()[i];
    return nullptr;
}

TEST_F(SceneState, ABoatIsRegisteredMovesWithItsWindowAndLeavesItsSlotAtStop) {
    auto* boats = dynamic_cast<CActionMgBcZoZorirMask*>(CreateAction(kActionIdMgBcZoZorirMask, nullptr));
    ASSERT_NE(boats, nullptr);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->load_identity();
    // Element 12 is the x translation. The boat's matrix must show this 5 after its update, which
    // proves it was taken from the thread's stack.
    stack->top[12] = 5.0f;
    // Pointers keep the elements from being copied when the vector grows; a copied Made would
    // destroy its player along with the temporary.
    std::vector<Made*> made;
    for (uint32_t i = 0; i < 5; ++i) {
        effect_element e = effect_cmn_element(1085, 10, 20, {0});
        // Identifiers 100 to 104 are distinct, so the five elements compete for four slots and the
        // last one finds none.
        e.id[0] = 100 + i;
        made.push_back(new Made(e));
    }
    EXPECT_EQ(MaskEntryOf(boats, made[4]->bytes.data()), nullptr) << "four slots only";
    const BcMaskEntry* boat = MaskEntryOf(boats, made[0]->bytes.data());
    ASSERT_NE(boat, nullptr);
    made[0]->Frame(12.0f);
    EXPECT_EQ(boat->flags & kMgBcMaskActive, kMgBcMaskActive);
    EXPECT_FLOAT_EQ(boat->matrix[12], 5.0f);
    // 25 is past the end at 20. Leaving the window clears the active bit, while the slot's key is
    // checked only after the elements are destroyed.
    EXPECT_FALSE(made[0]->Frame(25.0f));
    EXPECT_EQ(boat->flags & kMgBcMaskActive, 0u);
    for (Made* m : made) delete m;
    // A first key word of 0xFFFFFFFF marks a free slot. The fifth element, which never had one, is
    // deleted with the others and must not disturb this.
    for (int32_t i = 0; i < kMgBcMaskEntries; ++i) EXPECT_EQ(boats->GetEntries()[i].key[0], 0xFFFFFFFFu) << i;
    stack->load_identity();
}

TEST_F(SceneState, ABoatWakeFollowsTheMatrixWhileASeaExistsAndGoesWithItsWindow) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->load_identity();
    stack->top[12] = 5.0f;
    // Kind word 1 gives this element a wake, where 0 in the test before gave it a mask entry.
    Made m(effect_cmn_element(1085, 10, 20, {1}));
    auto* boat = dynamic_cast<CEffectPlayBoat*>(m.player);
    ASSERT_NE(boat, nullptr);
    m.Frame(11.0f);
    EXPECT_EQ(boat->Wake(), nullptr) << "no sea: no wakes to be had";
    {
        MGBCSea sea;  // the sea plane y = 0
        const uint32_t attributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;  // rings by distance travelled
        // The two starting accumulators come from this generator, so its state is fixed just
        // before the frame that makes the wake: the first draw is 127, the second 10922. Another
        // draw in between would shift both expected values.
        g_Random15State = 0;
        m.Frame(12.0f);
        ASSERT_NE(boat->Wake(), nullptr);
        const BoatWake* wake = boat->Wake();
        // The two points lie 0.55 to either side of the matrix's x of 5, giving 4.45 and 5.55.
        EXPECT_FLOAT_EQ(wake->points[0].lastPoint[0], 4.45f);
        EXPECT_FLOAT_EQ(wake->points[1].lastPoint[0], 5.55f);
        EXPECT_FLOAT_EQ(wake->points[0].accumulator, 127.0f / 32767.0f);
        EXPECT_FLOAT_EQ(wake->points[1].accumulator, 10922.0f / 32767.0f);  // 127 x 85 + 127
        // The matrix rises by 2 and moves 1 along z. The height is dropped on the sea plane, so
        // each point travels 1 and the two together leave two rings.
        stack->top[13] = 2.0f;
        stack->top[14] = 1.0f;
        m.Frame(13.0f);
        EXPECT_EQ(boat->Wake(), wake) << "one wake for the window";
        EXPECT_FLOAT_EQ(wake->points[1].lastPoint[1], 0.0f) << "put on the sea plane";
        EXPECT_FLOAT_EQ(wake->points[1].lastPoint[2], 1.0f);
        EXPECT_EQ(sea.RingCount(), 2u) << "a unit of travel drops a ring behind each point";
        EXPECT_FALSE(m.Frame(25.0f));
        EXPECT_EQ(boat->Wake(), nullptr) << "leaving the window releases it";
        EXPECT_EQ(sea.RingCount(), 0u) << "with its rings";
        // Time 0 is before the start, so this frame only confirms the element is outside; the next
        // one at 14 enters the window afresh.
        m.Frame(0.0f);
        m.Frame(14.0f);
        EXPECT_NE(boat->Wake(), nullptr) << "re-entering makes a new one";
        // Stop must release the wake while the sea still exists: the sea dies at the end of this
        // block, before the element declared outside it.
        m.player->Stop();
        EXPECT_EQ(boat->Wake(), nullptr);
        MissionAttributeStandIn = attributes;
    }
    stack->load_identity();
}

TEST_F(SceneState, TheBeforeAfterLayoutPlaysInStepWithTheWindowAndGoesAtStop) {
    // Object 0 of the project: its animation 16 is 60 frames long and gives the frame count.
    zelk_test::CsbProjectSpec project;
    project.objects.resize(1);
    project.objects[0].nodes.resize(1);
    project.objects[0].nodes[0].kind = kCsbNodeGroup;
    // The list must reach index 16, so 17 animations are written. The others are 5 frames long, so
    // taking the length from a wrong one would change every non-zero play position below.
    for (uint8_t i = 0; i < 17; ++i) project.objects[0].anims.push_back({i, 0, uint16_t(i == 16 ? 60 : 5), {}});
    zelk_test::CseProjects files({{CEffectPlayCabaikuBeforeAfterCse::kProject, project}});
    const std::vector<uint8_t> bytes = write_effect_elements({effect_cmn_element(1087, 10, 20, {0})});
    // The scene's resource pass makes the shared project and waits until it is built.
    zelk_test::effect_scene_node node;
    node.elements = {effect_cmn_element(1087, 10, 20, {0})};
    const std::vector<uint8_t> scene = zelk_test::write_effect_scene({node});
    const EffectSceneData data{scene.data(), scene.size()};
    // The time is far beyond the element's start, so the request is not held back as too early.
    RequestElementResources(data, scene.data(), 1087, 100000.0f);
    ASSERT_NE(CEffectPlayCabaikuBeforeAfterCse::Project(), nullptr);
    bool ready = AreElementResourcesReady(data, scene.data(), 1087, 100000.0f);
    // Loading needs pumping. The loop ends as soon as the resources are ready, and after four
    // rounds at the latest, so a project that never builds fails the test instead of hanging it.
    for (int i = 0; i < 4 && !ready; ++i) {
        zelk_test::CseProjects::Pump();
        ready = AreElementResourcesReady(data, scene.data(), 1087, 100000.0f);
    }
    ASSERT_TRUE(ready);
    ASSERT_TRUE(CEffectPlayCabaikuBeforeAfterCse::Project()->IsBuilt());

    // The owner's list plays the element at every time, not only inside its window.
    TVEffectListBase<4> list;
    ASSERT_TRUE(list.AddElements(bytes.data(), uint32_t(bytes.size()), 0));
    ASSERT_EQ(list.GetCount(), 1u);
    // The play position is the fraction of the window times 60 frames: at 15 it is (15 - 10) / 10
    // x 60 = 30, at 19 it is 54. The end is exclusive, so 20 hides the layout, and the times run
    // backwards too, to show that each frame stands on its own.
    struct Case {
        float t;
        bool hidden;
        float time;  // the play position while shown
    } cases[] = {{15.0f, false, 30.0f}, {10.0f, false, 0.0f}, {20.0f, true, 0.0f}, {5.0f, true, 0.0f}, {19.0f, false, 54.0f}};
    for (const Case& c : cases) {
        list.Update(c.t, nullptr, nullptr, 0, nullptr, 1);
        ASSERT_TRUE(CEffectPlayCabaikuBeforeAfterCse::Project()->IsBuilt());
        CSEObj* object = CEffectPlayCabaikuBeforeAfterCse::Project()->GetObj(0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsHidden(), c.hidden) << c.t;
        if (!c.hidden) { EXPECT_FLOAT_EQ(object->m_time, c.time) << c.t; }
    }
    // Stop alone deletes the shared project; the list is cleared only after that has been checked.
    list.items[0].player->Stop();
    EXPECT_EQ(CEffectPlayCabaikuBeforeAfterCse::Project(), nullptr);
    list.Clear();
}

TEST(BeforeAfterLayout, TheFrameCountComesFromTheLengthTheLayoutVersionNames) {
    CsbAnim anims[26] = {};
    for (uint16_t i = 0; i < 26; ++i) anims[i].end = uint16_t(100 + i);
    anims[16].start = 10;
    anims[25].start = 25;
    // The count is end minus start of one animation. Up to version 16 it is number 16, 116 - 10 =
    // 106; from 17 on it is number 25, 125 - 25 = 100. The cases 16 and 17 pin the boundary.
    struct Case {
        uint16_t version;
        float frames;
    } cases[] = {{1, 106.0f}, {16, 106.0f}, {17, 100.0f}, {30, 100.0f}};
    for (const Case& c : cases) {
        CsbHeader head = {};
        head.version = c.version;
        CSEObjectRecord record;
        record.anims = anims;
        record.m_animCount = 26;
        // The version is read through this pointer, so the header has to live until FrameCount
        // returns.
        record.file = reinterpret_cast<const uint8_t*>(&head);
        EXPECT_FLOAT_EQ(CEffectPlayCabaikuBeforeAfterCse::FrameCount(&record), c.frames) << c.version;
    }
    EXPECT_FLOAT_EQ(CEffectPlayCabaikuBeforeAfterCse::FrameCount(nullptr), 0.0f);
}

TEST_F(SceneState, TheCutScenesRequestMakesTheBeforeAfterLayoutAndWaitsUntilItIsBuilt) {
    zelk_test::CsbProjectSpec project;
    project.objects.resize(1);
    project.objects[0].nodes.resize(1);
    project.objects[0].nodes[0].kind = kCsbNodeGroup;
    zelk_test::CseProjects files({{CEffectPlayCabaikuBeforeAfterCse::kProject, project}});
    zelk_test::effect_scene_node node;
    node.elements = {effect_cmn_element(1087, 10, 20, {0})};
    const std::vector<uint8_t> scene = zelk_test::write_effect_scene({node});
    const EffectSceneData data{scene.data(), scene.size()};
    Made owner(effect_cmn_element(1087, 10, 20, {0}));  // deletes the project when it goes
    ASSERT_EQ(CEffectPlayCabaikuBeforeAfterCse::Project(), nullptr);
    // Asking before any request is allowed and answers false; it does not create the project
    // either, as the early request below still finds none.
    EXPECT_FALSE(AreElementResourcesReady(data, scene.data(), 1087, 100000.0f)) << "no project yet";
    // The element starts at 10, so its threshold is 10 / 10 = 1 and 0.5 falls short of it.
    RequestElementResources(data, scene.data(), 1087, 0.5f);  // below start / 10: not yet
    EXPECT_EQ(CEffectPlayCabaikuBeforeAfterCse::Project(), nullptr);
    RequestElementResources(data, scene.data(), 1087, 100000.0f);
    // The address is kept so that the later checks can tell the same project from a replacement.
    CCSEObjAll* made = CEffectPlayCabaikuBeforeAfterCse::Project();
    ASSERT_NE(made, nullptr) << "made before the first update";
    EXPECT_FALSE(AreElementResourcesReady(data, scene.data(), 1087, 100000.0f)) << "still loading";
    RequestElementResources(data, scene.data(), 1087, 100000.0f);
    EXPECT_EQ(CEffectPlayCabaikuBeforeAfterCse::Project(), made) << "a second request makes no second project";
    bool ready = false;
    for (int i = 0; i < 6 && !ready; ++i) {
        zelk_test::CseProjects::Pump();
        ready = AreElementResourcesReady(data, scene.data(), 1087, 100000.0f);
    }
    EXPECT_TRUE(ready);
    EXPECT_TRUE(made->IsBuilt());
    owner.player->Update(15.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(CEffectPlayCabaikuBeforeAfterCse::Project(), made) << "the element plays the project made for it";
}

TEST(ClubTrainingMode, TheSetterMapsItsArgument) {
    // For 0 to 2 the result is 2 minus the argument. -1 gives 0 and not 3, so the formula does not
    // extend to negative values.
    const int32_t cases[][2] = {{0, 2}, {1, 1}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SetCabaTrainingMode(c[0]);
        EXPECT_EQ(EffectEventPlayerHostessVariant, c[1]) << c[0];
    }
    // The variant is a global that outlives the test, so it is set back to 0.
    EffectEventPlayerHostessVariant = 0;
}

TEST_F(SceneState, ThePlaceholderNeverPlays) {
    effect_element e;
    e.type = 0;
    e.block = {1, 2, 3};
    Made m(e);
    // A player does exist for type 0, so callers need no null check for it; it is simply inactive
    // at every time tried, including 1, the first word of its block.
    ASSERT_NE(m.player, nullptr);
    for (float t : {-1.0f, 0.0f, 1.0f, 100.0f}) EXPECT_FALSE(m.player->IsActive(t)) << t;
}

}  // namespace effect_play_scene_state_test
}  // namespace
