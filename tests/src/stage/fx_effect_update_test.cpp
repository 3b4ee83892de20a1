/*
 * Tests how effect updaters are registered, set up, stepped, drawn and released. Logging updaters
 * write each call into the fixture's log, and a test compares that log with the exact order it
 * expects. A registered updater waits in a pending list until an Update sets it up; from then on
 * Update, PostUpdate or LateUpdate steps it, depending on its group 0, 1 or 2, and Draw runs the
 * draw lists of the current scene pass. The effect manager comes into being with a registration,
 * so Effects() is null before the first one that succeeds.
 */
#include "src/stage/effect_update.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace fx_effect_update {

using Log = std::vector<std::string>;

// An effect manager that writes every call into a log. It enters the draw lists it is given from Setup,
// with one link per list as the real managers do.
class LoggingUpdater : public EffectUpdater {
public:
    // One link is made for each entry of the lists, but none enters a list until Setup succeeds.
    // The log is held by pointer and must outlive the updater, whose destructor still writes to
    // it.
    LoggingUpdater(Log* log, std::string name, std::vector<int32_t> lists)
        : m_log(log), m_name(std::move(name)), m_lists(std::move(lists)) {
        for (size_t i = 0; i < m_lists.size(); ++i) m_links.emplace_back(new UpdaterLink(this));
    }
    ~LoggingUpdater() override {
        for (UpdaterLink* l : m_links) delete l;
        m_log->push_back("gone " + m_name);
    }
    int32_t Setup() override {
        m_log->push_back("setup " + m_name);
        // Leaving before a link is moved keeps an unready updater out of the draw lists.
        if (!ready) return 0;
        for (size_t i = 0; i < m_lists.size(); ++i) MoveEffectUpdaterToGroup(this, m_lists[i], m_links[i]);
        return 1;
    }
    // The manager's step and its question whether to keep the updater are the same call: an answer
    // of 0 gets the updater released.
    int32_t IsActive() override {
        m_log->push_back("step " + m_name);
        return alive ? 1 : 0;
    }
    void RunPass(int32_t list) override { m_log->push_back("draw " + m_name + " " + std::to_string(list)); }

    bool ready = true;
    bool alive = true;

private:
    Log* m_log;
    std::string m_name;
    std::vector<int32_t> m_lists;
    std::vector<UpdaterLink*> m_links;
};

class FxEffectUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedPass = SceneCameras.currentPass;
    }
    void TearDown() override {
        if (manager != nullptr) {
            // Destroying the manager's actions releases the remaining updaters, which log their
            // end; the log is a fixture member and is still alive here.
            manager->DestroyAll();
            delete manager;
        }
        g_pActionManager = previous;
        SceneCameras.currentPass = savedPass;
    }
    // A registered updater belongs to the effect manager, so tests don't delete it at their end.
    // The returned pointer goes bad once the updater has finished or its manager is destroyed.
    LoggingUpdater* Make(const char* name, int32_t group, std::vector<int32_t> lists) {
        auto* u = new LoggingUpdater(&log, name, std::move(lists));
        EXPECT_EQ(RegisterEffectUpdater(u, group), 1) << name;
        return u;
    }
    static CActEffectUpdateManager* Effects() { return CActEffectUpdateManager::Get(); }
    // Draw takes the pass from the scene cameras, so it has to be set first; TearDown puts the
    // saved pass back.
    void DrawPass(int32_t pass) {
        SceneCameras.currentPass = pass;
        Effects()->Draw();
    }
    // The log since the last call.
    Log Take() {
        Log out;
        // The swap leaves the member log empty, so the next comparison sees later calls alone.
        out.swap(log);
        return out;
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    int32_t savedPass = -1;
    Log log;
};

// Every insertion is at the front: the pending list is walked newest first, so within one frame the
// older registration is set up last and leads its group and draw lists; one set up later leads them all.
TEST_F(FxEffectUpdateTest, ListsRunInTheReverseOrderOfSetUp) {
    Make("a", 1, {3, 8});
    Make("b", 1, {3, 8});
    ASSERT_NE(Effects(), nullptr);
    Effects()->Update();
    EXPECT_EQ(Take(), (Log{"setup b", "setup a"}));
    Effects()->PostUpdate();
    EXPECT_EQ(Take(), (Log{"step a", "step b"}));
    DrawPass(12);
    EXPECT_EQ(Take(), (Log{"draw a 3", "draw b 3"}));
    DrawPass(18);
    EXPECT_EQ(Take(), (Log{"draw a 8", "draw b 8"}));

    Make("c", 1, {8});
    Effects()->Update();
    Effects()->PostUpdate();
    DrawPass(18);
    EXPECT_EQ(Take(), (Log{"setup c", "step c", "step a", "step b", "draw c 8", "draw a 8", "draw b 8"}));
}

TEST_F(FxEffectUpdateTest, EachScenePassRunsItsDrawListsLowerIndexFirst) {
    Make("u", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    Effects()->Update();
    // Drops the setup entry, so that the first case compares draws alone.
    Take();
    struct Case {
        int32_t pass;
        Log drawn;
    };
    // Passes 12, 14 and 18 run two lists each and six others run one, which accounts for all
    // twelve. Passes 0, 11, 22 and -1 have no list and must draw nothing.
    const Case cases[] = {
        {0, {}},
        {1, {"draw u 0"}},
        {4, {"draw u 1"}},
        {10, {"draw u 2"}},
        {12, {"draw u 3", "draw u 4"}},
        {13, {"draw u 5"}},
        {14, {"draw u 6", "draw u 7"}},
        {18, {"draw u 8", "draw u 9"}},
        {19, {"draw u 10"}},
        {21, {"draw u 11"}},
        {11, {}},
        {22, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        DrawPass(c.pass);
        EXPECT_EQ(Take(), c.drawn) << c.pass;
    }
}

TEST_F(FxEffectUpdateTest, TheDrawNodeCoversTheNinePassesAndSortsLast) {
    Make("u", 0, {});
    Effects()->CreateDrawNode();
    CDrawBase* node = Effects()->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kEffectUpdatePassMask);
    uint32_t mask = 0;
    // The mask is built again with one bit for each pass, such as 1u << 12 for pass 12, so a
    // change to the passes must be made in the constant as well.
    for (int32_t pass : {1, 4, 10, 12, 13, 14, 18, 19, 21}) mask |= 1u << pass;
    EXPECT_EQ(node->GetPassMask(), mask);
    EXPECT_EQ(node->GetVisible(), nullptr);
    // No finite float is larger than FLT_MAX, so no other node can have a greater finite depth.
    EXPECT_EQ(node->m_cameraDepth[0], FLT_MAX);
}

TEST_F(FxEffectUpdateTest, EachGroupIsFirstAdvancedInItsOwnPassOfTheFrameOfItsSetUp) {
    Make("g0", 0, {});
    Make("g1", 1, {});
    Make("g2", 2, {});
    Effects()->Update();
    // All three are set up in the one Update, which then steps group 0 at once; groups 1 and 2 get
    // their first step later in the same frame.
    EXPECT_EQ(Take(), (Log{"setup g2", "setup g1", "setup g0", "step g0"}));
    Effects()->PostUpdate();
    EXPECT_EQ(Take(), (Log{"step g1"}));
    Effects()->LateUpdate();
    EXPECT_EQ(Take(), (Log{"step g2"}));
    // Set-up runs once.
    Effects()->Update();
    EXPECT_EQ(Take(), (Log{"step g0"}));
}

TEST_F(FxEffectUpdateTest, AnUpdaterThatIsNotReadyIsAskedAgainEachFrame) {
    LoggingUpdater* u = Make("u", 1, {9});
    u->ready = false;
    // While Setup returns 0 the updater stays pending, so each frame logs one setup and neither a
    // step nor a draw.
    for (int frame = 0; frame < 3; ++frame) {
        Effects()->Update();
        Effects()->PostUpdate();
        DrawPass(18);
        EXPECT_EQ(Take(), (Log{"setup u"})) << frame;
    }
    u->ready = true;
    Effects()->Update();
    Effects()->PostUpdate();
    DrawPass(18);
    EXPECT_EQ(Take(), (Log{"setup u", "step u", "draw u 9"}));
}

TEST_F(FxEffectUpdateTest, AFinishedUpdaterIsReleasedBeforeTheLaterPassesAndDrawsNoMore) {
    LoggingUpdater* a = Make("a", 1, {3, 7});
    Make("b", 1, {3});
    Make("late", 2, {});
    Effects()->Update();
    Take();
    a->alive = false;
    Effects()->PostUpdate();
    // The updater a is released in the middle of the walk over group 1, and b must still be
    // stepped after it. The walk therefore cannot depend on the link of an updater it has just
    // released.
    EXPECT_EQ(Take(), (Log{"step a", "gone a", "step b"}));
    Effects()->LateUpdate();
    DrawPass(12);
    DrawPass(14);
    // Pass 12 finds b alone in list 3. Pass 14 covers list 7, which held nothing but a, so it adds
    // no entry.
    EXPECT_EQ(Take(), (Log{"step late", "draw b 3"}));
}

TEST_F(FxEffectUpdateTest, AnUpdaterThatDeletesItselfLeavesEveryList) {
    LoggingUpdater* a = Make("a", 1, {10});
    Make("b", 1, {10});
    Effects()->Update();
    delete a;  // as the umbrella manager does when its last umbrella goes
    Take();
    Effects()->PostUpdate();
    DrawPass(19);
    EXPECT_EQ(Take(), (Log{"step b", "draw b 10"}));
}

TEST_F(FxEffectUpdateTest, DestroyingTheManagerReleasesEveryUpdater) {
    const int32_t holders = VertexFormatAdapterHolders();
    Make("g0", 0, {2});
    Make("g1", 1, {5});
    Make("g2", 2, {});
    Effects()->Update();
    // Registered after the Update, so it is still pending when the manager goes. It must be
    // released too, and ahead of the groups.
    Make("pending", 1, {6});
    // The count is compared with its value at the start, so holders from elsewhere don't matter.
    // The manager adds one, however many updaters it has.
    EXPECT_EQ(VertexFormatAdapterHolders(), holders + 1);
    Take();
    Effects()->DestroyNow();
    EXPECT_EQ(Take(), (Log{"gone pending", "gone g0", "gone g1", "gone g2"}));
    EXPECT_EQ(Effects(), nullptr);
    EXPECT_EQ(VertexFormatAdapterHolders(), holders);
}

TEST_F(FxEffectUpdateTest, TheManagerLivesUnderTheStageActionAndComesBackAfterIt) {
    CActionBase* stage = CreateAction(kStageActionId, nullptr);
    ASSERT_NE(stage, nullptr);
    Make("a", 1, {9});
    ASSERT_NE(Effects(), nullptr);
    EXPECT_EQ(Effects()->GetParent(), stage);
    stage->DestroyNow();
    // The stage takes its child manager with it, and that in turn releases the updater.
    EXPECT_EQ(Take(), (Log{"gone a"}));
    EXPECT_EQ(Effects(), nullptr);

    Make("b", 1, {9});
    ASSERT_NE(Effects(), nullptr);
    EXPECT_EQ(Effects()->GetParent(), nullptr);
    CActionBase* stage2 = CreateAction(kStageActionId, nullptr);
    // The manager made while there was no stage is removed here, so that the next registration has
    // to make a new one and finds stage2 as its parent.
    Effects()->DestroyNow();
    Make("c", 1, {9});
    ASSERT_NE(Effects(), nullptr);
    EXPECT_EQ(Effects()->GetParent(), stage2);
}

TEST_F(FxEffectUpdateTest, RegistrationIsRefusedWithoutAManagerOrWithABadGroup) {
    struct Case {
        const char* what;
        bool withManager;
        int32_t group;
    };
    const Case cases[] = {{"no action manager", false, 1}, {"group -1", true, -1}, {"group 3", true, 3}};
    for (const Case& c : cases) {
        g_pActionManager = c.withManager ? manager : nullptr;
        // A refused updater is not taken over by a manager, so it can live on the stack and ends
        // with its case.
        LoggingUpdater u(&log, "u", {});
        EXPECT_EQ(RegisterEffectUpdater(&u, c.group), 0) << c.what;
        EXPECT_FALSE(u.m_registration.is_linked()) << c.what;
    }
    g_pActionManager = manager;
    // The bad groups came with a valid action manager, yet a refusal must not leave an effect
    // manager behind.
    EXPECT_EQ(Effects(), nullptr);
}

TEST_F(FxEffectUpdateTest, ADrawLinkMovedOutsideTheTwelveListsOnlyLeavesItsList) {
    LoggingUpdater* u = Make("u", 1, {4});
    Effects()->Update();
    // With u the sole updater in list 4, the link after the head is its own.
    UpdaterLink* link = Effects()->DrawListHead(4)->next_link();
    ASSERT_NE(link, nullptr);
    // The lists run from 0 to 11, so 12 is one past the end: the link leaves list 4 and enters
    // none. It stays usable, as the move to list 11 shows.
    MoveEffectUpdaterToGroup(u, 12, link);
    EXPECT_FALSE(link->is_linked());
    MoveEffectUpdaterToGroup(u, 11, link);
    Take();
    DrawPass(12);
    DrawPass(21);
    EXPECT_EQ(Take(), (Log{"draw u 11"}));
}

}  // namespace fx_effect_update
}  // namespace
