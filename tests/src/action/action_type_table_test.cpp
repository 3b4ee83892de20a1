#include "src/action/action_type_table.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/base/heap.h"
#include "src/action/action_root.h"
#include "src/action/action_visible_manager.h"
#include "src/entity/entity_management_method.h"
#include "src/file/file_manager.h"
#include "src/file/first_load.h"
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
