// A fighter's slash trails: the slash module lives while a trail weapon is held and goes with it, and the
// opening of an attack window files one slash per armed hand on that hand's weapon-bone track, with the
// fighter's side choosing the texture and the combo counting slashes at most 60 frames apart.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/effect/human_slash_effect.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/src/named_skeleton.h"

namespace {
namespace fighter_slash_test {

using hits_test::HitsFighter;

// Bone b of the pose stands at (b, 0, 0).
const float (*SlashBones(Motion::HumanMotion*, uint32_t* count))[16] {
    // The array is static because the caller keeps reading it through the returned pointer after
    // the call ends. Each call refills it with the same values, so repeated calls change nothing.
    static float bones[70][16];
    for (uint32_t b = 0; b < 70; ++b) {
        std::memset(bones[b], 0, sizeof bones[b]);
        // Elements 0, 5, 10 and 15 are the diagonal, so the bone starts as an identity matrix.
        // Element 12 opens row 3, the translation row: bone 7 gets x = 7, and the x found later
        // tells which bone was sampled.
        bones[b][0] = bones[b][5] = bones[b][10] = bones[b][15] = 1.0f;
        bones[b][12] = float(b);
    }
    *count = 70;
    return bones;
}

// A skeleton laid out unlike the standard one: the weapon bones at 3 (right) and 7 (left).
constexpr int32_t kRightAt = 3;
constexpr int32_t kLeftAt = 7;
// A name's place in the list is its bone index, so the two constants above must match the places
// of "buki_r_n" and "buki_l_n". Without the left bone, place 7 gets an ordinary name and the other
// indexes stay put.
std::vector<std::string> WeaponSkeleton(bool withLeft) {
    std::vector<std::string> names = {"bone_a", "bone_b", "bone_c", "buki_r_n", "bone_e",
                                      "bone_f", "bone_g", "buki_l_n", "bone_i", "bone_j"};
    if (!withLeft) names[kLeftAt] = "bone_h";
    return names;
}

// The enemy answer is set by the test, apart from the role, so one fighter can change sides
// between slashes.
class SlashFighter : public HitsFighter {
public:
    explicit SlashFighter(uint8_t role) : HitsFighter(role) {}
    int32_t enemy = 0;
    int32_t IsEnemy() const override { return enemy; }
};

class FighterSlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The motion services are global, so a whole copy is kept and TearDown puts it back.
        // Otherwise later tests would read their bones from SlashBones.
        savedServices = g_HumanMotionServices;
        g_HumanMotionServices.boneMatrices = &SlashBones;
        skeleton.Give(fighter);
        previous = g_pActionManager;
        g_pActionManager = &actions;
        ASSERT_TRUE(EffectSlashParamTable::Create());
        slots.Place(0, &fighter, kRolePlayer);
        // The fixture's motion is declared after the fighter and so is destroyed before it. The
        // fighter's own pointer is kept here and restored in TearDown, so the fighter never
        // outlives the motion it points to.
        ownMotion = fighter.m_motion;
        fighter.m_motion = &motion;
    }
    void TearDown() override {
        fighter.HoldObject(nullptr, 0, 1);
        // Removing the module takes its tracker and its pending slashes off the manager's lists,
        // so this comes before the actions and the parameter table are destroyed.
        RemoveEntityModule(&fighter, kHumanSlashEffectName);
        fighter.m_motion = ownMotion;
        NamedSkeleton::Take(fighter);
        slots.Reset();
        actions.DestroyAll();
        EffectSlashParamTable::Destroy();
        g_pActionManager = previous;
        g_HumanMotionServices = savedServices;
    }
    // One fighter frame: the attack window open or shut.
    void Frame(bool window) {
        // The window is set before the update, which files slashes only when it finds the window
        // newly open. A test that wants a new slash therefore needs a Frame(false) before its
        // Frame(true).
        if (window) fighter.Strike(0x0014, 5);
        else fighter.SetAttackOverride(0, 0, 0);
        fighter.UpdateSlashTrails();
    }
    static void Arm(reactive_object& weapon, uint32_t flags, uint8_t slashKind) {
        weapon.weapon.flags = flags;
        weapon.weapon.slashKind = slashKind;
    }
    // Looked up again on each call, because a frame update can create or remove the module. The
    // result is null while there is none.
    HumanSlashEffect* Module() { return GetHumanSlashEffect(&fighter); }
    static int32_t Count(const EffectList<EffectSlashGenerator>& list) {
        int32_t n = 0;
        // Walks the module's own list through moduleLink. The same generators also wait in the
        // manager's pending list until its update.
        for (const EffectSlashGenerator* g = list.next_owner(); g != nullptr; g = g->moduleLink.next_owner()) ++n;
        return n;
    }

    HumanMotionServices savedServices;
    CActionManager actions;
    CActionManager* previous = nullptr;
    zelk_test::TestFighterSlots slots;
    reactive_object weapons[2];  // outlive the fighter's hands
    NamedSkeleton skeleton{"c_slash", WeaponSkeleton(true)};
    NamedSkeleton oneArmed{"c_slash_right", WeaponSkeleton(false)};
    SlashFighter fighter{kRolePlayer};
    Motion::HumanMotion motion{&fighter, -1};
    Motion::HumanMotion* ownMotion = nullptr;
};

TEST_F(FighterSlashTest, TheModuleLivesWhileATrailWeaponIsHeldAndNeedsBothWeaponBones) {
    reactive_object& plain = weapons[0];
    reactive_object& blade = weapons[1];
    // Both weapons have slash kind 1, so only the flag can explain why one brings the module and
    // the other does not.
    Arm(plain, 0x1000000u, 1);
    Arm(blade, kSlashWeaponFlag, 1);
    Frame(false);
    EXPECT_EQ(Module(), nullptr) << "empty hands";
    fighter.HoldObject(&plain, 1, 1);
    Frame(false);
    EXPECT_EQ(Module(), nullptr) << "a weapon without the trail flag";
    fighter.HoldObject(&blade, 0, 1);
    Frame(false);
    HumanSlashEffect* module = Module();
    ASSERT_NE(module, nullptr) << "the blade in the other hand";
    EXPECT_EQ(module->tracker.owner, &fighter);
    EffectSlashMngr* manager = EffectSlashMngr::GetInstance();
    ASSERT_NE(manager, nullptr) << "the tracker made the manager";
    EXPECT_EQ(manager->trackers.next_owner(), &module->tracker);
    Frame(false);
    EXPECT_EQ(Module(), module) << "kept, not made again";

    fighter.HoldObject(nullptr, 0, 1);
    Frame(false);
    EXPECT_EQ(Module(), nullptr) << "gone with the weapon";
    EXPECT_TRUE(manager->trackers.empty()) << "its tracker left the manager";

    oneArmed.Give(fighter);  // no "buki_l_n" in this model
    fighter.HoldObject(&blade, 1, 1);
    // The direct call reports the failure. The frame after it, with the blade held and the window
    // open, must not leave a half-made module either.
    EXPECT_FALSE(AttachHumanSlashEffect(&fighter));
    Frame(true);
    EXPECT_EQ(Module(), nullptr) << "a failed attachment leaves no module";
}

TEST_F(FighterSlashTest, TheTracksFollowTheBonesNamedForTheWeaponsWhereverTheModelPutsThem) {
    reactive_object& blade = weapons[0];
    Arm(blade, kSlashWeaponFlag, 1);
    fighter.HoldObject(&blade, 1, 1);
    Frame(false);
    HumanSlashEffect* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->tracker.rightBone, kRightAt);
    EXPECT_EQ(module->tracker.leftBone, kLeftAt);

    // Called for its side effect, with the answer ignored. One call adds one sample to each track,
    // hence the counts of 1 below.
    EffectSlashMngr::GetInstance()->IsActive();  // the manager's update samples the tracked bones
    ASSERT_EQ(module->tracker.right.count, 1u);
    ASSERT_EQ(module->tracker.left.count, 1u);
    float world[16];
    fighter.GetWorldMatrix(world);
    // Row 3 of bone b in the world: (b, 0, 0, 1) times the fighter's matrix.
    const auto worldX = [&](int32_t b) { return float(b) * world[0] + world[12]; };
    // With an identity fighter matrix these would be 3 and 7. The two differ, so swapped tracks
    // would fail.
    EXPECT_FLOAT_EQ(module->tracker.right.Matrix(0)[3][0], worldX(kRightAt));
    EXPECT_FLOAT_EQ(module->tracker.left.Matrix(0)[3][0], worldX(kLeftAt));
}

TEST_F(FighterSlashTest, AnOpeningAttackWindowFilesOneSlashPerArmedHandOnItsTrack) {
    reactive_object& left = weapons[0];
    reactive_object& right = weapons[1];
    // The different kinds also mark the hands: the loop below takes kind 1 for hand 0 and kind 2
    // for hand 1.
    Arm(left, kSlashWeaponFlag, 1);    // "A"
    Arm(right, kSlashWeaponFlag, 2);   // "B"
    fighter.HoldObject(&left, 0, 1);
    fighter.HoldObject(&right, 1, 1);
    // Makes the module with the window still shut, so the next frame counts as an opening.
    Frame(false);
    HumanSlashEffect* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Count(module->generators), 0);
    Frame(true);
    ASSERT_EQ(Count(module->generators), 2) << "one slash per hand";
    for (const EffectSlashGenerator* g = module->generators.next_owner(); g != nullptr; g = g->moduleLink.next_owner()) {
        const bool leftHand = g->request.kind == 1;
        EXPECT_EQ(g->request.track, leftHand ? &module->tracker.left : &module->tracker.right) << g->request.kind;
        EXPECT_EQ(g->request.textureSelector, 1) << "the player's side";
        EXPECT_EQ(g->request.tip[3], 1.0f);
    }
    EXPECT_EQ(module->generators.next_owner()->request.kind, 2) << "the newest at the front: hand 1 last";
    Frame(true);
    EXPECT_EQ(Count(module->generators), 2) << "a window that stays open files nothing more";

    // The manager's update turns the slashes into trails (or drops them) and empties both lists.
    EffectSlashMngr::GetInstance()->IsActive();
    EXPECT_EQ(Count(module->generators), 0);
    EXPECT_TRUE(EffectSlashMngr::GetInstance()->pending.empty());
}

TEST_F(FighterSlashTest, SideKindAndComboOfTheFiledSlash) {
    reactive_object& blade = weapons[0];
    fighter.HoldObject(&blade, 1, 1);
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t enemy;
        uint32_t framesSinceLast;
        int32_t filed;         // generators made
        int32_t selector;      // texture selector of the slash
        uint32_t combo;
    };
    // The rows share one fighter and must run in this order, since the combo carries over: a gap
    // of 60 gives 1, then 10 gives 2, then 61 is past the limit and gives 0.
    const Case cases[] = {
        {"first slash", 1, 0, 1000, 1, 1, 0},
        {"60 frames later: a combo", 1, 0, 60, 1, 1, 1},
        {"the combo grows", 1, 1, 10, 1, 0, 2},
        {"61 frames later: a new start", 1, 1, 61, 1, 0, 0},
        {"a kind without a row files nothing", 3, 0, 5, 0, 0, 0},
        {"no slash kind", 0, 0, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Arm(blade, kSlashWeaponFlag, c.kind);
        fighter.enemy = c.enemy;
        // Shuts the window so that the next frame opens it again. The module exists even for kinds
        // 0 and 3, because the weapon's flag alone decides that.
        Frame(false);
        HumanSlashEffect* module = Module();
        ASSERT_NE(module, nullptr) << c.name;
        while (EffectSlashGenerator* g = module->generators.next_owner()) delete g;
        // Moved on after the old slashes are deleted and before the window opens, so the new slash
        // sees exactly the row's gap.
        actions.m_frameCounter += c.framesSinceLast;
        Frame(true);
        ASSERT_EQ(Count(module->generators), c.filed) << c.name;
        // With nothing filed there is no request to read, and the list's front would be null.
        if (c.filed == 0) continue;
        const EffectSlashRequest& r = module->generators.next_owner()->request;
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.textureSelector, c.selector) << c.name;
        EXPECT_EQ(r.combo, c.combo) << c.name;
    }
    // A missing weapon counts as success, while a hand number out of range is refused with false.
    EXPECT_TRUE(fighter.AddSlashTrailFor(1, 1, nullptr, nullptr)) << "no weapon: nothing to do";
    EXPECT_FALSE(Module()->AddTrail(1, 2, &blade, nullptr)) << "only hands 0 and 1";
}

TEST_F(FighterSlashTest, DeletingTheModuleTakesItsPendingSlashesOutOfTheManager) {
    reactive_object& blade = weapons[0];
    Arm(blade, kSlashWeaponFlag, 1);
    fighter.HoldObject(&blade, 1, 1);
    Frame(false);
    // The manager's update is not run after this frame, so the slash is still pending when the
    // module is removed.
    Frame(true);
    ASSERT_NE(Module(), nullptr);
    ASSERT_EQ(Count(Module()->generators), 1);
    EffectSlashMngr* manager = EffectSlashMngr::GetInstance();
    ASSERT_FALSE(manager->pending.empty());
    RemoveEntityModule(&fighter, kHumanSlashEffectName);
    EXPECT_TRUE(manager->pending.empty());
    EXPECT_TRUE(manager->trackers.empty());
    manager->IsActive();  // nothing left to generate from freed memory
}

}  // namespace fighter_slash_test
}  // namespace
