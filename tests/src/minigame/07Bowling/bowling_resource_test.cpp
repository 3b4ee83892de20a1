/*
 * Builds the bowling resources, checks what Initialize makes and what Release takes away again.
 * CameraWorld supplies the global action manager, camera manager and entity registry that the
 * first test's camera is registered with. The two tests differ in who owns the sound manager: in
 * the first the global slot is empty and the resources make their own, in the second one is
 * installed beforehand and its sheet references are counted to see that it outlives them.
 */
#include "src/minigame/07Bowling/bowling_resource.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "tests/support/bowling_sound_recorder.h"

namespace {

using namespace mng_bowling;

// A live action manager with its camera manager and an entity registry, torn down again at the end.
struct CameraWorld {
    // Deleted by hand in the destructor body, which runs before the registry member is destroyed,
    // so the actions end while the registry still exists.
    CActionManager* actions = new CActionManager();
    CActEntityManager registry;
    CActionCameraManager* cameras = nullptr;
    CameraWorld() {
        // Both globals have to point at this world first, because CreateAction is a free function
        // that is given no manager.
        g_pActionManager = actions;
        g_pEntityManager = &registry;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    }
    ~CameraWorld() {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        g_pEntityManager = nullptr;
    }
    bool Listed(const void* entity) {
        for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
            if (registry.ActiveAt(i) == entity) return true;
        return false;
    }
};

TEST(BowlingResources, InitializeMakesTheSoundCameraHeatActionsAndStylesAndReleaseTakesThemAway) {
    CameraWorld w;
    ASSERT_NE(w.cameras, nullptr);
    // With the global slot empty, Initialize has to make a sound manager itself.
    CBowlingSoundManager::Set(nullptr);
    CBowlingResourceMng r;
    EXPECT_EQ(r.sound, nullptr);
    EXPECT_EQ(r.camera, nullptr);
    EXPECT_EQ(r.heatActions, nullptr);
    EXPECT_EQ(r.styles, nullptr);
    EXPECT_EQ(r.cameraId, -1);

    ASSERT_EQ(r.Initialize(), 1);
    ASSERT_NE(r.sound, nullptr);
    EXPECT_EQ(CBowlingSoundManager::Get(), r.sound) << "the resources' sound manager is the one every bowling object reaches";
    EXPECT_NE(r.heatActions, nullptr);
    ASSERT_NE(r.styles, nullptr);
    EXPECT_NE(r.styles->GetSet(0), nullptr);
    ASSERT_NE(r.camera, nullptr);
    EXPECT_GE(r.cameraId, 0);
    EXPECT_EQ(r.cameraEntry, r.camera);
    EXPECT_EQ(w.cameras->GetCurrentCamera(), r.camera) << "current at once";
    EXPECT_TRUE(w.Listed(r.camera));
    EXPECT_NE(r.lanes, nullptr);
    EXPECT_NE(r.listener, nullptr);
    ASSERT_GE(r.bowlers.AddBowler(1), 0);

    r.Release();
    EXPECT_EQ(r.sound, nullptr);
    EXPECT_EQ(CBowlingSoundManager::Get(), nullptr) << "the sound manager the resources made is gone";
    EXPECT_EQ(r.heatActions, nullptr);
    EXPECT_EQ(r.styles, nullptr);
    EXPECT_EQ(r.lanes, nullptr);
    EXPECT_EQ(r.listener, nullptr);
    EXPECT_EQ(r.bowlers.Count(), 0u);
    EXPECT_EQ(r.camera, nullptr);
    EXPECT_EQ(r.cameraEntry, nullptr);
    EXPECT_EQ(r.cameraId, -1);
    // Release clears its own pointers at once, but the removal is still only a pending request
    // here; the Update that follows works it off.
    EXPECT_EQ(w.cameras->GetPendingRemovals(), 1u) << "the camera manager removes the camera on request";
    w.cameras->Update();
    w.registry.CompactActive();
    EXPECT_FALSE(w.Listed(r.camera));
}

// Whoever runs the game may install a sound manager of its own first: the resources use it and leave it
// alone, and the bowlers give their voice sheets back through it.
TEST(BowlingResources, AnInstalledSoundManagerIsUsedAndOutlivesTheResources) {
    zelk_test::BowlingSound s;
    {
        CBowlingResourceMng r;
        r.Initialize();
        EXPECT_EQ(r.sound, &s.manager);
        // 0 marks the manager as borrowed, so Release must neither delete it nor empty the global
        // slot.
        EXPECT_EQ(r.ownsSound, 0);
        ASSERT_GE(r.bowlers.AddBowler(1), 0);
        EXPECT_EQ(s.References(1387), 1);
        r.Release();
        EXPECT_EQ(CBowlingSoundManager::Get(), &s.manager);
        EXPECT_EQ(s.References(1387), 0);
        EXPECT_EQ(s.References(1370), 0);
    }
    EXPECT_EQ(s.References(144), 1) << "the installed manager still holds the bowling sheet";
    EXPECT_EQ(CBowlingSoundManager::Get(), &s.manager);
}

}  // namespace
