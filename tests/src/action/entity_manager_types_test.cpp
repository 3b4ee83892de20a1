// The action-type table builds the entity framework's own classes for their ids.
#include <gtest/gtest.h>

#include "src/action/framework_actions.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/sound_area_managers.h"
#include "src/entity/entity_registry.h"
#include "src/entity/safety_range.h"
#include "src/entity/wall.h"
#include "src/msg/ccc.h"
#include "tests/src/action/action_fixture.h"

namespace {

// A cast to T succeeds for T itself and for classes derived from it, and gives null for an
// unrelated object or a null pointer, so both of those return false. Each instantiation has the
// same plain signature, which lets a table row hold it as a function pointer.
template <class T>
bool Is(CActionBase* a) {
    return dynamic_cast<T*>(a) != nullptr;
}

TEST_F(ActionManagerTest, EntityFrameworkIdsBuildTheirClasses) {
    struct Case {
        int32_t id;
        bool (*is)(CActionBase*);
        int32_t priority;
        int32_t category;
        uint32_t kind;  // 0xFF: not an entity manager
    };
    // The kind alone does not identify a class: ids 11 and 166 both expect 55, so the cast check
    // in each row is what tells them apart.
    const Case cases[] = {
        {1, Is<CActionMission>, 8, 3, 0xFF},
        {10, Is<IActEntityManager>, 11, 2, 0xFF},
        {11, Is<EntityManagementMethod>, 11, 2, 55},
        {31, Is<CActInvisibleManager>, 11, 6, 1},
        {32, Is<CActWallManager>, 11, 6, 5},
        {33, Is<CActPlacedEffectManager>, 11, 6, 0},
        {34, Is<CActSeamlessEncountSafetyRangeManager>, 11, 6, 43},
        {37, Is<CCCC>, 10, 11, 0xFF},
        {119, Is<CActSndstreamRangeManager>, 20, 2, 29},
        {120, Is<CActSndGayaRangeManager>, 20, 2, 48},
        {160, Is<CActStalkerPosManager>, 11, 2, 16},
        {166, Is<CActBattleAreaLimitWall>, 11, 6, 55},
        {167, Is<CActionSoundSphereManager>, 20, 2, 26},
        {174, Is<CActInterestGroupManager>, 11, 2, 42},
        {185, Is<CActScreenEffectUpDateTop>, 0, 9, 0xFF},
        {186, Is<CActScreenEffectUpDateEnd>, 28, 9, 0xFF},
        {187, Is<CActAdStreamUpDate>, 28, 2, 0xFF},
        {238, Is<CActionPachiInstall>, 9, 2, 0xFF},
    };
    // The null check is an ASSERT because the calls after it dereference the action. The others
    // are EXPECTs, so one wrong row still lets the later ones run, and the streamed id names the
    // row that failed.
    for (const Case& c : cases) {
        CActionBase* a = CreateAction(c.id, nullptr);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_TRUE(c.is(a)) << c.id;
        EXPECT_EQ(a->GetPriority(), c.priority) << c.id;
        EXPECT_EQ(a->GetHeapCategory(), c.category) << c.id;
        // Rows with 0xFF skip the cast.
        if (c.kind != 0xFF) {
            auto* m = dynamic_cast<EntityManagementMethod*>(a);
            ASSERT_NE(m, nullptr) << c.id;
            EXPECT_EQ(m->GetEntityKind(), c.kind) << c.id;
        }
    }
    EXPECT_NE(g_pEntityManager, nullptr);
}

}  // namespace
