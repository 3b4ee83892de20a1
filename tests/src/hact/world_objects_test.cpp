// The props and bystanders around a heat action: inside the filmed area (the chosen camera's box, widened)
// fighters are marked and props hidden and faded; every other prop is parked; all is put back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_hact.h"
#include "src/human.h"
#include "src/menu/action_item.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/action/player_loadout.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/kind_key.h"
#include "src/save_data/game_data.h"
#include "tests/support/loadout_save.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "tests/support/bare_conversation.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hact_object_world.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "src/hact/hact_manager.h"

namespace {
namespace world_objects_test {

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

class WorldObjects : public hacta_test::HActObjectWorld {
protected:
    void TearDown() override {
        delete play;
        HActObjectWorld::TearDown();
    }
    reactive_object* Prop(float x, float z, uint32_t flags = 0, uint32_t kindFlags = 0) {
        uint8_t key[16];
        MakeUpperNameKey16("PROP", key);
        const float identity[4] = {0, 0, 0, 1};
        reactive_object* o = arms->SpawnObjectAt(key, EntityVec4{x, 0, z, 0}, identity, 0, 1, 1, nullptr);
        EXPECT_NE(o, nullptr);
        if (o != nullptr) {
            o->state |= flags;
            o->params.flags |= kindFlags;
        }
        return o;
    }
    // A play data of one row (flags) with one camera whose box stands at the origin (half size 1), camera 0
    // chosen.
    void Build(uint32_t rowFlags, uint32_t actorFlags = 0) {
        zelk_test::HActCsvEntry e = hacta_test::SelfEntry("row", 4, 1);
        e.flags = rowFlags;
        e.actors[0].actorFlags = actorFlags;
        zelk_test::HActCsvSpec spec;
        spec.entries.push_back(e);
        table = Aligned(zelk_test::write_hact_table(spec));
        ASSERT_TRUE(HactCsvPrepare(table.bytes(), table.size));
        HactCsvResolveNames(table.bytes(), table.size);
        const HActTableView view(table.bytes(), table.size);
        uint32_t actorCount = 0;
        slots[0].requirement = view.GetActorReqs(view.GetEntry(0), &actorCount);
        zelk_test::TevSpec tev;
        zelk_test::TevNodeSpec camera;
        camera.id = 1;
        camera.kind = kHActNodeCamera;
        tev.nodes.push_back(camera);
        zelk_test::TevBoxSpec box;
        box.position[1] = 1.0f;
        tev.boxes.push_back(box);
        event = Aligned(zelk_test::write_tev(tev));
        ASSERT_TRUE(HactTevPrepare(event.bytes(), event.size));
        play = new CHActPlayData(0, slots, manager);
        play->SetTable(table.bytes(), table.size, view.GetEntry(0));
        play->SetEventData(event.bytes(), event.size);
        play->SetCamera(0);
    }
    void Prepare() {
        play->CollectAreaObjects();
        play->HideListedObjects();
        play->ParkOtherObjects();
        play->KeepAreaObjectsHidden();
    }
    void Restore() {
        play->UnparkObjects();
        play->RestoreListedObjects();
        play->RestoreAreaObjects();
    }

    Words table, event;
    HActActorSlot slots[18] = {};
    CHActPlayData* play = nullptr;
};

bool Hidden(const reactive_object* o) { return (o->state & kHActPropHidden) != 0; }
bool Faded(const reactive_object* o) {
    return (o->state & kHActPropFaded) != 0 && (o->renderFlags & kHActPropFadedRender) != 0;
}
bool Parked(const reactive_object* o) {
    return (o->state & kHActPropParked) != 0 && (o->renderFlags & kHActPropParkedRender) != 0;
}

TEST_F(WorldObjects, PropsInTheFilmedAreaDisappearOthersAreParkedAndAllComeBack) {
    struct Case {
        const char* what;
        float x, z;
        uint32_t flags, kindFlags;
        bool hidden, faded, parked;   // while playing
        bool fadedAfter;              // after the restoration
    };
    const Case cases[] = {
        // Suspended, so switched off: a switched-off prop needs no parking.
        {"loose prop inside", 0.5f, 0.5f, 0, 0, true, true, false, false},
        {"inside, hidden by its own logic", -0.5f, 0.5f, kHActPropOwnHidden, 0, false, true, true, true},
        {"inside, kind that stays", 0.5f, -0.5f, 0, kHActPropKindStays, false, true, true, false},
        {"inside, kept awake", 1.3f, 0.0f, kHActPropKeepAwake, 0, false, true, false, false},
        {"outside", 10.0f, 0.0f, 0, 0, false, false, true, false},
        {"outside, kept awake", -10.0f, 0.0f, kHActPropKeepAwake, 0, false, false, false, false},
    };
    std::vector<reactive_object*> props;
    for (const Case& c : cases) props.push_back(Prop(c.x, c.z, c.flags, c.kindFlags));
    Build(0);
    Prepare();
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Hidden(props[i]), cases[i].hidden);
        // A hidden prop is suspended: switched off (invisible) until the end; one that was switched off
        // already (kept awake) stays as it was.
        EXPECT_EQ(props[i]->IsVisible(), !cases[i].hidden);
        EXPECT_EQ((props[i]->state & kObjSwitchedOff) != 0, cases[i].hidden || (cases[i].flags & kObjSwitchedOff));
        EXPECT_EQ(Faded(props[i]), cases[i].faded);
        EXPECT_EQ(Parked(props[i]), cases[i].parked);
    }
    Restore();
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FALSE(Hidden(props[i]));
        EXPECT_EQ(props[i]->state & kObjSwitchedOff, cases[i].flags & kObjSwitchedOff);
        EXPECT_TRUE(props[i]->IsVisible());
        EXPECT_EQ(Faded(props[i]), cases[i].fadedAfter);
        EXPECT_FALSE(Parked(props[i]));
    }
    EXPECT_TRUE(play->hiddenObjects.empty());
    EXPECT_TRUE(play->fadedObjects.empty());
    EXPECT_TRUE(play->parkedObjects.empty());
}

// The manager's set-up hides, fades and parks the props and its finish puts them back, as the steps above do
// when run one by one.
TEST_F(WorldObjects, TheSetUpStateHidesAndParksThePropsAndTheFinishStatePutsThemBack) {
    reactive_object* inside = Prop(0.5f, 0.5f);
    reactive_object* outside = Prop(10.0f, 0.0f);
    zelk_test::HActCsvEntry e = hacta_test::SelfEntry("row", 4, 1);
    e.originMode = 8;  // no placing rule: the camera chosen below stays
    zelk_test::HActCsvSpec spec;
    spec.entries.push_back(e);
    std::string bytes = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(manager, bytes));
    zelk_test::TevSpec tev;
    zelk_test::TevNodeSpec camera;
    camera.id = 1;
    camera.kind = kHActNodeCamera;
    tev.nodes.push_back(camera);
    zelk_test::TevBoxSpec box;
    box.position[1] = 1.0f;
    tev.boxes.push_back(box);
    event = Aligned(zelk_test::write_tev(tev));
    ASSERT_TRUE(HactTevPrepare(event.bytes(), event.size));

    manager->m_entryIndex = 0;
    manager->EnterLoadState();
    ASSERT_NE(manager->m_playData, nullptr);
    // The archive holds no event file here: the play data keeps the one given to it.
    manager->m_playData->SetEventData(event.bytes(), event.size);
    manager->m_playData->SetCamera(0);
    manager->EnterSetupState();
    EXPECT_TRUE(Hidden(inside));
    EXPECT_FALSE(inside->IsVisible());
    ASSERT_NE(manager->m_playData, nullptr);
    // The fading itself is kept up by every frame of play.
    manager->m_playData->KeepAreaObjectsHidden();
    EXPECT_TRUE(Faded(inside));
    EXPECT_FALSE(Hidden(outside));
    EXPECT_TRUE(Parked(outside));

    manager->EnterFinishState();
    for (const reactive_object* o : {inside, outside}) {
        EXPECT_FALSE(Hidden(o));
        EXPECT_TRUE(o->IsVisible());
        EXPECT_FALSE(Faded(o));
        EXPECT_FALSE(Parked(o));
    }
}

TEST_F(WorldObjects, TheKeepPropsRowAndAMissingCameraHideNothing) {
    reactive_object* inside = Prop(0.5f, 0.5f);
    Build(kHActEntryKeepProps);
    Prepare();
    EXPECT_FALSE(Hidden(inside));
    EXPECT_FALSE(Faded(inside));
    EXPECT_TRUE(Parked(inside));  // parking knows no area
    Restore();
    delete play;
    play = nullptr;
    Build(0);
    play->SetCamera(-1);
    Prepare();
    EXPECT_FALSE(Hidden(inside));
    EXPECT_FALSE(Faded(inside));
}

TEST_F(WorldObjects, APropThatWentAwayMeanwhileIsSkippedAndATornDownPlayPutsTheRestBack) {
    reactive_object* gone = Prop(0.5f, 0.5f);
    reactive_object* stays = Prop(-0.5f, -0.5f);
    Build(0);
    Prepare();
    ASSERT_TRUE(Hidden(stays));
    arms->DeleteEntity(gone);  // the registry no longer finds its id
    delete play;                // torn down before its finish
    play = nullptr;
    EXPECT_FALSE(Hidden(stays));
    EXPECT_FALSE(Faded(stays));
    EXPECT_FALSE(Parked(stays));
}

TEST_F(WorldObjects, FightersInsideTheFilmedAreaAreMarked) {
    Fighter* inside = Spawn(0, 0.5f, 0.0f, 0.0f);
    Fighter* outside = Spawn(1, 5.0f, 0.0f, 0.0f);
    Build(0);
    play->FlagBystandersInArea();
    EXPECT_NE(Module(inside)->setup->flags & CHActFighterSetup::kFlagFilmed, 0u);
    EXPECT_EQ(Module(outside)->setup->flags & CHActFighterSetup::kFlagFilmed, 0u);
}

// While it plays, a filmed bystander (inside the area, not an actor) is held every frame unless the row's
// flags word is negative; at the start, a fighter neither filmed nor acting turns to face the origin, but only
// for origins placed by an actor or a range (modes up to 4).
TEST_F(WorldObjects, FilmedBystandersAreHeldAndTheOthersTurnToTheOrigin) {
    struct Case {
        const char* what;
        uint32_t rowFlags;
        uint32_t originMode;
        bool held, turned;
    };
    const Case cases[] = {
        {"placed by a range", 0, 4, true, true},
        {"placed by the actor", 0, 0, true, true},
        {"fixed place", 0, 5, true, false},
        {"negative flags word", 0x80000000u, 4, false, true},
    };
    Fighter* actor = Spawn(0, -0.5f, 0.0f, 0.0f);
    Fighter* filmed = Spawn(1, 0.5f, 0.0f, 0.0f);
    Fighter* outside = Spawn(2, 5.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete play;
        play = nullptr;
        for (Fighter* f : {actor, filmed, outside}) {
            f->hactPassThrough = 0;
            f->SetAngle(0x1234);
        }
        Build(c.rowFlags);
        play->originMode = c.originMode;
        play->FlagBystandersInArea();
        Module(actor)->setup->flags |= CHActFighterSetup::kFlagActor;
        play->Start();
        play->Update();
        EXPECT_EQ(filmed->hactPassThrough != 0, c.held);
        EXPECT_EQ(actor->hactPassThrough, 0);
        EXPECT_EQ(outside->hactPassThrough, 0);
        // From (5, 0, 0) the origin lies along -x: a three-quarter turn.
        EXPECT_EQ(outside->GetAngle() & 0xFFFF, c.turned ? 0xC000 : 0x1234);
        EXPECT_EQ(filmed->GetAngle() & 0xFFFF, 0x1234);
        EXPECT_EQ(actor->GetAngle() & 0xFFFF, 0x1234);
    }
}

// An actor's hands before the heat action: the player puts a weapon it keeps away (battle style saved, then
// given back), other objects are let go, and held objects can be hidden for the heat action.
TEST_F(WorldObjects, ActorsPutTheirWeaponsAwayAndThePlayerGetsItsStyleBack) {
    zelk_test::LoadoutSave save;
    save.SetStyle(0x1000);
    // The weapon of the style in use is not worn out, so the style can be taken again.
    save.Equip(1, 12, 10);
    struct Case {
        const char* what;
        uint8_t role;
        uint32_t objectFlags, actorFlags;
        bool stillHeld, hidden;
        uint32_t styleDuring;
    };
    constexpr uint32_t kPutAway = 1u << 30, kHideHeld = 1u << 31;
    const Case cases[] = {
        {"player keeps its weapon", kRolePlayer, kHActPropKeptWeapon, kPutAway, true, false, kHActWeaponStyle},
        {"player lets go of a prop", kRolePlayer, 0, kPutAway, false, false, 0x1000},
        {"enemy holding a kept weapon: untouched", kRoleEnemy, kHActPropKeptWeapon, kPutAway, true, false, 0x1000},
        {"held object hidden", kRoleEnemy, 0, kHideHeld, true, true, 0x1000},
        {"nothing asked", kRolePlayer, 0, 0, true, false, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f, 4, c.role);
        slots[0].fighterSlot = 0;
        reactive_object* weapon = Prop(0.0f, 0.0f, c.objectFlags);
        f->HoldObject(weapon, 1, 1);
        ASSERT_EQ(f->m_arms.GetObjectInHand(1), weapon);
        Build(0, c.actorFlags);
        play->PrepareActorWeapons();
        EXPECT_EQ(f->m_arms.GetObjectInHand(1) == weapon, c.stillHeld);
        EXPECT_EQ(!play->hiddenObjects.empty() && play->hiddenObjects[0] == weapon->GetId(), c.hidden);
        EXPECT_EQ(GetPlayerBattleStyle(), c.styleDuring);
        play->RestoreActorWeapons();
        EXPECT_EQ(GetPlayerBattleStyle(), 0x1000u);
        f->HoldObject(nullptr, 3, 1);
        delete play;
        play = nullptr;
        delete f;
        fighters->playerSlot = -1;
    }
}

// With the range-object row the player's kind-14 range names an object: it goes to its reference point and
// the object paired with it has its restriction refreshed and is hidden for the heat action; without the row
// nothing moves.
TEST_F(WorldObjects, TheRangeObjectsPartnerIsRefreshedAndHidden) {
    Fighter* player = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    slots[0].fighterSlot = 0;
    HActRangeBody body{};
    body.extents[0] = body.extents[1] = body.extents[2] = 1.0f;
    body.kindMask = 1u << (31 - kHActRangeObjectKind);
    CHActRange range(nullptr, &body);
    ASSERT_EQ(range.GetKind(), kHActRangeObjectKind);
    slots[0].range = &range;
    for (uint32_t rowFlags : {kHActEntryReactiveRange14, 0u}) {
        SCOPED_TRACE(rowFlags);
        reactive_object* object = Prop(4.0f, 4.0f);
        reactive_object* partner = Prop(6.0f, 6.0f);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(partner, nullptr);
        range.SetLinkedObject(object);
        object->partner = partner;
        MissionAttributeStandIn = 0;  // no mission keeps it fixed: the refresh clears the flag
        partner->state |= kObjRestricted;
        delete play;
        play = nullptr;
        Build(rowFlags);
        play->UseRangeObject();
        const bool used = rowFlags != 0;
        EXPECT_EQ((partner->state & kObjRestricted) == 0, used);
        const auto& hidden = play->hiddenObjects;
        EXPECT_EQ(std::find(hidden.begin(), hidden.end(), partner->GetId()) != hidden.end(), used);
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), partner->GetId()), used ? 1 : 0);
    }
    slots[0].range = nullptr;
    delete player;
    fighters->playerSlot = -1;
}

// A heat-action stance-1 actor raises the item action's heat-action bit; showing the HUD again clears it.
TEST_F(WorldObjects, AStanceOneActorMarksTheItemActionUntilTheHudReturns) {
    auto* item = new CActionItem(kItemActionId, 18, 10, kActionNoParent);
    for (int32_t stance : {0, 1}) {
        Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRoleEnemy);
        slots[0].fighterSlot = 0;
        f->hactStance = stance;
        item->m_flags = 0;
        Build(0, 0);
        play->PrepareActorWeapons();
        EXPECT_EQ(item->m_flags & CActionItem::kFlagHeatActionHud, stance == 1 ? CActionItem::kFlagHeatActionHud : 0u);
        play->ShowHud();
        EXPECT_EQ(item->m_flags & CActionItem::kFlagHeatActionHud, 0u);
        delete play;
        play = nullptr;
        delete f;
    }
}

// The second wanderer group's row flag leaves the manager a word to switch the wanderers back on after the
// finish; without a wanderer manager nothing is asked.
TEST_F(WorldObjects, TheSecondGroupRowAsksForTheWanderersBack) {
    Build(kHActEntryWanderGroup2Off);
    play->SetBystandersActive(0);
    EXPECT_EQ(manager->m_wandererRestore, 0);  // no wanderer manager
    delete play;
    play = nullptr;
    new CActionWandererManager(kWandererManagerActionId, 14, 2, kActionNoParent);
    for (uint32_t flags : {0u, kHActEntryWanderGroup2Off}) {
        manager->m_wandererRestore = 0;
        Build(flags);
        play->SetBystandersActive(0);
        EXPECT_EQ(manager->m_wandererRestore, flags != 0 ? 1 : 0) << flags;
        delete play;
        play = nullptr;
    }
}

// The all-wanderers row stops spawning for the heat action and starts it again at its end; the second
// group's row stops it and leaves starting it again to the finish state.
TEST_F(WorldObjects, TheWandererRowsSwitchSpawningOffAndTheFinishBringsItBack) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 2, kActionNoParent);
    struct Case {
        uint32_t rowFlags;
        int32_t spawningDuring, spawningAfter;
    };
    for (const Case& c : {Case{0u, 1, 1}, Case{kHActEntryWanderersOff, 0, 1}, Case{kHActEntryWanderGroup2Off, 0, 0}}) {
        SCOPED_TRACE(c.rowFlags);
        wanderers->m_spawning = 1;
        manager->m_wandererRestore = 0;
        delete play;
        play = nullptr;
        Build(c.rowFlags);
        play->SetBystandersActive(0);
        EXPECT_EQ(wanderers->m_spawning, c.spawningDuring);
        play->SetBystandersActive(1);
        EXPECT_EQ(wanderers->m_spawning, c.spawningAfter);
        manager->UpdateFinishState();
        EXPECT_EQ(wanderers->m_spawning, 1);
        EXPECT_EQ(manager->m_wandererRestore, 0);
    }
}

// Passers-by within the bounding radius of the camera's box are hidden for the heat action and shown again
// after it: the humans the wanderer manager placed (list 1) and its bystanders (list 5); humans of its other
// lists or of none, humans farther away and fighters stay; a row that keeps the passers-by hides nobody.
TEST_F(WorldObjects, PassersByNearTheCameraBoxAreHiddenUntilTheEnd) {
    std::vector<std::unique_ptr<Human>> humans;
    uint32_t nextId = 0x0A000100u;
    auto place = [&](float x, float z, int32_t list) {
        humans.push_back(std::make_unique<Human>());
        Human* h = humans.back().get();
        h->SetIdFromValue(nextId++);
        registry.RegisterId(h);
        h->SetPositionRaw({x, 0.0f, z, 1.0f});
        h->m_managerLinks.links[0].set_list_number(list);
        Human::UpdateSpatialKey(h);
        return h;
    };
    auto shown = [](const Entity* e) { return (e->GetFlags() & kEntityFlagHidden) == 0; };
    struct Case {
        float x;
        int32_t list;
        bool hidden;  // for the heat action, by a row that does not keep the passers-by
    };
    const Case cases[] = {
        {0.5f, eWandererPlaced, true},     {0.4f, eWandererBystanders, true},
        {0.3f, eWandererWalkers, false},   {0.2f, eWandererPlacedAsleep, false},
        {0.1f, -1, false},                 {5.0f, eWandererPlaced, false},
    };
    std::vector<Human*> placed;
    for (const Case& c : cases) placed.push_back(place(c.x, 0.0f, c.list));
    Fighter* fighter = Spawn(0, 0.0f, 0.0f, 0.5f);
    fighter->m_managerLinks.links[0].set_list_number(eWandererPlaced);
    Human::UpdateSpatialKey(fighter);
    for (uint32_t rowFlags : {0u, kHActEntryKeepPassersBy}) {
        SCOPED_TRACE(rowFlags);
        delete play;
        play = nullptr;
        Build(rowFlags);
        play->DisableWanderersInArea();
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(shown(placed[i]), rowFlags != 0 || !cases[i].hidden) << i;
        EXPECT_TRUE(shown(fighter));
        play->ReleaseWanderers();
        for (Human* h : placed) EXPECT_TRUE(shown(h));
        EXPECT_TRUE(play->disabledWanderers.empty());
    }
    for (auto& h : humans) {
        g_pEntityManager->SpatialRemove(h.get());
        registry.UnregisterId(h.get());
    }
    g_pEntityManager->SpatialRemove(fighter);
}

// Switched back on while a conversation runs, the heat action brings back the people of that conversation
// and leaves the wanderers alone; without a running conversation the wanderer rows switch as before.
TEST_F(WorldObjects, SwitchingBackOnDuringAConversationShowsItsPeopleOnly) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 2, kActionNoParent);
    CCCC* talk = zelk_test::BareConversation([&] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    static Human* s_partner = nullptr;
    Human partner;
    s_partner = &partner;
    const TalkEntityLookup savedLookup = TalkEntityLookupStandIn;
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* { return id == 0x0A000200 ? s_partner : nullptr; };
    talk->participants[0].entityId = 0x0A000200;
    talk->participantCount = 1;
    auto shown = [](const Entity* e) { return (e->GetFlags() & kEntityFlagHidden) == 0; };
    struct Case {
        bool talking;
        bool partnerShown;
        int32_t spawningAfter;
    };
    for (const Case& c : {Case{true, true, 0}, Case{false, false, 1}}) {
        SCOPED_TRACE(c.talking);
        delete play;
        play = nullptr;
        Build(kHActEntryWanderersOff);
        partner.SetHidden(0);
        wanderers->m_spawning = 1;
        play->SetBystandersActive(0);
        EXPECT_EQ(wanderers->m_spawning, 0);
        // Any player object marks the talk as running; only its presence is asked.
        talk->talkPlayer = c.talking ? reinterpret_cast<CMsgPlay*>(&partner) : nullptr;
        play->SetBystandersActive(1);
        talk->talkPlayer = nullptr;
        EXPECT_EQ(shown(&partner), c.partnerShown);
        EXPECT_EQ(wanderers->m_spawning, c.spawningAfter);
    }
    TalkEntityLookupStandIn = savedLookup;
}

}  // namespace world_objects_test
}  // namespace
