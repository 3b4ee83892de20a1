// The vault special actions (kinds 10 and 11) carry the fighter from the first entity to the second along the
// path the vault motion's root takes, read from the motion's data on the root bank.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/keyed_object_factory.h"
#include "src/fighter/fighter_motion_view.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace vault_test {

constexpr int32_t kVaultCode = 96;    // the kind-10 vault's code in the moveset
constexpr int32_t kVaultMotion = 40;  // the moveset's motion for it
int32_t VaultMoveset(int32_t, int32_t code) { return code == kVaultCode ? kVaultMotion : 0; }

vqd::cgs_model* g_rootModel = nullptr;
vqd::cgs_model* RootBank(int32_t bank) { return bank == Motion::kRootBank ? g_rootModel : nullptr; }

class Vaults : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        zelk_test::gmd_spec skeleton;
        skeleton.name = "vaultbank";
        skeleton.meshes = 0;
        for (const char* n : {"center_n", "kosi_n"}) {
            zelk_test::gmd_node node;
            node.name = n;
            skeleton.nodes.push_back(node);
        }
        skeleton.nodes[0].first_child = 1;
        skeleton.bones = 2;
        const std::vector<uint8_t> model = zelk_test::gmd_build(skeleton);
        g_rootModel = vqd::cgs_model_create(model.data(), model.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_rootModel, nullptr);
        MotionManager::SetBankModelSource(RootBank);
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec properties;
        properties.data_names = {"vault"};
        for (int32_t i = 0; i <= kVaultMotion; ++i)
            properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(properties, false);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        motions->OnFirstFrame();
        // Over its 20 frames the root swings out to the side and back: (0, 0, 0) -> (1, 0, 1) at frame 10 ->
        // (0, 0, 2) at frame 20.
        zelk_test::gmt_spec file;
        file.name = "vaultdata";
        zelk_test::gmt_motion m;
        m.length = 20;
        m.key_times = {{0, 10, 20}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 0, 1, 0, 0, 2})}}}};
        file.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(file);
        motions->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);

        saved = g_pActionManager;
        g_pActionManager = &actions;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        SetMovesetResolver(&VaultMoveset);
    }
    void TearDown() override {
        SetMovesetResolver(nullptr);
        actions.DestroyAll();
        g_pActionManager = saved;
        g_ReactiveObjectFactory = nullptr;
        motions.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_rootModel);
        g_rootModel = nullptr;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    Fighter* PlaceFighter(int32_t slot) {
        FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
        r.slot = uint8_t(slot);
        auto* f = new Fighter(r, fighters);
        f->OnSetup();
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = kRoleEnemy;
        return f;
    }
    reactive_object* Spawn(float x, float z) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName("CAN", 0, 1, 1, &id);
        o->SetPosition(EntityVec4{x, 0, z, 0});
        return o;
    }

    std::unique_ptr<MotionManager> motions;
    CActionManager* saved = nullptr;
    CActionManager actions;
    CActionFighterManager* fighters = nullptr;
    CActArmsDispose* arms = nullptr;
};

TEST_F(Vaults, TheVaultFollowsTheMotionsRootPathFromTheFirstEntityToTheSecond) {
    // The entities stand 4 apart along +x: the root's run of 2 along z is turned a quarter and doubled, so
    // its swing to +x becomes a swing to -z.
    reactive_object* from = Spawn(0.0f, 0.0f);
    reactive_object* to = Spawn(4.0f, 0.0f);
    Fighter* f = PlaceFighter(5);
    f->SetPosition(EntityVec4{-0.5f, 0, 0.25f, 0});
    f->RequestSpecialAction(10, int32_t(from->GetId()), int32_t(to->GetId()));
    f->UpdateStateChange();
    ASSERT_EQ(f->GetState(), kStateSpecial);
    ASSERT_EQ(f->bodyMotion.code, kVaultMotion);
    f->bodyMotion.length = 20.0f;
    struct Case {
        float frame, x, z;
    } const cases[] = {
        {0.0f, 0.0f, 0.0f},    // on the first entity
        {5.0f, 1.0f, -1.0f},   // root (0.5, 0, 0.5)
        {10.0f, 2.0f, -2.0f},  // the widest point of the swing
        {15.0f, 3.0f, -1.0f},  // root (0.5, 0, 1.5)
        {20.0f, 4.0f, 0.0f},   // on the second entity at the motion's end
    };
    int32_t heading = 0;
    for (const Case& c : cases) {
        f->bodyMotion.frame = c.frame;
        f->SpecialUpdate();
        EntityVec4 p;
        f->GetPosition(&p);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << "frame " << c.frame;
        EXPECT_NEAR(p.z, c.z, 1e-4f) << "frame " << c.frame;
        // Facing the second entity from where it stands; on it, the heading it came in with stays.
        if (c.frame < 20.0f) heading = f->SpecialDirectionTo(EntityVec4{4.0f, 0, 0, 0}) & 0xFFFF;
        EXPECT_EQ(f->GetAngle() & 0xFFFF, heading) << "frame " << c.frame;
    }
}

}  // namespace vault_test
}  // namespace
