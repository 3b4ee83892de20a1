// The play data and its actors: arms attachments follow the held weapon, the actors' draws are reset at the
// start of play, the row's holds reach the fighters they name, the fighters' heat-action flags are cleared,
// and the continue screen clears the press notices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_base.h"
#include "src/action/action_message.h"
#include "src/action/listed_entity_managers.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/file/file_hact.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_human.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/fighter/name_key.h"
#include "src/motion/hact_motion.h"
#include "engine/base/heap.h"
#include "src/entity/entity_registry.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/hud/press_notice.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/gauge.h"
#include "tests/support/hud_actions.h"
#include "src/cloth_human.h"
#include "src/human_draw.h"
#include "src/human_hands.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/team_wall.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace play_data_actors_test {

using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

struct Words {
    std::vector<uint32_t> w;
    uint32_t size = 0;
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(w.data()); }
};
Words Aligned(const std::string& file) {
    Words a;
    a.size = uint32_t(file.size());
    a.w.assign(file.size() / 4 + 2, 0);
    std::memcpy(a.w.data(), file.data(), file.size());
    return a;
}

TevNodeSpec Node(uint32_t id, int32_t kind, int32_t sub, int32_t parent, const std::string& name = "",
                 const std::string& model = "") {
    TevNodeSpec n;
    n.id = id;
    n.kind = kind;
    n.subKind = sub;
    n.parent = parent;
    n.name = name;
    n.model = model;
    return n;
}

// A play data of one row whose one actor ("hero", the performer) is the fighter in slot 0.
class PlayActors : public hacta_test::HActWorld {
protected:
    void TearDown() override {
        delete play;
        HActWorld::TearDown();
    }
    // Further actors (flags, selector), each the fighter in the next slot.
    struct Extra {
        uint32_t flags;
        int32_t selector;
    };
    void Build(const TevSpec& tev, uint32_t rowFlags = 0, std::vector<Extra> extras = {}, uint32_t heroFlags = 0,
               const std::string& heroModel = "hactc_own") {
        zelk_test::HActCsvEntry e = hacta_test::SelfEntry("row", 4, 1);
        e.actors[0].actorName = "hero";
        e.actors[0].modelName = heroModel;
        e.actors[0].actorFlags = heroFlags;
        for (const Extra& x : extras) {
            zelk_test::HActCsvActor a;
            a.AnyKind();
            a.actorFlags = x.flags;
            a.selector = x.selector;
            e.actors.push_back(a);
        }
        e.flags = rowFlags;
        zelk_test::HActCsvSpec spec;
        spec.entries.push_back(e);
        table = Aligned(zelk_test::write_hact_table(spec));
        ASSERT_TRUE(HactCsvPrepare(table.bytes(), table.size));
        HactCsvResolveNames(table.bytes(), table.size);
        const HActTableView view(table.bytes(), table.size);
        const HActEntry* entry = view.GetEntry(0);
        uint32_t count = 0;
        const HActActorReq* reqs = view.GetActorReqs(entry, &count);
        for (uint32_t i = 0; i < count && i < 18; ++i) {
            slots[i].requirement = &reqs[i];
            slots[i].fighterSlot = int32_t(i);
        }
        event = Aligned(zelk_test::write_tev(tev));
        ASSERT_TRUE(HactTevPrepare(event.bytes(), event.size));
        play = new CHActPlayData(0, slots, manager);
        play->SetTable(table.bytes(), table.size, entry);
        play->SetEventData(event.bytes(), event.size);
    }

    Words table, event;
    HActActorSlot slots[18] = {};
    CHActPlayData* play = nullptr;
};

TEST_F(PlayActors, AnArmsAttachmentsChildrenFollowTheWeaponInTheNamedHand) {
    struct Case {
        const char* what;
        const char* attachment;
        int32_t heldHand;  // -1: empty hands
        bool followsWeapon;
    };
    const Case cases[] = {
        {"the right hand holds it", "ARMS_R", 1, true},
        {"the left hand holds it", "ARMS_L", 0, true},
        {"the other hand holds it", "ARMS_L", 1, false},
        {"empty hands", "ARMS_R", -1, false},
        {"not a hand name", "ARMS_X", 1, false},
    };
    static const WeaponParamRecord kParams{};
    Fighter* hero = Spawn(0, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reactive_object weapon;
        weapon.SetPosition(EntityVec4{5.0f, 1.0f, 2.0f, 0.0f});
        weapon.SetAngle(0x4000);
        if (c.heldHand >= 0) {
            ASSERT_TRUE(hero->Hands()->Take(&weapon, &kParams, 7, c.heldHand, 0, 0));
        }
        TevSpec s;
        s.nodes = {Node(1, kHActNodeActor, kHActSubHuman, -1, "hero"),
                   Node(2, kHActNodeActor, kHActSubArmsAttach, 0, "", c.attachment),
                   Node(3, kHActNodeCustomObj, 0, 1)};
        delete play;
        play = nullptr;
        Build(s);
        play->CreateSets();
        play->SetupSets();
        play->ApplyNodes();
        HActEventBase* prop = play->FindSet(HActSetKind::kCustomObj, 3);
        ASSERT_NE(prop, nullptr);
        const float* m = prop->m_world;
        if (c.followsWeapon) {
            // The weapon's place, turned a quarter: its z axis along x.
            EXPECT_NEAR(m[12], 5.0f, 1e-5f);
            EXPECT_NEAR(m[13], 1.0f, 1e-5f);
            EXPECT_NEAR(m[14], 2.0f, 1e-5f);
            EXPECT_NEAR(m[8], 1.0f, 1e-5f);
            EXPECT_NEAR(m[10], 0.0f, 1e-5f);
        } else {
            // The parent's frame: the origin.
            EXPECT_FLOAT_EQ(m[12], 0.0f);
            EXPECT_FLOAT_EQ(m[14], 0.0f);
            EXPECT_FLOAT_EQ(m[10], 1.0f);
        }
        hero->Hands()->Drop(HumanArmsSlots::kBothHands, 0);
    }
}

// A human whose pose places its hands: the children of an arms attachment follow the weapon at its kind's grip
// in the named hand, carried by that hand's bone this frame (tilt included), not the object's last placement.
float g_handBoneX[2] = {};
const float (*PosedHandBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (auto& b : bones) {
        std::memset(b, 0, sizeof b);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
    }
    for (int hand = 0; hand < 2; ++hand) {
        bones[kHumanHandBones[hand]][12] = g_handBoneX[hand];
        bones[kHumanHandBones[hand]][13] = 1.0f;
    }
    *count = 70;
    return bones;
}
void StandsTenUp(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[13] = 10.0f;
}

TEST_F(PlayActors, AnArmsAttachmentTakesTheWeaponAtItsGripInThePosedHand) {
    struct Case {
        const char* attachment;
        int32_t hand;
    };
    const Case cases[] = {{"ARMS_R", 1}, {"ARMS_L", 0}};
    g_handBoneX[0] = -0.5f;
    g_handBoneX[1] = 0.5f;
    static const WeaponParamRecord kParams{};
    Fighter* hero = Spawn(0, 0.0f, 0.0f, 0.0f);
    int motionStandIn = 0;
    // The motion services and the stand-in motion go back however the test ends.
    struct Restore {
        Fighter* hero;
        bool ownMotion;
        HumanMotionServices saved;
        ~Restore() {
            if (ownMotion) hero->m_motion = nullptr;
            g_HumanMotionServices = saved;
        }
    } restore{hero, hero->m_motion == nullptr, g_HumanMotionServices};
    g_HumanMotionServices.boneMatrices = &PosedHandBones;
    g_HumanMotionServices.worldMatrix = &StandsTenUp;
    if (restore.ownMotion) hero->m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        reactive_object weapon;
        weapon.SetPosition(EntityVec4{5.0f, 1.0f, 2.0f, 0.0f});
        ASSERT_TRUE(hero->Hands()->Take(&weapon, &kParams, 7, c.hand, 0, 0));
        // The kind's grip: tipped a quarter about x (its y axis along z), 0.2 up the hand.
        const float grip[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0.2f, 0, 1}};
        std::memcpy(hero->Hands()->m_grip[c.hand], grip, sizeof grip);
        TevSpec s;
        s.nodes = {Node(1, kHActNodeActor, kHActSubHuman, -1, "hero"),
                   Node(2, kHActNodeActor, kHActSubArmsAttach, 0, "", c.attachment),
                   Node(3, kHActNodeCustomObj, 0, 1)};
        delete play;
        play = nullptr;
        Build(s);
        play->CreateSets();
        play->SetupSets();
        play->Update();
        HActEventBase* prop = play->FindSet(HActSetKind::kCustomObj, 3);
        ASSERT_NE(prop, nullptr);
        const float* m = prop->m_world;
        const float want[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, g_handBoneX[c.hand], 11.2f, 0, 1};
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[i], 1e-5f) << i;
        hero->Hands()->Drop(HumanArmsSlots::kBothHands, 0);
    }
}

// While the game runs, the close state gives the heat-action hook to every actor whose human set is hidden,
// a human the slot holds instead of a fighter as well: what it holds stays out of the frame's draws.
TEST_F(PlayActors, TheCloseKeepsTheHookOfHiddenHumansWhileTheGameRuns) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    TevSpec s;
    TevNodeSpec hero;
    hero.id = 1;
    hero.kind = kHActNodeActor;
    hero.subKind = kHActSubHuman;
    hero.name = "hero";
    s.nodes = {hero};
    Build(s);
    Human plain;
    reactive_object held;
    ASSERT_TRUE(plain.m_hands.Take(&held, &held.weapon, 1, 0, -1, 0));
    slots[0].fighterSlot = -1;
    slots[0].spawnedHuman = &plain;
    play->CreateSets();
    ASSERT_NE(dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0)), nullptr);
    manager->m_playData = play;
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        held.renderFlags = 0;
        if (paused) manager->m_flags |= kHActFlagPaused;
        else manager->m_flags &= ~kHActFlagPaused;
        manager->UpdateCloseState();
        EXPECT_EQ((held.renderFlags & kHeldObjectSkipDraw) != 0, !paused);
    }
    manager->m_flags &= ~kHActFlagPaused;
    manager->m_playData = nullptr;
    delete play;
    play = nullptr;
    plain.m_hands.Drop(0, 0);
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// An actor the heat action makes for itself (no fighter, a model named through the manager's name slot)
// is a registered human standing in its rest pose, and leaves the registry with the play data.
TEST_F(PlayActors, AnActorWithoutAFighterIsMadeRegisteredAndPosedAndGoesWithThePlayData) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    const HumanMotionServices savedServices = g_HumanMotionServices;
    InstallHumanMotionServices();
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 0));
    TevSpec s;
    TevNodeSpec hero;
    hero.id = 1;
    hero.kind = kHActNodeActor;
    hero.subKind = kHActSubHuman;
    hero.name = "hero";
    s.nodes = {hero};
    Build(s, 0, {}, 0x2000000);
    slots[0].fighterSlot = -1;
    const uint64_t before = registry.ActiveCount();
    const uint32_t changesBefore = g_EntityChangeCounter;
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->m_spawned, nullptr);
    EXPECT_EQ(slots[0].spawnedHuman, set->m_spawned);
    EXPECT_STREQ(set->m_spawned->GetName(), "Human");
    EXPECT_EQ(registry.ActiveCount(), before + 1);
    EXPECT_EQ(g_EntityChangeCounter - changesBefore, 1u);  // the registry's users see a new entity
    ASSERT_NE(set->m_spawned->m_motion, nullptr);
    EXPECT_NE(set->m_spawned->m_motion->stateFlags2 & Motion::kHumanPoseReset, 0u);
    // No motion range runs: the made actor is hidden and takes the heat-action hook, its body collision off
    // for the frame like a fighter's.
    EXPECT_EQ(set->m_spawned->hactPassThrough, 0);
    set->Update();
    EXPECT_FALSE(set->IsVisible());
    EXPECT_EQ(set->m_spawned->hactPassThrough, 1);
    const uint32_t changesWhilePlaying = g_EntityChangeCounter;
    delete play;
    play = nullptr;
    EXPECT_EQ(registry.ActiveCount(), before);
    EXPECT_EQ(g_EntityChangeCounter - changesWhilePlaying, 1u);  // and that it is gone
    g_pEntityManager = savedRegistry;
    g_HumanMotionServices = savedServices;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// An actor the heat action makes for itself is built at the zero position, yet stands where the heat action
// plays its motion: the crowd's grid finds it in the cell it stands in, frame after frame as the heat action
// moves it, and no longer in the cell it was built in.
TEST_F(PlayActors, AMadeActorIsFiledInTheGridCellWhereTheHeatActionPutsIt) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    const HumanMotionServices savedServices = g_HumanMotionServices;
    InstallHumanMotionServices();
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 0));
    TevSpec s;
    TevNodeSpec hero;
    hero.id = 1;
    hero.kind = kHActNodeActor;
    hero.subKind = kHActSubHuman;
    hero.name = "hero";
    zelk_test::TevElementSpec motion;
    motion.type = kHActElemObjectMotion;
    motion.end = 20.0f;
    motion.fileName = "motion.gmt";
    hero.elements = {motion};
    s.nodes = {hero};
    Build(s, 0, {}, 0x2000000);
    slots[0].fighterSlot = -1;
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
    ASSERT_NE(set, nullptr);
    Human* made = set->m_spawned;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->m_motion, set->m_motion);
    const auto filedIn = [&registry, made](const EntityVec4& at) {
        const CActEntityManager::Range cell = registry.FindSpatialCell(HashGridCellOfPosition(at));
        for (otl::rb_node* n = cell.first; n != cell.second; n = otl::rb_next(n))
            if (static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value == made) return true;
        return false;
    };
    const EntityVec4 built{0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(filedIn(built)) << "filed where it was built";
    struct Case {
        const char* what;
        float x, z;
    };
    const Case cases[] = {{"the heat action plays away from the zero position", 40.0f, -24.0f},
                          {"and then moves it on", -13.0f, 57.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.x, 0.0f, c.z, 1};
        std::memcpy(play->originMatrix, origin, sizeof origin);
        play->Update();
        EntityVec4 at;
        made->GetPosition(&at);
        ASSERT_NEAR(at.x, c.x, 1e-4f);
        ASSERT_NEAR(at.z, c.z, 1e-4f);
        EXPECT_TRUE(filedIn(at));
        EXPECT_FALSE(filedIn(built));
    }
    delete play;
    play = nullptr;
    g_pEntityManager = savedRegistry;
    g_HumanMotionServices = savedServices;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// A requirement without a model name of its own makes no actor, though its flags name a filled name slot.
TEST_F(PlayActors, ARequirementWithoutItsOwnModelNameMakesNoActor) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    const HumanMotionServices savedServices = g_HumanMotionServices;
    InstallHumanMotionServices();
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 0));
    TevSpec s;
    TevNodeSpec hero;
    hero.id = 1;
    hero.kind = kHActNodeActor;
    hero.subKind = kHActSubHuman;
    hero.name = "hero";
    s.nodes = {hero};
    Build(s, 0, {}, 0x2000000, "");
    slots[0].fighterSlot = -1;
    const uint64_t before = registry.ActiveCount();
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_spawned, nullptr);
    EXPECT_EQ(slots[0].spawnedHuman, nullptr);
    EXPECT_EQ(registry.ActiveCount(), before);
    delete play;
    play = nullptr;
    g_pEntityManager = savedRegistry;
    g_HumanMotionServices = savedServices;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// A fighter that goes while it plays a heat action, as when its manager is torn down (the slot lookup then
// finds nobody), gets its own motion back from its human set, posed at once, before its body goes: it never
// plays on through the heat-action motion the set deletes.
TEST_F(PlayActors, AFighterGoingMidHeatActionTakesItsOwnMotionBackBeforeTheSetDeletesItsMotion) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    TevSpec s;
    TevNodeSpec hero;
    hero.id = 1;
    hero.kind = kHActNodeActor;
    hero.subKind = kHActSubHuman;
    hero.name = "hero";
    zelk_test::TevElementSpec motion;
    motion.type = kHActElemObjectMotion;
    motion.end = 20.0f;
    motion.fileName = "motion.gmt";
    hero.elements = {motion};
    s.nodes = {hero};
    Build(s);
    Fighter* f = Spawn(0, 1.0f, 0.0f, 2.0f, 4, kRolePlayer);
    ASSERT_EQ(f->m_motion, nullptr);  // no motion services here: the test lends the fighter its own
    auto* own = Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1);
    f->m_motion = own;
    f->m_placementMirrored = true;  // as in the game, its motion holds its placement
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->m_motion, nullptr);
    ASSERT_EQ(f->m_motion, set->m_motion);
    set->Update();
    own->stateFlags2 &= ~Motion::kHumanEvaluated;
    manager->m_playData = play;
    delete fighters;  // the fighter leaves with its manager while the heat action plays
    fighters = nullptr;
    EXPECT_NE(own->stateFlags2 & Motion::kHumanEvaluated, 0u);
    EXPECT_EQ(set->m_motion, nullptr);
    manager->m_playData = nullptr;
    delete play;
    play = nullptr;
    delete own;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// A made actor flagged for the protagonist's model is built with that model set (the switch is up for its
// construction only); the heap category the play data's caller had is kept; the heat-action motion is handed the first model the actor's draw has attached, frame by frame.
TEST_F(PlayActors, AMadeActorTakesTheProtagonistModelSetOnlyWhenFlaggedAndItsMotionTheDrawsFirstModel) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    const HumanMotionServices savedServices = g_HumanMotionServices;
    InstallHumanMotionServices();
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 0));
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 1));
    struct Case {
        uint32_t heroFlags;
        bool protagonistModel;
    };
    const Case cases[] = {
        {0x2000000, false},
        {0x100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.heroFlags);
        TevSpec s;
        TevNodeSpec hero;
        hero.id = 1;
        hero.kind = kHActNodeActor;
        hero.subKind = kHActSubHuman;
        hero.name = "hero";
        zelk_test::TevElementSpec motion;
        motion.type = kHActElemObjectMotion;
        motion.end = 20.0f;
        motion.fileName = "motion.gmt";
        hero.elements = {motion};
        s.nodes = {hero};
        delete play;
        play = nullptr;
        Build(s, 0, {}, c.heroFlags);
        slots[0].fighterSlot = -1;
        const uint32_t depth = vqd::g_heap_category_stack.top;
        const int32_t category = vqd::heap_current_category();
        play->CreateSets();
        EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
        EXPECT_EQ(vqd::heap_current_category(), category);
        EXPECT_FALSE(ProtagonistModelSwitch);
        auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
        if (set == nullptr || set->m_spawned == nullptr) {
            ADD_FAILURE() << "no made actor";
            break;
        }
        EXPECT_EQ(set->m_spawned->m_protagonistModelSet, c.protagonistModel);
        if (set->m_motion == nullptr) {
            ADD_FAILURE() << "no heat-action motion";
            break;
        }
        // Two parts: the first has let its model go, the second has one.
        CHumanDraw* draw = set->m_spawned->GetDraw();
        uint8_t key[32];
        MakeNameKey(key, "c_ft_hactc_part");
        human_draw::CDrawObject* bare = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        human_draw::CDrawObject* part = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        bare->Release();
        EXPECT_NE(part->model, nullptr);
        for (human_draw::CDrawObject* o : {bare, part}) {
            o->prev = draw->m_last;
            (draw->m_last != nullptr ? draw->m_last->next : draw->m_first) = o;
            draw->m_last = o;
            ++draw->m_objectCount;
        }
        EXPECT_EQ(set->m_motion->m_attachment, nullptr);
        set->Update();
        EXPECT_EQ(set->m_motion->m_attachment, part->model);
    }
    delete play;
    play = nullptr;
    g_pEntityManager = savedRegistry;
    g_HumanMotionServices = savedServices;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

// The play data waits on a made actor's draw, and that wait itself puts the draw's parts in to load, ahead
// of every other person: a part nobody has started is loaded by the play data's readiness check.
TEST_F(PlayActors, TheReadinessCheckLoadsAMadeActorsDrawFirst) {
    RegisterHActSetCreator(HActSetKind::kHuman, []() -> HActEventBase* { return new CHActHumanSet(); });
    const HumanMotionServices savedServices = g_HumanMotionServices;
    InstallHumanMotionServices();
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    ASSERT_TRUE(manager->SetNameSlot("hactc_extra", 0));
    TevSpec s;
    s.nodes = {Node(1, kHActNodeActor, kHActSubHuman, -1, "hero")};
    Build(s, 0, {}, 0x2000000);
    slots[0].fighterSlot = -1;
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->GetHumanSet(0));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->m_spawned, nullptr);
    // The made actor's draw has one part that has not started loading; its parts load from memory.
    CHumanDraw* draw = set->m_spawned->GetDraw();
    uint8_t key[32];
    MakeNameKey(key, "c_ft_hactc_unloaded");
    human_draw::CDrawObject* part = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 0, 0x80000000u);
    ASSERT_NE(part->model, nullptr);
    EXPECT_EQ(part->model->state, 0);
    part->prev = draw->m_last;
    (draw->m_last != nullptr ? draw->m_last->next : draw->m_first) = part;
    draw->m_last = part;
    ++draw->m_objectCount;
    draw->m_hasPartList = true;
    draw->m_loadMode = 2;
    draw->m_state = 0;
    EXPECT_TRUE(play->IsReady());
    EXPECT_EQ(draw->m_state, CHumanDraw::kReady);
    EXPECT_EQ(part->loadState, 3);
    delete play;
    play = nullptr;
    CHumanDraw::BeginLoadSelection();  // the loader's selection named the draw that just went
    g_pEntityManager = savedRegistry;
    g_HumanMotionServices = savedServices;
    RegisterHActSetCreator(HActSetKind::kHuman, nullptr);
}

TEST_F(PlayActors, TheStartOfPlayResetsTheActorsClothAndSetsTheirDrawFlag) {
    Fighter* hero = Spawn(0, 0.0f, 0.0f, 0.0f);
    Build(TevSpec{});
    CHumanDraw* draw = hero->GetDraw();
    ASSERT_NE(draw->GetCloth(), nullptr);
    draw->m_cloth->m_reset = 0;
    draw->m_flags &= ~CHumanDraw::kFlagAmbientReset;
    play->ResetActorCloth();
    EXPECT_EQ(draw->m_cloth->m_reset, 1);
    EXPECT_NE(draw->m_flags & CHumanDraw::kFlagAmbientReset, 0u);
}

// The others a row holds are the living fighters outside a heat action: a fallen one is never held.
TEST_F(PlayActors, TheRowsHoldsReachThePlayerOrTheOtherFightersNotInAHeatAction) {
    struct Case {
        uint32_t rowFlags;
        bool player, bystander, performer;
    };
    const Case cases[] = {
        {0, false, false, false},
        {kHActEntryHoldPlayer, true, false, false},
        {kHActEntryHoldOthers, false, true, false},
        {kHActEntryHoldPlayer | kHActEntryHoldOthers, true, true, false},
    };
    Fighter* player = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    Fighter* bystander = Spawn(1, 1.0f, 0.0f, 0.0f);
    Fighter* performer = Spawn(2, 2.0f, 0.0f, 0.0f);
    Fighter* fallen = Spawn(3, 3.0f, 0.0f, 0.0f);
    performer->requestedState = kStateHeatAction;
    fallen->stateFlags |= kStateFlagDead;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowFlags);
        for (Fighter* f : {player, bystander, performer, fallen}) f->hactPassThrough = 0;
        delete play;
        play = nullptr;
        Build(TevSpec{}, c.rowFlags);
        play->HoldFightersByRow();
        EXPECT_EQ(player->hactPassThrough != 0, c.player);
        EXPECT_EQ(bystander->hactPassThrough != 0, c.bystander);
        EXPECT_EQ(performer->hactPassThrough != 0, c.performer);
        EXPECT_EQ(fallen->hactPassThrough, 0);
    }
}

TEST_F(PlayActors, TheLoadClearsEveryRegisteredFightersHeatActionFlag) {
    Fighter* a = Spawn(0, 0.0f, 0.0f, 0.0f);
    Fighter* b = Spawn(1, 1.0f, 0.0f, 0.0f);
    manager->PrepareInterfaces();
    manager->m_state = eHActLoad;  // a heat action is in progress
    a->controlFlags |= Fighter::kControlHActReactHeld;
    b->controlFlags |= Fighter::kControlHActReactHeld;
    Build(TevSpec{});
    play->ResetFighters();
    for (Fighter* f : {a, b}) {
        EXPECT_EQ(f->controlFlags & Fighter::kControlHActReactHeld, 0u);
        EXPECT_NE(f->controlFlags & Fighter::kControlHActReacting, 0u);
    }
    manager->m_state = eHActIdle;
}

TEST_F(PlayActors, TheContinueScreenSkipsToTheEndAndClearsThePressNoticesWhenAsked) {
    Spawn(0, 0.0f, 0.0f, 0.0f);
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        delete play;
        play = nullptr;
        Build(TevSpec{});
        auto* screen = new CActionBase(62, 0, 0, kActionNoParent);
        zelk_test::TestPressNotice press;
        press.ShowOne();
        play->flags = clear ? kHActPlayClearPress : 0;
        play->Update();
        EXPECT_EQ(press.Cleared(), clear);
        actions->DestroyAction(screen);
    }
}

TEST_F(PlayActors, OnlyActorsThatPlayTheirOwnMotionEffectsKeepTheHeatActionFlag) {
    Fighter* hero = Spawn(0, 0.0f, 0.0f, 0.0f);
    Fighter* own = Spawn(1, 1.0f, 0.0f, 0.0f);
    Fighter* added = Spawn(2, 2.0f, 0.0f, 0.0f);
    Fighter* bystander = Spawn(3, 3.0f, 0.0f, 0.0f);
    manager->PrepareInterfaces();
    manager->m_state = eHActSetup;  // a heat action is in progress
    for (Fighter* f : {hero, own, added, bystander}) f->controlFlags |= Fighter::kControlHActReactHeld;
    Build(TevSpec{}, 0, {{1u << 26, 0}, {0, 3}});
    play->SetMotionEffectFlags();
    auto held = [](const Fighter* f) { return (f->controlFlags & Fighter::kControlHActReactHeld) != 0; };
    EXPECT_FALSE(held(hero));
    EXPECT_TRUE(held(own));
    EXPECT_TRUE(held(added));
    EXPECT_FALSE(held(bystander));
    manager->m_state = eHActIdle;
}

TEST_F(PlayActors, TheParticleGroupsAreHeldWhileItPlaysAndItsOwnParticlesGoAfterwards) {
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    particles->m_suppression = 0x1;  // someone else's
    Build(TevSpec{});
    play->SuppressParticles();
    EXPECT_EQ(particles->m_suppression, 0x1u | 4u | (4u << 18) | (4u << 17));
    CHActPlayData::RestoreParticles();
    EXPECT_EQ(particles->m_suppression, 0x1u);
    EXPECT_EQ(particles->m_killedGroup, 19);
    EXPECT_EQ(particles->m_unloadedGroup, 15);
}

TEST_F(PlayActors, TheWeaponsOfferNoPickUpPanelWhileItPlays) {
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    arms->suppressFlags = 0x2;
    Build(TevSpec{});
    play->HideHud();
    EXPECT_EQ(arms->suppressFlags, 0x3u);
    play->ShowHud();
    EXPECT_EQ(arms->suppressFlags, 0x2u);
}

TEST_F(PlayActors, TheRowsHudFlagsHideTheGaugesAndSwitchTheEnemyGaugeOffWhileItPlays) {
    auto gauges = zelk_test::MakeHudAction<CActionGaugeManager>(kGaugeManagerActionId);
    auto enemy = zelk_test::MakeHudAction<CActionEnemyGauge>(kEnemyGaugeActionId);
    struct Case {
        uint32_t rowFlags;
        bool gaugesHidden, enemyOff;
    };
    const Case cases[] = {{0, false, false},
                          {kHActEntryGaugeHidden, true, false},
                          {kHActEntryEnemyGaugesOff, false, true},
                          {kHActEntryGaugeHidden | kHActEntryEnemyGaugesOff, true, true}};
    for (const Case& c : cases) {
        delete play;
        play = nullptr;
        Build(TevSpec{}, c.rowFlags);
        gauges->ShowGaugeManager(1, 0);
        enemy->SetOn(1);
        play->HideHud();
        EXPECT_EQ(!gauges->IsShown(), c.gaugesHidden) << c.rowFlags;
        EXPECT_EQ(!enemy->IsOn(), c.enemyOff) << c.rowFlags;
        play->ShowHud();
        EXPECT_TRUE(gauges->IsShown()) << c.rowFlags;
        EXPECT_TRUE(enemy->IsOn()) << c.rowFlags;
    }
}

// With or without a wanderer manager: the fighters' step does not need it.
TEST_F(PlayActors, TheRowCanSwitchOffEveryOtherFighterButThePerformer) {
    Fighter* player = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    Fighter* other = Spawn(1, 1.0f, 0.0f, 0.0f);
    Fighter* performer = Spawn(2, 2.0f, 0.0f, 0.0f);
    performer->state = kStateHeatAction;
    Fighter* dead = Spawn(3, 3.0f, 0.0f, 0.0f);
    dead->stateFlags |= kStateFlagDead;  // a body in its slot is switched with the others
    for (int pass = 0; pass < 4; ++pass) {
        if (pass == 2) new CActionWandererManager(kWandererManagerActionId, 20, 2, kActionNoParent);
        const uint32_t rowFlags = (pass & 1) != 0 ? kHActEntryOthersOff : 0u;
        SCOPED_TRACE(pass);
        delete play;
        play = nullptr;
        Build(TevSpec{}, rowFlags);
        for (Fighter* f : {player, other, performer, dead}) f->SetHidden(1);  // 1: shown
        auto hidden = [](const Fighter* f) { return (f->GetFlags() & kEntityFlagHidden) != 0; };
        play->SetBystandersActive(0);
        EXPECT_FALSE(hidden(player));
        EXPECT_EQ(hidden(other), rowFlags != 0);
        EXPECT_FALSE(hidden(performer));
        EXPECT_EQ(hidden(dead), rowFlags != 0) << "a dead fighter in its slot goes off too";
        play->SetBystandersActive(1);
        EXPECT_FALSE(hidden(other));
        EXPECT_FALSE(hidden(dead));
    }
}

}  // namespace play_data_actors_test
}  // namespace

namespace {
namespace play_data_actors_test {

// The manager's set-up state on a row whose performer (the player, slot 0) stands at (3, 0, 4).
class SetupState : public hacta_test::HActWorld {
protected:
    void Run(int32_t kind = 4) {
        zelk_test::HActCsvSpec spec;
        spec.entries.push_back(hacta_test::SelfEntry("row", kind, 1, 9));
        Table(spec);
        const HActTableView view = manager->GetResources()->GetTableView();
        uint32_t count = 0;
        const HActActorReq* reqs = view.GetActorReqs(view.GetEntry(0), &count);
        ASSERT_GE(count, 1u);
        manager->GetActorSlots()[0].requirement = &reqs[0];
        manager->GetActorSlots()[0].fighterSlot = 0;
        manager->m_entryIndex = 0;
        manager->EnterLoadState();
        HActArchiveSlot* slot = manager->GetResources()->FindSlot(9);
        ASSERT_NE(slot, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
        manager->EnterSetupState();
    }
};

TEST_F(SetupState, TheSpecialWallMovesToTheOriginAndThePlayerLetsGoOfItsLinkedObject) {
    Fighter* player = Spawn(0, 3.0f, 0.0f, 4.0f, 4, kRolePlayer);
    player->stateFlags |= kStateFlagCarriedRelease;
    auto* teams = new CActionTeam(kTeamActionId, 0, 0, kActionNoParent);
    TeamSPWall* wall = teams->CreateTeam<TeamSPWall>(60, true);
    ASSERT_NE(wall, nullptr);
    Run();
    ASSERT_NE(manager->m_playData, nullptr);
    const float* origin = &manager->m_playData->originMatrix[12];
    ASSERT_FLOAT_EQ(origin[0], 3.0f);
    EXPECT_FLOAT_EQ(wall->m_warpPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(wall->m_warpPosition.z, 4.0f);
    EXPECT_EQ(player->stateFlags & kStateFlagCarriedRelease, 0u);
    manager->DestroyPlayData();
}

// The set-up clears the busy word of every actor, the fighter of a slot or the plain human of a slot without
// one, and the finish sets it again; the fighters of a kind-7 heat action are told of its end.
TEST_F(SetupState, TheActorsAreBusyUntilTheFinishWhichTellsTheFightersOfAKindSevenEnd) {
    Fighter* player = Spawn(0, 3.0f, 0.0f, 4.0f, 4, kRolePlayer);
    Fighter* onlooker = Spawn(1, 9.0f, 0.0f, 9.0f);  // not an actor
    Human plain;
    for (int32_t kind : {4, 7}) {
        SCOPED_TRACE(kind);
        player->m_hactBusy = onlooker->m_hactBusy = plain.m_hactBusy = 5;
        player->hactKind7Ends = 0;
        manager->GetActorSlots()[1].spawnedHuman = &plain;
        Run(kind);
        ASSERT_NE(manager->m_playData, nullptr);
        EXPECT_EQ(player->m_hactBusy, 0);
        EXPECT_EQ(plain.m_hactBusy, 0);
        EXPECT_EQ(player->hactKind7Ends, 0);
        manager->EnterFinishState();
        EXPECT_EQ(player->m_hactBusy, 1);
        EXPECT_EQ(plain.m_hactBusy, 1);
        EXPECT_EQ(onlooker->m_hactBusy, 5);
        EXPECT_EQ(player->hactKind7Ends, kind == 7 ? 1 : 0);
        EXPECT_EQ(onlooker->hactKind7Ends, 0);
        if (manager->m_playData != nullptr) manager->DestroyPlayData();
        for (int32_t i = 0; i < kHActPlayActorSlots; ++i) manager->GetActorSlots()[i] = HActActorSlot{};
        manager->m_flags &= ~kHActFlagKind7Ended;
    }
}

// The finish starts the talk's prompt list over: the prompts listed before the heat action are dropped and
// the prompt bit cleared, for the talk callers to list them again for the world as it now stands; the talk
// window starts over too.
TEST_F(SetupState, TheFinishStartsTheTalksPromptListOver) {
    Spawn(0, 3.0f, 0.0f, 4.0f, 4, kRolePlayer);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(talk->AddButtonGuide(3, 120, 0));
    ASSERT_TRUE(talk->AddButtonGuide(4, 121, 1));
    talk->promptBit = 1;
    auto* window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
    ASSERT_NE(window, nullptr);
    window->Control(eMessageOpen);
    window->Control(eMessageNamePlateOn);
    Run();
    ASSERT_NE(manager->m_playData, nullptr);
    EXPECT_EQ(talk->buttonGuideCount, 2) << "the set-up leaves the talk alone";
    EXPECT_EQ(window->IsOpen(), 1);
    talk->talkDbDirty = 0;
    manager->EnterFinishState();
    EXPECT_EQ(talk->buttonGuideCount, 0);
    EXPECT_EQ(talk->promptBit, 0);
    EXPECT_EQ(window->openCount, 0) << "the talk window starts over";
    EXPECT_EQ(window->nameCount, 0);
    EXPECT_EQ(talk->talkDbDirty, 1) << "and the talks and the window are refreshed at the next talk update";
    if (manager->m_playData != nullptr) manager->DestroyPlayData();
}

}  // namespace play_data_actors_test
}  // namespace

namespace {
namespace play_data_actors_test {

class FinishState : public hacta_test::HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        zelk_test::HActCsvSpec spec;
        spec.entries.push_back(hacta_test::SelfEntry("row", 4, 1, 9));
        Table(spec);
    }
    void TearDown() override {
        CurrentMissionStandIn = nullptr;
        HActWorld::TearDown();
    }
};

TEST_F(FinishState, EveryRegisteredFighterRunsItsEndHookOnceAtItsPlace) {
    Fighter* player = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    Fighter* other = Spawn(1, 5.0f, 0.0f, 0.0f);
    manager->EnterFinishState();
    EXPECT_EQ(player->hactEnds, 1);
    EXPECT_EQ(other->hactEnds, 1);
}

TEST_F(FinishState, AKindSevenEndTurnsThePlayerAboutInMissionStateThree) {
    Fighter* player = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    CMission mission;
    CurrentMissionStandIn = &mission;
    for (int32_t state : {3, 2}) {
        SCOPED_TRACE(state);
        mission.m_state = state;
        player->SetAngle(0x1000);
        manager->m_flags |= kHActFlagKind7Ended;
        manager->EnterFinishState();
        EXPECT_EQ(player->GetAngle(), state == 3 ? 0x9000 : 0x1000);
        EXPECT_EQ(manager->m_flags & kHActFlagKind7Ended, 0u);
    }
}

TEST_F(FinishState, TheFinishLetsTheCachedArchivesGoOnlyOutsideEscapesAndPursuitsOfAMissionWithBit31) {
    struct Case {
        uint32_t attributes;
        int32_t escape;
        bool released;
    };
    const Case cases[] = {{0xFFFFFFFFu, 0, true}, {0x7FFFFFFFu, 0, false}, {0xFFFFFFFFu, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        MissionAttributeStandIn = c.attributes;
        EscapeMissionStandIn = c.escape;
        manager->GetResources()->RequestArchive(9);
        ASSERT_NE(manager->GetResources()->FindSlot(9), nullptr);
        manager->m_requestPosition[0] = 4.0f;
        manager->UpdateFinishState();
        EXPECT_EQ(manager->GetResources()->FindSlot(9) == nullptr, c.released);
        EXPECT_EQ(manager->m_requestPosition[0], 0.0f);
        manager->GetResources()->ReleaseAllArchives();
    }
    EscapeMissionStandIn = 0;
}

}  // namespace play_data_actors_test
}  // namespace
