#include "src/action/action_type_table.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <set>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/action/action_root.h"
#include "src/action/action_visible_manager.h"
#include "src/entity/entity_management_method.h"
#include "src/file/file_manager.h"
#include "src/file/first_load.h"
#include "src/hact/hact_manager.h"
#include "tests/src/action/action_fixture.h"

namespace {

using TypeTable = ActionManagerTest;

struct BuildCase {
    int32_t id;
    int32_t priority;
    int32_t category;
};

TEST_F(TypeTable, BuildsEachIdWithItsPriorityAndCategory) {
    const BuildCase cases[] = {
        {0, 0, vqd::eHEAP_CATEGORY_INSTANCE},   {1, 8, vqd::eHEAP_CATEGORY_MISSION},
        {7, 12, vqd::eHEAP_CATEGORY_STAGE},     {9, 28, vqd::eHEAP_CATEGORY_INSTANCE},
        {11, 11, vqd::eHEAP_CATEGORY_INSTANCE}, {19, 11, vqd::eHEAP_CATEGORY_INSTANCE},
        {27, 11, vqd::eHEAP_CATEGORY_INSTANCE}, {28, 11, vqd::eHEAP_CATEGORY_WANDERER},
        {53, 2, vqd::eHEAP_CATEGORY_EFFECT},    {116, 1, vqd::eHEAP_CATEGORY_INSTANCE},
        {142, 18, vqd::eHEAP_CATEGORY_MSG},     {185, 0, vqd::eHEAP_CATEGORY_EFFECT},
        {233, 0, vqd::eHEAP_CATEGORY_CHARA},    {279, 9, vqd::eHEAP_CATEGORY_INSTANCE},
        {290, 23, vqd::eHEAP_CATEGORY_INSTANCE}, {311, 8, vqd::eHEAP_CATEGORY_INSTANCE},
    };
    for (const BuildCase& c : cases) {
        CActionBase* a = CreateAction(c.id, nullptr);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->GetId(), c.id);
        EXPECT_EQ(a->GetPriority(), c.priority) << c.id;
        EXPECT_EQ(a->GetHeapCategory(), c.category) << c.id;
        EXPECT_EQ(GetActionById(c.id), a) << c.id;
        a->DestroyNow();
    }
}

TEST_F(TypeTable, RangeElevenToTwentySevenBuildsTheEntityManagerItself) {
    CActionBase* a = CreateAction(19, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(dynamic_cast<EntityManagementMethod*>(a), nullptr);
    EXPECT_EQ(a->GetId(), 19);
}

TEST_F(TypeTable, IdsWithoutTypeBuildNothingAndLeaveTheCategoryStack) {
    const uint32_t top = vqd::g_heap_category_stack.top;
    const int32_t category = vqd::heap_current_category();
    for (int32_t id : {6, 108, 109, 131, 242, 248, 280, 289, 312, -1, 315}) {
        EXPECT_EQ(CreateAction(id, nullptr), nullptr) << id;
        EXPECT_EQ(vqd::g_heap_category_stack.top, top) << id;
        EXPECT_EQ(vqd::heap_current_category(), category) << id;
    }
    EXPECT_EQ(manager->FirstInUpdateList(), nullptr);
}

TEST_F(TypeTable, CoversExactly296IdsWithoutOverlap) {
    std::set<int32_t> ids;
    for (int32_t i = 0; i < kActionTypeCount; ++i) {
        EXPECT_LE(ActionTypeTable::LowId[i], ActionTypeTable::HighId[i]);
        for (int32_t id = ActionTypeTable::LowId[i]; id <= ActionTypeTable::HighId[i]; ++id)
            EXPECT_TRUE(ids.insert(id).second) << id;
    }
    EXPECT_EQ(ids.size(), 312u - 16u);
}

TEST_F(TypeTable, SharedClassIdsHoldTheirOwnInstances) {
    CActionBase* t192 = CreateAction(192, nullptr);
    CActionBase* t193 = CreateAction(193, nullptr);
    ASSERT_NE(t192, nullptr);
    ASSERT_NE(t193, nullptr);
    EXPECT_EQ(typeid(*t192), typeid(*t193));
    EXPECT_EQ(GetActionById(192), t192);
    EXPECT_EQ(GetActionById(193), t193);
    for (int32_t id = 244; id <= 247; ++id) EXPECT_EQ(CreateAction(id, nullptr)->GetId(), id);
}

TEST_F(TypeTable, FactoryRunsTheConstructorUnderTheCategoryAndLinksTheParent) {
    CActionBase* parent = CreateAction(10, nullptr);
    CActionBase* child = CreateAction(43, parent);  // a "2D" type
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetHeapCategory(), vqd::eHEAP_CATEGORY_2D);
}

TEST_F(TypeTable, MessageClassesPushTheirCategoryTwiceAndRestoreIt) {
    const uint32_t top = vqd::g_heap_category_stack.top;
    for (int32_t id : {37, 142}) {
        CActionBase* a = CreateAction(id, nullptr);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->GetHeapCategory(), vqd::eHEAP_CATEGORY_MSG);
        EXPECT_EQ(vqd::g_heap_category_stack.top, top);
        a->DestroyNow();
    }
}

// A small game heap filled to the last block: every factory's allocation fails.
TEST_F(TypeTable, AFailedAllocationGivesNullAndLeavesTheCategoryStackAsItWas) {
    // The bookkeeping is made before the heap comes up, so that filling the heap cannot touch it.
    std::vector<void*> filler;
    filler.reserve(4096);
    std::vector<int32_t> built;
    built.reserve(8);
    std::vector<uint32_t> depths;
    depths.reserve(8);
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    struct Case {
        int32_t id;
        int32_t category;
        const char* what;
    };
    const Case cases[] = {
        {213, vqd::eHEAP_CATEGORY_INSTANCE, "an INSTANCE type"},
        {43, vqd::eHEAP_CATEGORY_2D, "a 2D type"},
        {37, vqd::eHEAP_CATEGORY_MSG, "a message class (its constructor would push its category again)"},
    };
    // Only around the calls does this thread count as the game's main thread, whose `new` takes the
    // game heap.
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    for (const Case& c : cases) {
        vqd::heap_push_category(c.category, 0);
        for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12, size_t(1) << 8, size_t(16)})
            while (filler.size() < filler.capacity())
                if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
                else break;
        vqd::heap_pop_category();
    }
    const uint32_t depth = vqd::g_heap_category_stack.top;
    for (const Case& c : cases) {
        if (CreateAction(c.id, nullptr) != nullptr || GetActionById(c.id) != nullptr) built.push_back(c.id);
        depths.push_back(vqd::g_heap_category_stack.top);
    }
    vqd::g_library_context->main_thread_id = 0;
    for (void* p : filler) ::operator delete(p);
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    EXPECT_FALSE(filler.empty());
    EXPECT_TRUE(built.empty()) << "built " << built.size() << " actions, first id " << (built.empty() ? -1 : built[0]);
    for (size_t i = 0; i < depths.size(); ++i) EXPECT_EQ(depths[i], depth) << cases[i].what;
}

TEST_F(TypeTable, RootStartsTheBootLoadInBootMode) {
    CFileManager files;
    g_pFileManager = &files;
    CActionBase* root = CreateAction(0, GetActionById(0));
    ASSERT_NE(dynamic_cast<CActionRoot*>(root), nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(files.m_loadingMode, 1);
    // The boot load the root starts runs its own loading phase of 16 ms a frame.
    EXPECT_EQ(files.m_frameBudgetMs, kFirstLoadBudgetMs);
    EXPECT_EQ(files.m_stepsPerFrame, kFileManagerNoStepLimit);
    CActionBase* firstLoad = GetActionById(95);
    ASSERT_NE(firstLoad, nullptr);
    EXPECT_EQ(firstLoad->GetParent(), root);
    EXPECT_EQ(manager->FirstInUpdateList(), root);  // priority 0, created first
    root->Update();                                  // no heat-action manager: nothing happens
    root->DestroyNow();
    EXPECT_EQ(GetActionById(95), nullptr);
    EXPECT_EQ(GetActionById(0), nullptr);
    g_pFileManager = nullptr;
}


// The boot mode the root itself sets, seen before a boot load replaces the budget with its own: twice the
// normal 33 ms a frame, no step limit, loading mode on.
TEST_F(TypeTable, TheRootDoublesTheFileBudgetForTheBoot) {
    CFileManager files;
    g_pFileManager = &files;
    ASSERT_EQ(files.m_frameBudgetMs, 33u);
    CActionRoot::s_startBootLoad = false;
    CActionBase* root = CreateAction(0, GetActionById(0));
    CActionRoot::s_startBootLoad = true;
    ASSERT_NE(dynamic_cast<CActionRoot*>(root), nullptr);
    ASSERT_EQ(GetActionById(95), nullptr);
    EXPECT_EQ(files.m_frameBudgetMs, 66u);
    EXPECT_EQ(files.m_stepsPerFrame, -1);
    EXPECT_EQ(files.m_loadingMode, 1);
    root->DestroyNow();
    g_pFileManager = nullptr;
}

TEST_F(TypeTable, DestroyingTheRootTakesTheBootLoadFirst) {
    CFileManager files;
    g_pFileManager = &files;
    CActionBase* root = CreateAction(0, GetActionById(0));
    CActionBase* firstLoad = GetActionById(95);
    ASSERT_NE(firstLoad, nullptr);
    // A child of the boot load notes, as it goes with it, whether the root is still whole.
    auto* witness = new ProbeAction(300, 5, 95);
    bool rootWhole = false;
    witness->onDestroy = [&] { rootWhole = dynamic_cast<CActionRoot*>(GetActionById(0)) == root; };
    root->DestroyNow();
    EXPECT_TRUE(rootWhole) << "the boot load went before the root's own teardown";
    EXPECT_EQ(GetActionById(95), nullptr);

    // The root takes the boot load registered under its id with it even when it is not the root's child.
    CActionRoot::s_startBootLoad = false;
    root = CreateAction(0, GetActionById(0));
    CActionRoot::s_startBootLoad = true;
    ASSERT_EQ(GetActionById(95), nullptr);
    ASSERT_NE(CreateAction(95, nullptr), nullptr);
    root->DestroyNow();
    EXPECT_EQ(GetActionById(95), nullptr);
    g_pFileManager = nullptr;
}

TEST_F(TypeTable, TheRootsUpdateEntersTheRequestedHeatActionState) {
    CFileManager files;
    g_pFileManager = &files;
    CActionBase* root = CreateAction(0, GetActionById(0));
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerActionId, nullptr));
    ASSERT_NE(hact, nullptr);
    ASSERT_EQ(hact->m_state, eHActNotStarted);
    root->Update();
    EXPECT_EQ(hact->m_state, eHActIdle) << "the pending state is entered";
    EXPECT_EQ(hact->m_previousState, eHActNotStarted);
    // Each frame's step also takes up the condition flags the effects raised during the frame before.
    hact->SetConditionFlags(0x10, 0);
    EXPECT_FALSE(hact->TestConditionFlags(0x10, 0));
    root->Update();
    EXPECT_TRUE(hact->TestConditionFlags(0x10, 0));
    EXPECT_EQ(hact->m_previousState, eHActIdle);
    hact->DestroyNow();
    root->DestroyNow();
    g_pFileManager = nullptr;
}

}  // namespace

#include "src/cse/cse_reload_base.h"

namespace {

using TypeTableBases = ActionManagerTest;

// The menu screens the layout reload reaches are built on the reload base.
TEST_F(TypeTableBases, TheLayoutScreensOfTheMenusTakeTheLayoutReload) {
    for (const int32_t id : {73, 77, 78, 98, 146, 162, 175, 219, 239}) {
        CActionBase* a = CreateAction(id, nullptr);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_NE(dynamic_cast<CActionCseReloadBase*>(a), nullptr) << id;
        a->DestroyNow();
    }
}

}  // namespace

#include "src/action/action_common_popup.h"
#include "src/action/action_pause.h"
#include "src/action/action_yes_no.h"

namespace {

using PauseTypeTable = ActionManagerTest;

// The pause and popup actions, as the factory builds them: their update priority and heap decide when they
// run and where they live, and their bases decide which protocol they answer (a pause screen, a yes/no
// question, a common popup, a pause page).
TEST_F(PauseTypeTable, ThePauseAndPopupActionsTakeTheirPriorityHeapAndBases) {
    enum Base : uint32_t { kPauseScreen = 1, kQuestion = 2, kPopup = 4, kPage = 8 };
    struct Case {
        int32_t id, priority, category;
        uint32_t bases;
    };
    constexpr int32_t kInstance = vqd::eHEAP_CATEGORY_INSTANCE, k2D = vqd::eHEAP_CATEGORY_2D;
    const Case cases[] = {
        {42, 26, kInstance, 0},
        {87, 18, k2D, kPauseScreen | kQuestion},
        {88, 18, k2D, kPauseScreen | kQuestion},
        {102, 27, kInstance, 0},
        {104, 26, kInstance, kPage},
        {105, 26, kInstance, kPauseScreen},
        {106, 26, kInstance, kPauseScreen | kQuestion},
        {107, 26, kInstance, kPauseScreen},  // a pause screen, not a question
        {221, 18, k2D, kPauseScreen | kQuestion},
        {227, 18, k2D, kPauseScreen | kQuestion},
        {241, 8, kInstance, 0},
        {244, 2, kInstance, kPopup},
        {245, 2, kInstance, kPopup},
        {246, 2, kInstance, kPopup},
        {247, 2, kInstance, kPopup},
    };
    for (const Case& c : cases) {
        CActionBase* a = CreateAction(c.id, nullptr);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->GetPriority(), c.priority) << c.id;
        EXPECT_EQ(a->GetHeapCategory(), c.category) << c.id;
        uint32_t bases = 0;
        if (dynamic_cast<CActionPauseBase*>(a) != nullptr) bases |= kPauseScreen;
        if (dynamic_cast<CActionPauseItemYesNo*>(a) != nullptr) bases |= kQuestion;
        if (dynamic_cast<CActionCommonPopupBase*>(a) != nullptr) bases |= kPopup;
        if (dynamic_cast<CPauseBase*>(a) != nullptr) bases |= kPage;
        EXPECT_EQ(bases, c.bases) << c.id;
        a->DestroyNow();
    }
}

}  // namespace
