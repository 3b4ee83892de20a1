// The enemy class: set-up, the AI step, defeat credit, skills, movesets, grab kinds, the blocking wall and
// the placements near the target and out of view; and the ally and training-dummy classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/entity/wall.h"
#include "src/hud/enemy_gauge.h"
#include "tests/support/hud_actions.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/entity/entity_registry.h"
#include "src/human_draw.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_particle_generators.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"
#include "src/colosseum/fighter_training.h"
#include "tests/support/arena_state_scope.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/translator.h"
#include "src/fighter/enemy_points.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/human_hands.h"
#include "src/vosk_physics/character_cylinder.h"
#include "src/vosk_physics/physics_world.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "tests/src/fighter/enemy_fixture.h"
#include "tests/support/fighter_slots.h"

using enemy_fixture::Rec;

TEST(EnemySetup, HealthFromTheRecord) {
    struct Case {
        uint16_t baseA, start, hp, maxHp;
    } cases[] = {{300, 0, 300, 300}, {300, 120, 120, 300}, {300, 500, 300, 300}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        FighterSpawnRecord r = Rec(4, kRoleEnemy, c.baseA);
        r.startHp = c.start;
        Enemy e(r);
        e.OnSetup();
        EXPECT_EQ(e.GetHealth(), c.hp) << c.baseA << "/" << c.start;
        EXPECT_EQ(e.GetMaxHealth(), c.maxHp) << c.baseA << "/" << c.start;
        EXPECT_EQ(e.GetHealthPercent() >= 0.0f, true);
    }
}

TEST(EnemySetup, TheDropItemIsNotTakenForStartingHealth) {
    // The drop item and the starting HP sit side by side at the end of the record; a snapshot stores the
    // fighter's health in the second one.
    FighterSpawnRecord r = Rec(4, kRoleEnemy, 300);
    r.dropItem = 57;
    Enemy fresh(r);
    fresh.OnSetup();
    EXPECT_EQ(fresh.GetHealth(), 300);
    EnemyDisposeRecord snapshot{};
    std::memcpy(static_cast<void*>(&snapshot), &r, sizeof snapshot);
    snapshot.half170 = 75;
    std::memcpy(static_cast<void*>(&r), &snapshot, sizeof r);
    Enemy restored(r);
    restored.OnSetup();
    EXPECT_EQ(restored.GetHealth(), 75);
    EXPECT_EQ(restored.GetSpawnRecord().dropItem, 57);
}

TEST(EnemySetup, KindInputModeControlAndFlags) {
    Enemy e(Rec(200));
    e.OnSetup();
    EXPECT_EQ(e.GetFighterKind(), 4);
    EXPECT_EQ(e.GetInputMode(), 1);
    ASSERT_NE(e.GetControl(), nullptr);
    EXPECT_EQ(e.GetControl()->fighter, &e);
    EXPECT_EQ(e.GetControl()->currentSequence, 244u);
    EXPECT_EQ(e.attributeFlags & ((1u << 2) | (1u << 8)), (1u << 2) | (1u << 8));  // role 2
    EXPECT_EQ(e.GetMapIconKind(), 2);

    Enemy boss(Rec(34, kRoleNamedEnemy));
    boss.OnSetup();
    EXPECT_EQ(boss.GetMapIconKind(), 3);
    EXPECT_TRUE(boss.attributeFlags & (1u << 10));
    EXPECT_TRUE(boss.attributeFlags & (1u << 11));
    EXPECT_EQ(boss.GetControl()->cooldownCap, 50);

    const uint8_t saved = g_gameDifficultyStandIn;
    g_gameDifficultyStandIn = 0;
    Enemy easyBoss(Rec(34, kRoleNamedEnemy));
    easyBoss.OnSetup();
    EXPECT_FALSE(easyBoss.attributeFlags & (1u << 10));
    EXPECT_FALSE(easyBoss.attributeFlags & (1u << 11));
    EXPECT_FLOAT_EQ(easyBoss.takenScale, 1.0f);
    Enemy easyThug(Rec(4));
    easyThug.OnSetup();
    EXPECT_FLOAT_EQ(easyThug.takenScale, 1.5f);
    EXPECT_EQ(easyThug.GetControl()->easyMode, 1);
    g_gameDifficultyStandIn = saved;
}

TEST(EnemySetup, TheSaveDataDifficultyByteHoldsOverTheStandIn) {
    // With the save data present its difficulty byte decides: 0 makes a thug easy even when the stand-in
    // says normal, and 1 keeps it normal when the stand-in says easy.
    struct Case {
        uint8_t standIn, saveByte;
        float takenScale;
    } cases[] = {{1, 0, 1.5f}, {0, 1, 1.0f}};
    const uint8_t saved = g_gameDifficultyStandIn;
    for (const Case& c : cases) {
        auto save = std::make_unique<CSaveData>();
        save->Record()[game_data::kDifficultyAt] = c.saveByte;
        g_pSaveData = save.get();
        g_gameDifficultyStandIn = c.standIn;
        EXPECT_EQ(GetGameDifficulty(), c.saveByte);
        Enemy thug(Rec(4));
        thug.OnSetup();
        EXPECT_FLOAT_EQ(thug.takenScale, c.takenScale) << int(c.saveByte);
        g_pSaveData = nullptr;
    }
    g_gameDifficultyStandIn = saved;
    EXPECT_EQ(GetGameDifficulty(), saved);
}

// An enemy of kind 15 set up with its blocking wall at (3, 0, 4); its release takes the wall away.
class EnemyWall : public testing::Test {
protected:
    void SetUp() override {
        enemy_fixture::PlaceAt(e, 3.0f, 4.0f);
        e.m_motion = &motion;
        motion.collision.SetEnabled(true);  // a fighter's motion comes with its body collision on
        e.OnSetup();
        ASSERT_NE(e.wall, nullptr);
    }
    void TearDown() override {
        e.ReleaseAttachments();
        EXPECT_EQ(e.wall, nullptr);
        e.m_motion = nullptr;
    }
    Enemy e{Rec(15)};
    Motion::HumanMotion motion{&e, -1};
};

// The wall's cylinder is a body of the physics world where the enemy stands, so the characters that walk
// into it are stopped.
TEST_F(EnemyWall, TheWallsCylinderStandsInThePhysicsWorld) {
    ops::CharactorShapeCylinder* body = e.wall->shape.body;
    ASSERT_NE(body, nullptr) << "the physics world holds the wall's body";
    const ct::vec4 made = body->GetCentre();
    EXPECT_NEAR(made.x, e.wall->shape.position[0], 1e-4f);
    EXPECT_NEAR(made.z, e.wall->shape.position[2], 1e-4f);
    // It carries a walking character's ground offset, its bottom sphere touching down just below its feet.
    EXPECT_FLOAT_EQ(body->motion.w, Motion::kStepHeight);
    EXPECT_NEAR(body->axis_bottom.y, e.m_position.y + 0.35f - 0.37f, 1e-4f);
    // It follows the wall entity: the body goes where the wall stands, at the same height above its feet.
    e.wall->entity->SetPosition(EntityVec4{5.0f, 1.5f, 6.0f, 1.0f});
    e.RegenerateHealth();
    EXPECT_EQ(e.wall->shape.moves, 1u);
    EXPECT_NEAR(body->axis_bottom.x, 5.0f, 1e-4f);
    EXPECT_NEAR(body->axis_bottom.y, 1.5f - 0.02f, 1e-4f) << "the move keeps the wall standing on the ground";
    EXPECT_NEAR(body->axis_bottom.z, 6.0f, 1e-4f);
    EXPECT_NEAR(body->GetCentre().y, 1.5f - 0.02f + 0.65f, 1e-4f);
}

// A wall still standing when the physics world shuts down lets its body go and keeps following its enemy
// without one; releasing it afterwards frees nothing twice.
TEST_F(EnemyWall, HoldsNoBodyOnceThePhysicsWorldIsGone) {
    ASSERT_NE(e.wall->shape.body, nullptr);
    ops::PhysicsShutdown();
    e.wall->entity->SetPosition(EntityVec4{5.0f, 0.0f, 6.0f, 1.0f});
    e.RegenerateHealth();
    EXPECT_EQ(e.wall->shape.body, nullptr);
    EXPECT_EQ(e.wall->shape.moves, 1u);
    EXPECT_FLOAT_EQ(e.wall->shape.position[0], 5.0f);
}

TEST_F(EnemyWall, KindFifteenCarriesAWallUntilDetached) {
    EXPECT_TRUE(e.IsBlockingHit());
    // It stands on the ground in position mode 2 with its body collision off.
    ASSERT_NE(e.m_motion, nullptr);
    EXPECT_FALSE(e.m_motion->collision.IsEnabled());
    EXPECT_TRUE(e.m_motion->groundCollision);
    EXPECT_EQ(e.m_motion->GetPositionMode(), 2);
    EXPECT_TRUE(e.wall->shape.created);
    EXPECT_FLOAT_EQ(e.wall->shape.radius, 0.35f);
    EXPECT_FLOAT_EQ(e.wall->shape.height, 2.0f);
    EXPECT_EQ(e.wall->shape.group, 4);
    EXPECT_EQ(e.wall->shape.collisionMask, 0xFFFFu);
    // The shape follows the wall entity by its reference point (ground offset + radius up), and is still
    // afterwards.
    e.RegenerateHealth();
    EXPECT_FLOAT_EQ(e.wall->shape.position[1], Motion::kStepHeight + 0.35f);
    EXPECT_EQ(e.wall->shape.moves, 1u);
    e.RegenerateHealth();
    EXPECT_EQ(e.wall->shape.moves, 1u);
}

namespace {
namespace enemy_class_registry {

// An action tree holding the entity registry, for as long as the scope lives; the entities a test makes must
// go before it.
struct RegistryScope {
    RegistryScope() : saved(g_pActionManager), actions(new CActionManager()) {
        g_pActionManager = actions;
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    }
    ~RegistryScope() {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    CActionManager* saved;
    CActionManager* actions;
};

}  // namespace enemy_class_registry
}  // namespace

// The wall is an entity like those the stage places: named "Wall", its making and its end each counted as
// an entity change, and never entered in the registry's id tree (it has no id), so nothing of it is left
// there once it is gone.
TEST(EnemyWallEntity, IsNamedCountedAndLeavesNothingInTheRegistry) {
    enemy_class_registry::RegistryScope registry;
    ASSERT_NE(g_pEntityManager, nullptr);
    ASSERT_EQ(g_pEntityManager->FindById(kEntityNoId), nullptr);
    Enemy e{Rec(15)};
    Motion::HumanMotion motion{&e, -1};
    e.m_motion = &motion;
    const uint32_t before = g_EntityChangeCounter;
    const uint64_t active = g_pEntityManager->ActiveCount();
    e.OnSetup();
    ASSERT_NE(e.wall, nullptr);
    ASSERT_NE(e.wall->entity, nullptr);
    EXPECT_STREQ(e.wall->entity->GetName(), "Wall");
    EXPECT_EQ(g_EntityChangeCounter, before + 1);
    EXPECT_EQ(g_pEntityManager->FindById(kEntityNoId), nullptr) << "the wall has no id to be found by";
    e.ReleaseAttachments();
    EXPECT_EQ(e.wall, nullptr);
    EXPECT_EQ(g_EntityChangeCounter, before + 2);
    EXPECT_EQ(g_pEntityManager->FindById(kEntityNoId), nullptr);
    EXPECT_EQ(g_pEntityManager->ActiveCount(), active);
    e.ResetMotionCollision();  // no wall left: nothing more is counted
    EXPECT_EQ(g_EntityChangeCounter, before + 2);
    e.m_motion = nullptr;
}

TEST(EnemySetup, AnEnemyWithoutAnEventMotionStartsInItsIdleWithTheLayerItsMovesetGives) {
    // Set-up plays the idle and chooses the layer anew: the moveset's layer of type 0 (entry 335), none
    // when the moveset has none; whatever layer the fighter carried before is gone.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;  // no mission of the kind that gives enemies event motions
    static int32_t s_entry335 = 0;
    SetMovesetResolver([](int32_t moveset, int32_t code) {
        return moveset == kEnemyDefaultMoveset && code == 335 ? s_entry335 : 0;
    });
    for (int32_t entry335 : {0, 4628}) {
        s_entry335 = entry335;
        Enemy e(Rec(4));
        e.fightMotion.layerMotion = 777;
        e.OnSetup();
        EXPECT_EQ(e.GetEventMotion(), 0);
        EXPECT_EQ(e.fightMotion.layerMotion, entry335) << entry335;
    }
    SetMovesetResolver(nullptr);
    MissionAttributeStandIn = savedAttributes;
}

TEST(EnemySetup, TheSlotsIdleAndLayerVariantsReachTheSetUpLayer) {
    // The moveset hook picks per-slot variants of the moveset's idle (entry 220) and layer (entry 335); the
    // set-up layer (type 0) then plays the first variant chosen, else the moveset's own layer.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    static int32_t s_entry220 = 0, s_entry335 = 0;
    SetMovesetResolver([](int32_t moveset, int32_t code) {
        if (moveset != kEnemyDefaultMoveset) return 0;
        return code == 220 ? s_entry220 : (code == 335 ? s_entry335 : 0);
    });
    struct Case {
        int32_t entry220, entry335;
        uint8_t slot;
        int32_t layer;
    };
    static const Case kCases[] = {
        {0, 0, 1, 306},          {0, 0, 2, 307},           {0, 4628, 3, 4628},   {284, 0, 4, 4595},
        {284, 0, 5, 4596},       {284, 0, 6, 284},         {4594, 0, 7, 4593},   {4594, 0, 8, 4594},
        {100, 4628, 1, 4629},    {100, 4628, 2, 4630},     {100, 4628, 0, 4628}, {100, 0, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.entry220 << " " << c.entry335 << " slot " << int(c.slot));
        s_entry220 = c.entry220;
        s_entry335 = c.entry335;
        FighterSpawnRecord r = Rec(4);
        Enemy e(r);
        e.slot = c.slot;
        e.OnSetup();
        EXPECT_EQ(e.fightMotion.layerMotion, c.layer);
    }
    SetMovesetResolver(nullptr);
    MissionAttributeStandIn = savedAttributes;
}

TEST(EnemySetup, AFighterThatReplacesAPersonInAStreetEncounterTakesOverHisMotionAndLook) {
    // A record that names a person in the world takes over his motion while a street encounter runs: once
    // the group is engaged or fought, his motion and its time with the layer cleared; while it still waits,
    // his whole motion (layer and speed too). Either way his colours and hand 0 follow.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    constexpr uint32_t kPersonId = 0x00D70001u;
    struct Case {
        bool encounter;
        int8_t slotState;  // -1: every slot free
        bool fromEntity, personThere;
        bool takesOver, keepsLayer;
    };
    static const Case kCases[] = {
        {false, -1, true, true, false, false},  // no encounter action
        {true, -1, true, true, false, false},   // nothing running
        {true, 2, false, true, false, false},   // the record does not name the person
        {true, 2, true, false, false, false},   // no one in the world has the record's id
        {true, 1, true, true, true, true},      // waiting: the whole motion
        {true, 2, true, true, true, false},     // engaged
        {true, 3, true, true, true, false},     // fought
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.encounter << " " << int(c.slotState) << " " << c.fromEntity << " "
                                        << c.personThere);
        CActionRandomEncount* encounters = nullptr;
        if (c.encounter) {
            encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
            ASSERT_NE(encounters, nullptr);
            if (c.slotState >= 0) encounters->GetSlot(7)->state = uint8_t(c.slotState);
        }
        Enemy person(Rec(4));
        Motion::HumanMotion personMotion{&person, -1};
        person.m_motion = &personMotion;
        person.OnSetup();
        person.m_motion->ChangeMotion(1234);
        person.m_motion->requestedStartFrame = 12.5f;
        person.m_motion->SetLayerMotion(55, 6);
        person.m_motion->SetSpeedScale(0.8f);
        auto* look = new CHumanDraw();
        look->m_colourScale = 0.6f;
        look->m_effectColour[1] = 0.25f;
        delete person.m_humanDraw;
        person.m_humanDraw = look;
        person.SetIdFromValue(kPersonId);
        g_pEntityManager->RegisterId(&person);

        FighterSpawnRecord r = Rec(4);
        r.entityNumber = int32_t(c.personThere ? kPersonId : kPersonId + 1);
        if (c.fromEntity) r.flags |= kSpawnFromEntity;
        Enemy e(r);
        delete e.m_humanDraw;  // the record's draw, replaced by a bare one
        e.m_humanDraw = new CHumanDraw();
        Motion::HumanMotion motion{&e, -1};
        e.m_motion = &motion;
        motion.collision.SetCylinderFlag(true);
        e.OnSetup();
        ASSERT_NE(e.m_humanDraw, nullptr);
        EXPECT_EQ(e.m_motion->GetMotionId() == 1234, c.takesOver);
        EXPECT_EQ((motion.collision.Flags() & Motion::kCollisionCylinderFlag) == 0, c.takesOver);
        EXPECT_EQ(e.m_motion->requestedStartFrame == 12.5f, c.takesOver);
        EXPECT_EQ(e.m_motion->layerMotion, c.keepsLayer ? 55 : 0);
        EXPECT_EQ(e.m_motion->GetSpeedScale(), c.keepsLayer ? 0.8f : 1.0f);
        EXPECT_EQ(e.m_humanDraw->m_colourScale, c.takesOver ? 0.6f : 1.0f);
        EXPECT_EQ(e.m_humanDraw->m_effectColour[1], c.takesOver ? 0.25f : 1.0f);
        EXPECT_EQ(e.handRefreshes[0] > person.handRefreshes[0], c.takesOver);

        e.m_motion = nullptr;
        person.m_motion = nullptr;
        g_pEntityManager->UnregisterId(&person);
        if (encounters != nullptr) actions->DestroyAction(encounters);
    }
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
    MissionAttributeStandIn = savedAttributes;
}

TEST(EnemySetup, AnEnemyTakesItsEntityControllerWithItWhenItGoes) {
    struct CountingController : translator {
        explicit CountingController(int32_t* gone) : gone(gone) {}
        ~CountingController() override { ++*gone; }
        int32_t* gone;
    };
    int32_t gone = 0;
    {
        auto e = std::make_unique<Enemy>(Rec(4));
        e->OnSetup();
        e->SetTranslator(new CountingController(&gone));
    }
    EXPECT_EQ(gone, 1);
}

TEST(EnemySetup, OnlyKindFifteenCarriesAWall) {
    Enemy plain(Rec(4));
    plain.OnSetup();
    EXPECT_EQ(plain.wall, nullptr);
}

// A beaten wall enemy lying on the ground starts to leave: its wall comes down with its motion collision's
// reset, and its auras go out.
TEST(EnemySetup, ABeatenWallEnemyTakesItsWallDownWhenItStartsToLeave) {
    Enemy e(Rec(15));
    enemy_fixture::PlaceAt(e, 3.0f, 4.0f);
    Motion::HumanMotion motion(&e, -1);
    e.m_motion = &motion;
    e.OnSetup();
    ASSERT_NE(e.wall, nullptr);
    e.auraMask = (1u << 3) | (1u << 12);
    e.Kill();
    e.phase = 3;  // lying
    e.DownLateUpdate();
    EXPECT_TRUE(e.IsLeaving());
    EXPECT_EQ(e.leaveCountdown, 255);
    EXPECT_EQ(e.wall, nullptr);
    EXPECT_EQ(e.auraMask, 0u);
    e.m_motion = nullptr;
}

static int32_t EnemyClassThinkCalls = 0;
static int32_t EnemyClassThink(EnemyControl&, const EnemySituation&, FighterInputRecord& in) {
    ++EnemyClassThinkCalls;
    in.held = 0x01;
    in.stickAngle = 0x4000;
    return 1;
}

TEST(EnemyAiStep, LockedManagerEmptiesTheInputAndSkipsTheAi) {
    zelk_test::TestFighterSlots slots;
    Fighter player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    Enemy e(Rec(4));
    slots.Place(3, &e, kRoleEnemy);
    e.OnSetup();
    e.GetControl()->think = &EnemyClassThink;
    e.GetControl()->thinkOffMask = 0;
    EnemyClassThinkCalls = 0;

    e.PushInputHistory();
    EXPECT_EQ(EnemyClassThinkCalls, 1);
    EXPECT_EQ(e.inputRecord.held, 0x01);
    EXPECT_EQ(e.inputRecord.pressed, 0x01);
    EXPECT_EQ(e.inputRecord.stickHeading, uint16_t((e.m_angle - 0x4000) & 0xFFFF));

    SetFighterManagerLocked(1);
    e.PushInputHistory();
    SetFighterManagerLocked(0);
    EXPECT_EQ(EnemyClassThinkCalls, 1);
    EXPECT_EQ(e.inputRecord.held, 0);
    for (const FighterInputRecord& h : e.inputHistory) EXPECT_EQ(h.held, 0);
}

TEST(EnemyAiStep, TurnsAQuarterTowardsItsLockOnTarget) {
    zelk_test::TestFighterSlots slots;
    Fighter player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    Enemy e(Rec(4));
    slots.Place(2, &e, kRoleEnemy);
    e.OnSetup();
    e.lockOnSlot = 0;
    enemy_fixture::PlaceAt(e, 0.0f, 0.0f);
    enemy_fixture::PlaceAt(player, 5.0f, 0.0f);
    e.m_angle = 0;
    e.state = 0;
    const int32_t diff = int16_t(uint16_t(GetFighterManager()->GetRelativeDirection(2, 0)));
    e.PushInputHistory();
    EXPECT_EQ(int16_t(uint16_t(e.m_angle)), int16_t(diff / 4));
    // No turning while another state runs, nor with turning switched off.
    e.state = 3;
    const int32_t before = e.m_angle;
    e.PushInputHistory();
    EXPECT_EQ(e.m_angle, before);
}

TEST(EnemyDefeat, CreditNeedsThePlayerForHitsThrowsObjectsAndWeapons) {
    zelk_test::TestFighterSlots slots;
    struct CountingPlayer : Fighter {
        using Fighter::Fighter;
        int32_t frameEvents = 0;
        void CountFrameEvent() override { ++frameEvents; }
    } player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 1);
    struct Case {
        uint32_t damageFlags;
        bool playerInMask;
        uint8_t lastAttacker;
        bool credited;
    } cases[] = {
        {0, false, 255, true},             // nothing says who
        {1u << 0, false, 255, false},      // a hit by someone else
        {1u << 0, true, 255, true},        // the player's hit
        {1u << 3, false, 255, false},      // a thrown object the player did not throw
        {1u << 3, true, 255, true},
        {1u << 7, false, 255, false},
        {1u << 5, false, 255, true},       // bit 5 always credits
        {1u << 4, false, 7, false},        // last blow by someone else
        {1u << 4, false, 1, true},
    };
    for (const Case& c : cases) {
        Enemy e(Rec(4));
        e.OnSetup();
        e.stepValue = 100;
        e.damageFlags = c.damageFlags;
        e.hitMaskObject = c.playerInMask ? SlotBit(1) : 0;
        e.lastAttackerSlot = c.lastAttacker;
        EnemyPointsLedger& ledger = GetEnemyPointsLedger();
        const uint32_t credits = ledger.credits;
        CProtagonistRecord* record = CProtagonistRecord::Get(kProtagonistCurrent);
        ASSERT_NE(record, nullptr);
        const uint32_t defeated = record->defeatedEnemies;
        const int32_t frameEvents = player.frameEvents;
        e.OnKnockOut();
        EXPECT_EQ(ledger.credits - credits, c.credited ? 1u : 0u) << c.damageFlags << " " << c.playerInMask;
        EXPECT_EQ(player.frameEvents - frameEvents, c.credited ? 1 : 0) << "the player counts each credit";
        EXPECT_EQ(record->defeatedEnemies, defeated + 1) << "every knock-out counts, credited or not";
    }
}

TEST(EnemyDefeat, TheCurrentProtagonistsRecordCountsKnockOutsUpToItsCap) {
    zelk_test::TestFighterSlots slots;
    Fighter player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    CProtagonistRecord* record = save->GetProtagonistRecord(kProtagonistCurrent);
    ASSERT_NE(record, nullptr);
    struct Case {
        uint16_t before, after;
    } const cases[] = {{0, 1}, {9998, 9999}, {9999, 9999}};
    for (const Case& c : cases) {
        record->defeatedEnemies = c.before;
        Enemy e(Rec(4));
        e.OnSetup();
        e.OnKnockOut();
        EXPECT_EQ(record->defeatedEnemies, c.after) << c.before;
    }
    g_pSaveData = nullptr;
}

TEST(EnemyDefeat, PointsScaleByAbilitiesAndTheMission) {
    zelk_test::TestFighterSlots slots;
    Fighter player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    Enemy e(Rec(4));
    e.OnSetup();
    e.stepValue = 101;
    EnemyPointsLedger& ledger = GetEnemyPointsLedger();
    int64_t before = ledger.points;
    e.CreditDefeat();
    EXPECT_EQ(ledger.points - before, 101);
    player.SetAbility(44, 1);
    player.SetAbility(45, 1);
    before = ledger.points;
    e.CreditDefeat();
    EXPECT_EQ(ledger.points - before, 182);  // 101 x 1.2 x 1.5 = 181.8
    ledger.pointsScaling = 1;
    before = ledger.points;
    e.CreditDefeat();
    ledger.pointsScaling = 0;
    EXPECT_EQ(ledger.points - before, 9);  // 101 x 0.05 x 1.8 = 9.09
}

TEST(EnemyFrameStart, BattleEventThirtyEightProtectsEnemiesOnlyWhileTheMissionsStateWordIsZero) {
    // The frame start marks bit 23 for battle event 38 in any case; bit 5 comes from the battle-event hook,
    // which the mission's state word holds back.
    struct Case {
        int32_t battleEvent;
        int32_t stateWord;
        bool bit5, bit23;
    } const cases[] = {{38, 0, true, true}, {38, 1, false, true}, {37, 0, false, false}};
    EnemyPointsLedger& ledger = GetEnemyPointsLedger();
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        slots.Manager()->battleEventIndex = c.battleEvent;
        ledger.missionStateWord = c.stateWord;
        Enemy e(Rec(4));
        e.OnSetup();
        e.protectFlags = 0;
        e.BeginFrame();
        ledger.missionStateWord = 0;
        slots.Manager()->battleEventIndex = 0;
        EXPECT_EQ((e.protectFlags & (1u << 5)) != 0, c.bit5) << c.battleEvent << "/" << c.stateWord;
        EXPECT_EQ((e.protectFlags & (1u << 23)) != 0, c.bit23) << c.battleEvent << "/" << c.stateWord;
    }
}

TEST(EnemyDefeat, TheCurrentProtagonistRecordTakesThePoints) {
    zelk_test::TestFighterSlots slots;
    Fighter player(Rec(0, kRolePlayer));
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    CProtagonistRecord* record = save->GetProtagonistRecord(kProtagonistCurrent);
    ASSERT_NE(record, nullptr);
    const uint32_t experience = record->GetExperience();
    Enemy e(Rec(4));
    e.OnSetup();
    e.stepValue = 101;
    e.CreditDefeat();
    EXPECT_EQ(record->GetExperience() - experience, 101u);
    // The record's own cap holds.
    e.stepValue = 30000;
    for (int i = 0; i < 9; ++i) e.CreditDefeat();
    EXPECT_EQ(record->GetExperience(), CProtagonistRecord::kExperienceCap);
    g_pSaveData = nullptr;
}

TEST(EnemyTables, HeatActionsUsedAreBoundedToTheTable) {
    Enemy e(Rec(4));
    e.RecordHeatAction(5);
    e.RecordHeatAction(-1);
    e.RecordHeatAction(kEnemyHeatActionCount);
    EXPECT_EQ(e.WasHeatActionUsed(5), 1);
    EXPECT_EQ(e.WasHeatActionUsed(6), 0);
    EXPECT_EQ(e.WasHeatActionUsed(-1), 0);
    EXPECT_EQ(e.WasHeatActionUsed(kEnemyHeatActionCount), 0);
    EXPECT_EQ(e.WasHeatActionUsed(1 << 30), 0);
}

TEST(EnemyTables, MovesetsByHeldKind) {
    Enemy e(Rec(4));
    EXPECT_EQ(e.GetMovesetForHeld(0), 323);
    EXPECT_EQ(e.GetMovesetForHeld(20), 252);
    EXPECT_EQ(e.GetMovesetForHeld(26), 323);
    EXPECT_EQ(e.GetMovesetForHeld(27), 323);  // outside the table: the default moveset
    EXPECT_EQ(e.heldMovesets, nullptr);
    e.SetMovesetForHeld(0, 215);
    EXPECT_EQ(e.GetMovesetForHeld(0), 215);
    EXPECT_EQ(e.GetMovesetForHeld(1), 165);
    // The enemy holds kind 9 now: a new moveset for that kind takes effect at once.
    WeaponParamRecord bat{9, 0};
    e.m_arms.m_held[1] = &bat;
    e.SetMovesetForHeld(9, 142);
    EXPECT_EQ(e.GetMoveset(), 142);
    e.m_arms.m_held[1] = nullptr;
}

// In a training match a trained fighter's skills come from its training (its abilities against the three
// thresholds); outside one, and for every other kind, the kind's own list decides.
TEST(EnemyTables, ATrainedFighterInATrainingMatchOwnsTheSkillsItsTrainingEarned) {
    zelk_test::ArenaStateScope arena;
    FighterTrainingState& training = GetFighterTrainingState();
    const TrainingStats savedLive = training.live;
    ArenaTrainedThresholds[0] = ArenaTrainedThresholds[1] = 70;
    ArenaOpponentParams[0][3] = 70;
    struct Case {
        uint8_t kind;
        int32_t arenaKind;  // -1 no arena match
        uint8_t a, b, c;
        int32_t skill, owned;
    } cases[] = {
        {163, -1, 70, 70, 70, 1, 1},   // the kind's list: skill 1
        {163, -1, 70, 70, 70, 39, 0},
        {163, 14, 70, 70, 70, 39, 1},  // A at 100 % of its threshold
        {163, 14, 70, 70, 70, 1, 1},   // A and C above 70 %
        {163, 14, 30, 70, 70, 1, 0},   // A at 42 %: not owned, whatever the list says
        {166, 20, 70, 40, 70, 48, 1},  // B at 57 %
        {166, 20, 70, 30, 70, 48, 0},
        {163, 2, 70, 70, 70, 39, 0},   // a regular tournament: the list again
        {4, 14, 70, 70, 70, 39, 0},    // not a trained fighter
    };
    for (const Case& c : cases) {
        ArenaModeActive = c.arenaKind >= 0 ? 1 : 0;
        ArenaTournamentKind = c.arenaKind >= 0 ? c.arenaKind : 0;
        training.live.a = c.a;
        training.live.b = c.b;
        training.live.c = c.c;
        Enemy e(Rec(c.kind));
        e.OnSetup();
        EXPECT_EQ(e.HasSkill(c.skill), c.owned) << int(c.kind) << " in " << c.arenaKind << " skill " << c.skill;
    }
    training.live = savedLive;
}

TEST(EnemyTables, SkillsByKindAndFlags) {
    struct Case {
        uint8_t kind;
        int32_t skill;
        int32_t owned;
    } cases[] = {{4, 1, 1},   {4, 2, 0},   {4, 6, 1},   {34, 7, 1},  {36, 1, 1},   {44, 4, 1},  {70, 53, 1},
                 {70, 1, 0},  {73, 70, 1}, {90, 47, 1}, {90, 1, 0},  {95, 5, 1},   {95, 1, 0},  {138, 3, 1},
                 {40, 57, 0}, {40, 1, 0},  {67, 11, 1}, {136, 2, 1}, {172, 3, 1},  {171, 2, 1}};
    for (const Case& c : cases) {
        Enemy e(Rec(c.kind));
        e.OnSetup();
        EXPECT_EQ(e.HasSkill(c.skill), c.owned) << int(c.kind) << " skill " << c.skill;
    }
    Enemy boosted(Rec(40));
    boosted.OnSetup();
    boosted.GetControl()->kindState = 1;
    EXPECT_EQ(boosted.HasSkill(57), 1);
    Enemy flagged(Rec(4));
    flagged.OnSetup();
    flagged.attributeFlags |= 1u << 27;
    flagged.skill63Flag = 1;
    EXPECT_EQ(flagged.HasSkill(8), 1);
    EXPECT_EQ(flagged.HasSkill(63), 1);
}

TEST(EnemyTables, GrabKinds) {
    struct Case {
        int32_t kind, facing, held, variant, grab;
    } cases[] = {{7, 0, 0, 0, 17},   {7, 0, 0, 1, 59},  {34, 0, 0, 0, 15}, {34, 0, 3, 0, 18}, {48, 0, 0, 0, 2},
                 {49, 0, 0, 0, 8},   {83, 0, 0, 0, 8},  {154, 0, 0, 0, 8}, {49, 1, 0, 0, 7},  {48, 1, 0, 0, 1},
                 {4, 0, 0, 0, 15},   {4, 0, 0, 1, 59},  {4, 1, 0, 0, 14},  {4, 1, 0, 1, 58},  {165, 0, 0, 0, 57},
                 {165, 1, 0, 0, 20}, {105, 1, 0, 0, 29}, {152, 0, 0, 0, 19}, {152, 1, 0, 0, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(Enemy::ChooseGrabKindForKind(c.kind, c.facing, c.held, c.variant), c.grab)
            << c.kind << " facing " << c.facing;
}

TEST(EnemyTables, GrabHoldTimeWearsToItsFloor) {
    Enemy e(Rec(4));
    e.grabHoldTime = 20;
    e.grabEscapeCount = 3;
    e.WearGrabHoldTime(8, 60);  // below the floor: raised to it, one more escape press
    EXPECT_EQ(e.GetGrabHoldTime(), 60);
    EXPECT_EQ(e.GetGrabEscapeCount(), 4);
    e.grabHoldTime = 120;
    e.WearGrabHoldTime(8, 60);
    EXPECT_EQ(e.GetGrabHoldTime(), 112);
    EXPECT_EQ(e.GetGrabEscapeCount(), 4);
    e.grabEscapeCount = 0;
    e.grabHoldTime = 10;
    e.WearGrabHoldTime(8, 60);
    EXPECT_EQ(e.GetGrabEscapeCount(), 0);
    EXPECT_FALSE(e.HasEscapeCount());
}

TEST(EnemyTables, ChosenTargetWinsUntilTheFrameEnds) {
    Enemy e(Rec(4));
    e.OnSetup();
    e.lockOnSlot = 6;
    e.chosenTarget = 3;
    EXPECT_EQ(e.ChooseTarget(), 3);
    e.RegenerateHealth();
    EXPECT_EQ(e.chosenTarget, -1);
    EXPECT_EQ(e.ChooseTarget(), e.Fighter::ChooseTarget());  // the fighter's own choice again
}

TEST(EnemyProtection, ImmortalAndBlockingAnswers) {
    Enemy e(Rec(4));
    e.OnSetup();
    EXPECT_EQ(e.IsImmortalNow(), 0);
    e.stateFlags |= kStateFlagFrozen;
    EXPECT_EQ(e.IsImmortalNow(), 1);
    e.stateFlags &= ~kStateFlagFrozen;
    e.aiMotion.part11State2 = 1;
    EXPECT_EQ(e.IsImmortalNow(), 1);
    Enemy sniper(Rec(29));
    sniper.OnSetup();
    EXPECT_EQ(sniper.IsImmortalNow(), 1);
    e.attributeFlags |= 1u << 10;
    EXPECT_EQ(e.IsBlockingHit(), 0);
    e.damageFlags |= 1u << 2;
    EXPECT_EQ(e.IsBlockingHit(), 1);
}

TEST(EnemyProtection, KindsSeventyAndSeventyThreeCanBeTouchedThroughTheirSweepMotions) {
    // A protected attacker leaves the one it hits unturned; kinds 70 and 73 lose that protection in
    // motions 7313-7316 alone.
    struct Case {
        uint8_t kind;
        int32_t motion;
        bool turned;
    } cases[] = {{70, 7313, true}, {73, 7316, true}, {70, 7312, false}, {73, 7317, false}, {4, 7313, false}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        Enemy attacker(Rec(c.kind));
        attacker.OnSetup();
        Fighter victim(Rec(4, kRolePlayer));
        slots.Place(0, &attacker);
        slots.Place(1, &victim, kRolePlayer);
        attacker.m_position.x = 2.0f;
        attacker.aiMotion.part11State2 = 1;  // immortal through its motion
        attacker.aiMotion.motionId = c.motion;
        victim.TurnTowardAttacker(&attacker, 1, 0);
        EXPECT_EQ((victim.m_angle & 0xFFFF) != 0, c.turned) << int(c.kind) << "/" << c.motion;
        EXPECT_EQ((victim.stateFlags & (1u << 9)) != 0, !c.turned) << int(c.kind) << "/" << c.motion;
    }
}

TEST(NpcClass, MortalOnlyInArenasBattleFortySevenAndTwoKinds) {
    struct Case {
        uint8_t kind;
        int32_t arenaKind;
        int32_t battleEvent;
        bool mortal;
    } cases[] = {{4, 0, 0, false}, {78, 0, 0, true}, {177, 0, 0, true}, {4, 4, 0, true},
                 {4, 20, 0, true}, {4, 30, 0, false}, {4, 0, 47, true}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        CActionFighterManager* m = slots.Manager();
        m->battleEventIndex = c.battleEvent;
        ArenaModeFlag = c.arenaKind != 0 ? 1 : 0;
        ArenaTournamentKind = c.arenaKind;
        Npc ally(Rec(c.kind, kRoleNpc, 100));
        ally.OnSetup();
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        m->battleEventIndex = 0;
        ally.pendingDamage = 500;
        ally.ApplyDamage();
        EXPECT_EQ(ally.IsDead() != 0, c.mortal) << int(c.kind) << " arena " << c.arenaKind;
        if (!c.mortal) {
            EXPECT_EQ(ally.GetHealth(), 1);
        }
    }
}

TEST(NpcClass, TargetsOnlyEnemiesAndReportsItsGauge) {
    Npc ally(Rec(4, kRoleNpc, 100));
    ally.OnSetup();
    for (int32_t role = 1; role <= 6; ++role)
        EXPECT_EQ(ally.IsOpponentRole(role), role == kRoleEnemy || role == kRoleNamedEnemy ? 1 : 0) << role;
    EXPECT_EQ(ally.GetMapIconKind(), 4);
    EXPECT_EQ(ally.IsEnemy(), 0);
    EXPECT_EQ(ally.IsNpc(), 1);
    Enemy foe(Rec(4));
    EXPECT_EQ(foe.IsOpponentRole(kRolePlayer), 1);
    EXPECT_EQ(foe.IsOpponentRole(kRoleNpc), 1);
    EXPECT_EQ(foe.IsOpponentRole(kRoleMannequin), 0);
    auto gauge = zelk_test::MakeHudAction<CActionEnemyGauge>(kEnemyGaugeActionId);
    ally.RegenerateHealth();
    ASSERT_TRUE(gauge->Slot(0).open);
    EXPECT_EQ(gauge->Slot(0).kind, kBattleGaugeAlly);
    EXPECT_EQ(gauge->Slot(0).value, 100);
    EXPECT_EQ(gauge->Slot(0).extra, kAllyGaugeScale);
    ally.OnKnockOut();
    EXPECT_EQ(GetNpcBattleRecord().stateByte, 2);
}

TEST(MannequinClass, WaitsTakesNoDamageAndTargetsNobody) {
    Mannequin dummy(Rec(4, kRoleMannequin, 250));
    dummy.OnSetup();
    EXPECT_EQ(dummy.GetRequestedState(), kStateWait);
    EXPECT_EQ(dummy.motionCollisionOff, 1);
    EXPECT_EQ(dummy.ChooseTarget(), kNoSlot);
    for (int32_t role = 1; role <= 6; ++role) EXPECT_EQ(dummy.IsOpponentRole(role), 0);
    for (int i = 0; i < 5; ++i) {
        dummy.QueueHit(nullptr, 80, 1.0f, 0, nullptr);
        dummy.UpdateState();
    }
    EXPECT_EQ(dummy.GetHealth(), 250);
    EXPECT_EQ(dummy.CannotDieNow(), 1);
}

TEST(EnemyFrameEnd, NamedEnemiesPostTheirGaugeAndTakenOverPassersByRefreshTheirHand) {
    auto gauge = zelk_test::MakeHudAction<CActionEnemyGauge>(kEnemyGaugeActionId);
    Enemy boss(Rec(34, kRoleNamedEnemy, 400));
    boss.OnSetup();
    boss.RegenerateHealth();
    ASSERT_EQ(gauge->OpenSlotCount(), 1);
    EXPECT_EQ(gauge->Slot(0).kind, kBattleGaugeNamedEnemy);
    EXPECT_EQ(gauge->Slot(0).maximum, 400);
    gauge->Update();  // the frame ends: the boss's panel stays while it is posted
    Enemy thug(Rec(4));
    thug.OnSetup();
    thug.RegenerateHealth();
    EXPECT_EQ(gauge->OpenSlotCount(), 1);  // a plain enemy posts nothing
    EXPECT_EQ(thug.handRefreshes[0], 0u);
    // An enemy made from a passer-by refreshes hand 0 each frame while that passer-by is in the world, whether
    // or not the fighter manager found it when the enemy was made.
    constexpr uint32_t kPasserId = 0x00D70042u;
    struct Case {
        uint32_t flags;
        bool passerThere;
        uint32_t refreshes;
    } const cases[] = {
        {kSpawnFromEntity | kSpawnTookEntity, true, 1},
        {kSpawnFromEntity | kSpawnTookEntity, false, 0},  // gone since
        {kSpawnFromEntity, true, 1},                      // not found then, there now
        {kSpawnTookEntity, true, 0},                      // the record does not name it
    };
    enemy_class_registry::RegistryScope registry;
    ASSERT_NE(g_pEntityManager, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.passerThere);
        Entity passer;
        if (c.passerThere) passer.SetIdFromValue(kPasserId);
        FighterSpawnRecord r = Rec(4);
        r.flags = c.flags;
        r.entityNumber = int32_t(kPasserId);
        Enemy passerBy(r);
        passerBy.OnSetup();
        if (c.flags & kSpawnFromEntity) {
            EXPECT_FLOAT_EQ(passerBy.visibility, 1.0f);
        }
        const uint32_t before = passerBy.handRefreshes[0];
        passerBy.RegenerateHealth();
        EXPECT_EQ(passerBy.handRefreshes[0] - before, c.refreshes);
    }
}

TEST(EnemyTables, AnEnemyThatDoesNotTurnToItsTargetIsNotTurnedByHits) {
    for (int32_t turns : {0, 1}) {
        zelk_test::TestFighterSlots slots;
        Enemy e(Rec(4));
        Fighter attacker(Rec(4, kRolePlayer));
        slots.Place(0, &e);
        slots.Place(1, &attacker, kRolePlayer);
        attacker.m_position.x = 2.0f;
        e.turnsToTarget = turns;
        Fighter* asFighter = &e;
        asFighter->TurnTowardAttacker(&attacker, 1, 0);
        EXPECT_EQ(e.m_angle & 0xFFFF, turns != 0 ? 0x4000 : 0) << turns;
    }
}

TEST(EnemyGrab, TheNeutralWeaponSituationWaitsWhileTheEnemyHoldsThePickUpTarget) {
    // The neutral think takes the weapon situation (1) for a holder that answers it can be grabbed.
    constexpr uint8_t kWeaponSituation = 1;
    struct Case {
        bool entry329;
        int32_t pickUpHand;  // the hand whose object is the pick-up target (-1 none)
        int32_t heldHand;
        bool weapon;
    } const cases[] = {
        {true, -1, 0, true}, {true, -1, 1, true}, {true, 0, 0, false}, {true, 1, 1, false}, {false, -1, 0, false},
    };
    for (const Case& c : cases) {
        Enemy e(Rec(4));
        e.OnSetup();
        ASSERT_NE(e.m_humanDraw, nullptr);
        e.m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded
        if (c.entry329) SetMotionSetEntry(e.moveset, 329, 2400);
        reactive_object object;
        WeaponParamRecord params;
        params.kind = 1;
        object.SetObjectId(0x37000020u);
        ASSERT_TRUE(e.m_arms.Take(&object, &params, int32_t(object.GetId()), c.heldHand, e.slot, 1));
        e.pickUpTarget = c.pickUpHand >= 0 ? int32_t(object.GetId()) : -1;
        e.inputRecord = FighterInputRecord{};
        e.NeutralThink();
        EXPECT_EQ(e.neutralSituation == kWeaponSituation, c.weapon) << c.entry329 << " " << c.pickUpHand << " " << c.heldHand;
        ClearMotionSetEntries();
    }
}

TEST(EnemyWear, WeaponContactWearsOneHandHandOneFirstAndSparesThePickUpTarget) {
    struct Case {
        uint8_t kind;
        int32_t mask;
        bool hand0, hand1;
        bool ability3;
        int32_t pickUpHand;  // the hand whose object is the pick-up target (-1 none)
        int32_t wornHand;    // -1: nothing worn
        int32_t amount;
    } const cases[] = {
        {4, 3, true, true, false, -1, 1, 10},   // both bits: hand 1 first
        {4, 1, true, true, false, -1, 0, 10},   // only hand 0's bit
        {4, 3, true, false, false, -1, 0, 10},  // an empty hand 1 passes to hand 0's test
        {4, 2, true, false, false, -1, -1, 0},  // ... which needs hand 0's own bit
        {4, 3, false, true, true, -1, 1, 5},    // ability 3 halves the wear
        {4, 3, false, true, false, 1, -1, 0},   // the object about to be picked up is spared
        {88, 3, false, true, false, 1, 1, 10},  // kind 88 wears it anyway
        {4, 0, true, true, false, -1, -1, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        Enemy e(Rec(c.kind));
        e.OnSetup();
        if (c.ability3)
            for (int32_t n : {0, 1, 2}) e.SetAbility(n, 1);  // ability 3 comes with owning 0, 1 and 2
        ASSERT_EQ(e.HasAbility(3), c.ability3 ? 1 : 0);
        reactive_object objects[2];
        WeaponParamRecord params[2];
        for (int32_t h = 0; h < 2; ++h) {
            objects[h].durability = 100;
            objects[h].SetObjectId(0x37000010u + uint32_t(h));
            if (h == 0 ? c.hand0 : c.hand1) {
                ASSERT_TRUE(e.m_arms.Take(&objects[h], &params[h], int32_t(objects[h].GetId()), h, e.slot, 1));
            }
        }
        if (c.pickUpHand >= 0) e.pickUpTarget = int32_t(objects[c.pickUpHand].GetId());
        e.WearHeldObjects(c.mask);
        for (int32_t h = 0; h < 2; ++h)
            EXPECT_EQ(objects[h].durability, h == c.wornHand ? 100 - c.amount : 100) << "row " << row << " hand " << h;
        e.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        ++row;
    }
}

namespace {
namespace enemy_wear_point_test {

// Keeps the point each durability change was given.
struct PointRecordingObject : reactive_object {
    bool ChangeDurability(int32_t amount, const float* point) override {
        hadPoint = point != nullptr;
        if (point != nullptr)
            for (int32_t i = 0; i < 3; ++i) lastPoint[i] = point[i];
        return reactive_object::ChangeDurability(amount, point);
    }
    bool hadPoint = false;
    float lastPoint[3] = {};
};

TEST(EnemyWear, EveryWearOfAHeldObjectLandsAtItsGripPoint) {
    Enemy e(Rec(4));
    e.OnSetup();
    PointRecordingObject object;
    WeaponParamRecord param;
    object.durability = 100;
    object.SetObjectId(0x37000020u);
    const EntityVec4 at{2.0f, 3.0f, 4.0f, 1.0f};
    object.SetPosition(at);
    object.centre_offset[0] = 0.5f;  // the grip sits half a unit along x
    ASSERT_TRUE(e.m_arms.Take(&object, &param, int32_t(object.GetId()), 1, e.slot, 1));
    struct Step {
        const char* what;
        void (*run)(Enemy& e);
        int32_t durability;
    } const steps[] = {
        {"weapon contact", [](Enemy& f) { f.WearHeldObjects(2); }, 90},
        {"the human's wear", [](Enemy& f) { f.Human::WearHeldObjects(-30, 2); }, 60},
        {"the hands' wear", [](Enemy& f) { f.m_arms.WearHeldObject(1, -1); }, 59},
    };
    for (const Step& s : steps) {
        object.hadPoint = false;
        s.run(e);
        EXPECT_EQ(object.durability, s.durability) << s.what;
        ASSERT_TRUE(object.hadPoint) << s.what;
        EXPECT_FLOAT_EQ(object.lastPoint[0], 2.5f) << s.what;
        EXPECT_FLOAT_EQ(object.lastPoint[1], 3.0f) << s.what;
        EXPECT_FLOAT_EQ(object.lastPoint[2], 4.0f) << s.what;
    }
    e.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
}

}  // namespace enemy_wear_point_test
}  // namespace

TEST(EnemyFrameStart, ClearsTheFramesDamageAndKind135DrawsNoHeldObjectAndLetsItGo) {
    static const WeaponParamRecord kParams{};
    for (uint8_t kind : {135, 4}) {
        SCOPED_TRACE(int(kind));
        Enemy e(Rec(kind));
        e.OnSetup();
        reactive_object held;
        ASSERT_TRUE(e.Hands()->Take(&held, &kParams, 3, 0, -1, 0));
        e.damageDealt = 7;
        e.receivedDamage = 9;
        e.BeginFrame();
        EXPECT_EQ(e.damageDealt, 0);
        EXPECT_EQ(e.receivedDamage, 0);
        EXPECT_EQ((held.renderFlags & kHeldObjectSkipDraw) != 0, kind == 135);
        // Kind 135 lets go of what it held; any other kind keeps it in hand 0.
        EXPECT_EQ(e.GetHands()->GetObjectInHand(0) == &held, kind != 135);
        e.Hands()->Drop(HumanArmsSlots::kBothHands, 0);
    }
}

TEST(EnemyPlacement, OutOfViewLandsTwoUnitsFromTheCurrentCameraOutsideItsView) {
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    camera->SetFovAngle16(0x2000);
    cameras->SwitchNow(int32_t(cameras->AddCamera(camera)), 0);
    ASSERT_EQ(GetEnemyViewQuery().fov16, 0x2000);
    // The point lies two units from the eye along the way back from the look-at point, turned about the
    // vertical: a level camera keeps it at eye height, one that looks down lifts it (here by 3/5 of the two
    // units, leaving 4/5 of them across).
    struct Case {
        float targetY;
        float rise, across;
    } const cases[] = {{1.5f, 0.0f, 2.0f}, {-2.25f, 1.2f, 1.6f}};
    const float eye[3] = {3.0f, 1.5f, -5.0f};
    camera->SetEye(eye);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetY);
        const float target[3] = {3.0f, c.targetY, 0.0f};
        camera->SetTarget(target);
        for (int32_t i = 0; i < 8; ++i) {
            Enemy e(Rec(4));
            e.OnSetup();
            e.fallVariant = 3;  // left by a fall off a ledge
            e.PlaceOutOfView(1);
            const float dx = e.m_position.x - eye[0], dz = e.m_position.z - eye[2];
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.across, 1e-4f) << i;
            EXPECT_NEAR(e.m_position.y, eye[1] + c.rise, 1e-4f) << i;
            // The view looks along +z: the point lies at least a sixteenth of a turn outside half the view.
            const float off = std::fabs(std::atan2(dx, dz)) * (32768.0f / 3.14159265f);
            EXPECT_GE(off, 0x1000 + 0x2000 / 2 - 1) << i;
            EXPECT_EQ(e.GetRequestedState(), int32_t(kStateFall));
            EXPECT_EQ(e.fallVariant, 0) << "a placement drop is a plain fall";
        }
    }
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
    // Without a camera manager there is no view.
    EXPECT_FALSE(GetEnemyViewQuery().valid);
}

namespace {
namespace enemy_placement_test {

// Walls on four sides of (20, 0, -5), one unit away: every spot two units off lies beyond one of them.
struct WallRing {
    static constexpr float kX = 20.0f, kZ = -5.0f;
    WallRing() {
        ct::reset_world(0);
        const float sides[4][4] = {{1, 0, 0.1f, 1.2f}, {-1, 0, 0.1f, 1.2f}, {0, 1, 1.2f, 0.1f}, {0, -1, 1.2f, 0.1f}};
        for (const auto& s : sides) {
            ct::aabox box{};
            box.centre = ct::vec4{kX + s[0], 1.0f, kZ + s[1], 2.5f};
            box.half = ct::vec4{s[2], 2.0f, s[3], 0.0f};
            handles.push_back(ct::add_aabox(box, 7, 0xffff));
        }
    }
    ~WallRing() {
        for (uint32_t h : handles)
            if (h != ct::kInvalidHandle) ct::remove_primitive(h);
    }
    std::vector<uint32_t> handles;
};

// An enemy whose motion holds its placement, a target in its lock-on slot at the ring's centre, the action
// tree with a particle manager that knows the arrival effect, and a splash generator that has started.
class EnemyPlacementScene : public testing::Test {
protected:
    static constexpr uint32_t kArrival = 126520008u;
    void SetUp() override {
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kArrival)});
        enemy_fixture::PlaceAt(target, WallRing::kX, WallRing::kZ);
        slots.Place(1, &target, kRolePlayer);
        e.OnSetup();
        e.lockOnSlot = 1;
        e.m_motion = &motion;
        motion.collision.SetNoGravity(true);
        e.m_placementMirrored = true;
        splash = EnsureEntityModule<HumanWaterfacePtcGen>(&e, kHumanWaterfacePtcGenName);
        ASSERT_NE(splash, nullptr);
        splash->generator = new EffectWaterfacePtcGen;
        splash->generator->primed = 1;
    }
    void TearDown() override {
        RemoveEntityModule(&e, kHumanWaterfacePtcGenName);
        e.m_motion = nullptr;
        e.m_placementMirrored = false;
        slots.Reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    // Puts the enemy at a spot, its motion with it.
    void StandAt(float x, float z) {
        e.m_position = EntityVec4{x, 0.0f, z, 1.0f};
        e.m_placementMirror = EntityVec4{};
        e.SyncPlacement();
    }
    float DistanceFrom(float x, float z) {
        EntityVec4 at;
        e.GetPosition(&at);
        return std::hypot(at.x - x, at.z - z);
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionPtcMan* ptc = nullptr;
    zelk_test::TestFighterSlots slots;
    Enemy target{Rec(4)};
    Enemy e{Rec(4)};
    Motion::HumanMotion motion{&e, -1};
    HumanWaterfacePtcGen* splash = nullptr;
};

}  // namespace enemy_placement_test
}  // namespace

using enemy_placement_test::EnemyPlacementScene;
using enemy_placement_test::WallRing;

// Placed near its target, an enemy starts where the target stands and walks out to its spot two units off
// through the world's collision: a wall in between stops it on the target's side. A drop falls from its spot
// above. Standing, its motion steps at once and the arrival effect plays where it stands; either way its
// splash generator samples afresh, without being taken away.
TEST_F(EnemyPlacementScene, NearTheTargetAStandingEnemyStopsAtAWallAndArrivesWithItsEffect) {
    struct Case {
        bool wall;
        int32_t drop;
        float distance;  // from the target, 0: less than the wall's one unit
    } const cases[] = {{false, 0, 2.0f}, {true, 0, 0.0f}, {true, 1, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall " << c.wall << " drop " << c.drop);
        std::unique_ptr<WallRing> ring(c.wall ? new WallRing : nullptr);
        ptc->KillAll();
        splash->generator->primed = 1;
        StandAt(WallRing::kX + 10.0f, WallRing::kZ + 10.0f);  // outside the ring
        e.fallVariant = 3;  // left by a fall off a ledge
        e.PlaceNearTarget(c.drop);
        if (c.drop) {
            EXPECT_EQ(e.GetRequestedState(), int32_t(kStateFall));
            EXPECT_EQ(e.fallVariant, 0) << "a placement drop is a plain fall";
        }
        const float d = DistanceFrom(WallRing::kX, WallRing::kZ);
        if (c.distance > 0.0f)
            EXPECT_NEAR(d, c.distance, 1e-3f);
        else
            EXPECT_LT(d, 1.0f);
        EntityVec4 at;
        e.GetPosition(&at);
        EXPECT_FLOAT_EQ(at.y, c.drop ? 2.5f : 0.0f);
        ASSERT_EQ(FindHumanWaterfacePtcGen(&e), splash) << "the generator stays";
        EXPECT_EQ(splash->generator->primed, 0);
        ASSERT_EQ(ptc->CountLive(kArrival), c.drop ? 0 : 1);
        if (c.drop) continue;
        // The effect stands upright where the enemy came to stand, and the motion's step started there.
        const CPtcInstance* effect = zelk_test::last_live_ptc(*ptc);
        ASSERT_NE(effect, nullptr);
        const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(effect->m_matrix[k], want[k]) << k;
        EXPECT_FLOAT_EQ(motion.previousPosition[0], at.x);
        EXPECT_FLOAT_EQ(motion.previousPosition[2], at.z);
    }
}

// Out of view, a standing enemy walks from where it stands to its spot two units from the camera through the
// collision, and arrives without the effect; its splash generator samples afresh.
TEST_F(EnemyPlacementScene, OutOfViewAStandingEnemyStopsAtAWallWithoutTheEffect) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    const float eye[3] = {WallRing::kX, 0.0f, WallRing::kZ};
    const float look[3] = {WallRing::kX, 0.0f, WallRing::kZ + 5.0f};
    camera->SetEye(eye);
    camera->SetTarget(look);
    camera->SetFovAngle16(0x2000);
    cameras->SwitchNow(int32_t(cameras->AddCamera(camera)), 0);
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall);
        std::unique_ptr<WallRing> ring(wall ? new WallRing : nullptr);
        splash->generator->primed = 1;
        StandAt(WallRing::kX, WallRing::kZ);  // inside the ring
        e.PlaceOutOfView(0);
        const float d = DistanceFrom(WallRing::kX, WallRing::kZ);
        if (wall)
            EXPECT_LT(d, 1.0f);
        else
            EXPECT_NEAR(d, 2.0f, 1e-3f);
        EXPECT_EQ(ptc->CountLive(kArrival), 0);
        ASSERT_EQ(FindHumanWaterfacePtcGen(&e), splash) << "the generator stays";
        EXPECT_EQ(splash->generator->primed, 0);
    }
}
