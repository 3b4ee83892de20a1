// Template effects that act on the neighbours of a heat action: the fighters' pending effect, reaction flag and
// status value, the object in an actor's hands, the captions, the arena's sound and caption, the encounter's
// fighters, the music managers and the end of an escape run.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/action_type_table.h"
#include "src/colosseum/arena_actions.h"
#include "src/file/file_enemy_dispose.h"
#include "src/fighter/player.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_template_effects.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/reactive_object.h"
#include "src/hud/start_caption.h"
#include "src/action/action_survival_caption.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/enemy_dispose_writer.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace template_services_test {

constexpr uint32_t kNodeId = 9;

// Runs single template effects without a heat action file. Make writes a definition and an element
// record, creates the effect from its type number and binds it to the play data and the node; Once
// goes on to fire only its start. Actor decides which fighter the node's human set stands for, and
// must be called before an effect that needs an actor.
class TemplateServices : public hacta_test::HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        // Make creates effects by their type number, so the template types are registered before
        // any test body runs.
        RegisterHActTemplateEffects();
        play = new CHActPlayData(0, slots, manager);
        std::memset(node, 0, sizeof node);
        std::memcpy(node, &kNodeId, 4);
    }
    void TearDown() override {
        // The list holds a raw pointer to the set that actorSet owns, so the entry goes before the
        // set is freed.
        play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
        actorSet.reset();
        delete play;
        HActWorld::TearDown();
    }
    // The effect node's human set played by the fighter in a slot.
    void Actor(int32_t fighterSlot) {
        actorSlot.fighterSlot = fighterSlot;
        // This frees the set of an earlier call. A test that calls Actor again must empty the
        // human list first, or the list would keep a pointer to the freed set.
        actorSet = std::make_unique<CHActHumanSet>();
        actorSet->m_node = node;
        actorSet->BindActorSlot(&actorSlot);
        play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(actorSet.get());
    }
    // An effect of the definition's type bound to the node, its range starting at `start`.
    std::unique_ptr<HActTevEffectBase> Make(const zelk_test::HactEffectDefSpec& spec, float start = 4.0f) {
        defs.push_back(zelk_test::WriteHactEffectDefs({spec}, false));
        records.emplace_back(kHActElementRecordBytes, 0);
        // The start of the range is a float at byte 272 of the record. The caption test passes
        // 12.5 here and reads the same value back from the caption.
        std::memcpy(records.back().data() + 272, &start, 4);
        HActTevEffectBase* e =
            CreateHActEffectOfType(spec.type, reinterpret_cast<const HActEffectDef*>(defs.back().data()));
        EXPECT_NE(e, nullptr) << spec.type;
        // Binding must come before OnStart or Update: it gives the effect its play data, node and
        // record.
        if (e != nullptr) HActEventBase::Bind(e, play, node, records.back().data());
        return std::unique_ptr<HActTevEffectBase>(e);
    }
    static zelk_test::HactEffectDefSpec Spec(int32_t type, std::vector<uint32_t> params = {}) {
        zelk_test::HactEffectDefSpec s;
        s.name = "fx";
        s.type = type;
        // The first entry is p1, the second p2, and so on. Entries past the fifth are dropped, and
        // those not given keep the default of the specification.
        for (size_t i = 0; i < params.size() && i < 5; ++i) s.params[i] = params[i];
        return s;
    }
    void Once(const zelk_test::HactEffectDefSpec& spec) {
        // Only the start is fired, with no Update, and the effect is destroyed at once. If none
        // could be created, Make has already recorded the failure.
        if (auto e = Make(spec)) e->OnStart();
    }
    template <typename T>
    T* Create(int32_t id) {
        // The cast gives null when the id creates nothing or an action of another type, so the
        // tests' null checks cover both. The tests never delete the action they get.
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }

    HActActorSlot slots[18] = {};
    HActActorSlot actorSlot;
    std::unique_ptr<CHActHumanSet> actorSet;
    CHActPlayData* play = nullptr;
    uint8_t node[384];
    // Effects point into these buffers, so they are kept until the fixture goes. When the outer
    // vector grows it moves the inner ones, whose bytes stay at the same address.
    std::vector<std::vector<uint8_t>> defs;
    std::vector<std::vector<uint8_t>> records;
};

TEST_F(TemplateServices, PendingEffectIsStoredEveryFrameAfterTheStart) {
    struct Case {
        const char* what;
        uint8_t role;
        uint32_t p1;
        float p2;
        uint16_t want;
    };
    // Worked values: 0x12345 cut to 16 bits is 0x2345, with p2 ignored. 10 x -0.5 is -5, whose low
    // 16 bits are 0xFFFB. 1.55f lies just below 1.55, so 155 relies on the product being rounded
    // to float before it is truncated; in double it would be 154.99 and end as 154.
    const Case cases[] = {
        {"side 2: p1 as 16 bits", kRoleEnemy, 0x12345u, 3.0f, 0x2345},
        {"side 4: p1 x p2, truncated", kRoleNamedEnemy, 100u, 1.55f, 155},
        {"side 4: a negative product keeps its low 16 bits", kRoleNamedEnemy, 10u, -0.5f, 0xFFFB},
    };
    for (const Case& c : cases) {
        Fighter* f = Spawn(1, 0, 0, 0, 4, c.role);
        Actor(1);
        // Parameters are 32-bit words, so a float has to go through HactParamFloat; a plain
        // conversion would turn 1.55 into 1.
        auto e = Make(Spec(11, {c.p1, zelk_test::HactParamFloat(c.p2)}));
        ASSERT_NE(e, nullptr);
        e->OnStart();
        EXPECT_EQ(f->pendingEffectStores, 0) << c.what;  // not on the start frame
        e->Update();
        e->Update();
        // Two updates give two stores: the effect writes again on each frame instead of once for
        // its whole range.
        EXPECT_EQ(f->pendingEffectStores, 2) << c.what;
        EXPECT_EQ(f->pendingEffect.kindWord, kHActPendingEffectKind) << c.what;
        EXPECT_EQ(f->pendingEffect.id, kHActPendingEffectId) << c.what;
        EXPECT_EQ(f->pendingEffect.value, c.want) << c.what;
        // The next case spawns into slot 1 again, so everything tied to this fighter goes first:
        // the effect, the list entry, the fighter itself and its mask bits.
        e.reset();
        play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(TemplateServices, HeldObjectGoesBackToTheWorldAndOptionallyToThePlayer) {
    Fighter* player = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    Fighter* actor = Spawn(1, 1, 0, 0);
    Actor(1);
    for (const uint32_t p1 : {0u, 1u}) {
        auto prop = std::make_unique<reactive_object>();
        actor->HoldObject(prop.get(), 3, 1);
        ASSERT_EQ(actor->m_arms.GetHeldMask() != 0, true);
        // A known equipment slot is set so that its reset can be seen below: 2 becomes 7 and the
        // valid bit is cleared.
        prop->SetEquipSlot(2);
        Once(Spec(23, {p1}));
        EXPECT_EQ(actor->m_arms.GetHeldMask(), 0u) << p1;  // the actor let go
        // With p1 1 the player holds the object afterwards, so these two checks apply to p1 0
        // only.
        if (p1 == 0) {  // it lies in the world, held by nobody
            EXPECT_EQ(prop->state & kObjHeld, 0u);
            EXPECT_EQ(prop->holder_slot, 255);
        }
        EXPECT_EQ(prop->equip_slot, 7) << p1;  // the reset forgot the equipment slot it came from
        EXPECT_EQ(prop->state & kObjEquipSlotValid, 0u) << p1;
        const bool playerHolds = player->m_arms.GetObjectInHand(0) == prop.get() || player->m_arms.GetObjectInHand(1) == prop.get();
        EXPECT_EQ(playerHolds, p1 != 0) << p1;
        // The object is freed at the end of this turn, so the player must let go of it first.
        player->DropHeldObjects();
    }
    // Empty hands: nothing to place.
    Once(Spec(23, {1}));
    EXPECT_EQ(player->m_arms.GetHeldMask(), 0u);
    // A human spawned for the heat action lets go the same way.
    play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
    // With -1 the slot names no fighter, which leaves the spawned human as the set's actor.
    Actor(-1);
    Human spawned;
    actorSlot.spawnedHuman = &spawned;
    auto prop = std::make_unique<reactive_object>();
    spawned.HoldObject(prop.get(), 3, 1);
    ASSERT_NE(spawned.GetHands()->GetHeldMask(), 0u);
    Once(Spec(23, {1}));
    EXPECT_EQ(spawned.GetHands()->GetHeldMask(), 0u);
    EXPECT_TRUE(player->m_arms.GetObjectInHand(0) == prop.get() || player->m_arms.GetObjectInHand(1) == prop.get());
    player->DropHeldObjects();
    // The human is local to this test while the slot lives on into TearDown, so the pointer is
    // cleared here.
    actorSlot.spawnedHuman = nullptr;
}

TEST_F(TemplateServices, BystandersTurnToTheOriginAndReact) {
    Spawn(0, 0, 0, 0, 4, kRolePlayer);
    struct Bystander {
        const char* what;
        uint32_t attribute, recordAttribute, setupFlags, control;
        uint32_t wantControl;
        bool turns;
    };
    // Turning and reacting are separate results. The fighter that waits for its own heat action
    // gets both flags but keeps its angle, while the one kept out of reactions turns but its flags
    // stay as they were.
    const Bystander cases[] = {
        {"plain bystander: faces the origin, reacts", 0x800u, 0, 0, 0, Fighter::kControlHActReacting, true},
        {"the record's attribute word counts too", 0, 0x800u, 0, 0, Fighter::kControlHActReacting, true},
        {"waiting for its own heat action: reacts held", 0x800u, 0, CHActFighterSetup::kFlagAddedBySearch, 0,
         Fighter::kControlHActReacting | Fighter::kControlHActReactHeld, false},
        {"an actor: left alone", 0x800u, 0, CHActFighterSetup::kFlagActor, 0, 0, false},
        {"filmed: left alone", 0x800u, 0, CHActFighterSetup::kFlagFilmed, 0, 0, false},
        {"without the attribute: left alone", 0x400u, 0x400u, 0, 0, 0, false},
        {"kept out of reactions: turns, no flag", 0x800u, 0, 0, Fighter::kControlHActNoReaction,
         Fighter::kControlHActNoReaction, true},
    };
    std::vector<Fighter*> listed;
    int32_t slot = 1;
    for (const Bystander& c : cases) {
        // All stand at x 10 with z from 11 to 17, and the origin is put at x 10, z 0. It therefore
        // lies straight along negative z from each of them, which is the half turn 0x8000.
        Fighter* f = Spawn(slot, 10.0f, 0.0f, 10.0f + float(slot));
        f->attributeFlags = c.attribute;
        f->spawnRecord.baseFlags = c.recordAttribute;
        f->controlFlags = c.control;
        // 0x1234 is a marker angle: a fighter that was left alone still has it at the end.
        f->SetAngle(0x1234);
        Module(f)->GetSetup()->flags = c.setupFlags;
        listed.push_back(f);
        ++slot;
    }
    play->originMatrix[12] = 10.0f;
    play->originMatrix[14] = 0.0f;
    // No heat action in progress: nobody is flagged, though the plain ones still turn.
    manager->m_state = eHActIdle;
    Once(Spec(28));
    EXPECT_EQ(listed[0]->controlFlags, 0u);
    manager->m_state = eHActPlay;
    // The idle run has already turned some of them, so the marker is set again; otherwise 0x8000
    // could be left over from that run.
    for (Fighter* f : listed) f->SetAngle(0x1234);
    Once(Spec(28));
    // Fighters were listed in the order of the cases, so one index serves both.
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i]->controlFlags, cases[i].wantControl) << cases[i].what;
        EXPECT_EQ(listed[i]->GetAngle(), cases[i].turns ? 0x8000 : 0x1234) << cases[i].what;  // origin straight behind
    }
}

TEST_F(TemplateServices, ReactionNeedsAPlayerAndTwoActiveFighters) {
    manager->m_state = eHActPlay;
    Fighter* alone = Spawn(1, 0, 0, 5);
    alone->attributeFlags = 0x800u;
    // The flag outlives a single test, so it is cleared first; the 1 seen below must come from
    // this run.
    g_HActBystanderReaction = 0;
    Once(Spec(28));  // no player
    EXPECT_EQ(alone->controlFlags, 0u);
    EXPECT_EQ(g_HActBystanderReaction, 1) << "the process-wide reaction flag is raised before anyone is listed";
    g_HActBystanderReaction = 0;
    Spawn(0, 0, 0, 0, 4, kRolePlayer);
    // The whole mask is overwritten, which drops the bystander's bit but leaves its alive bit
    // untouched.
    fighters->activeMask = SlotBit(0);  // the bystander is alive but not active: one active fighter
    Once(Spec(28));
    EXPECT_EQ(alone->controlFlags, 0u);
    // This bit is the only change since the run before, so the reaction that follows is due to the
    // second active fighter.
    fighters->activeMask |= SlotBit(1);
    Once(Spec(28));
    EXPECT_EQ(alone->controlFlags, Fighter::kControlHActReacting);
}

// The lock-on effect makes the player lock on to the actor on every frame of its range after the start: its
// request is forced, so it replaces an ordinary request made earlier in the frame but not a forced one.
TEST_F(TemplateServices, LockOnEffectTurnsThePlayersLockOnToTheActorEveryFrameAfterTheStart) {
    FighterSpawnRecord r{};
    r.role = kRolePlayer;
    r.slot = 0;
    r.baseValueA = 100;
    r.position[3] = 1.0f;
    // The test needs the lock-on calls of Player, so the object is built here and its masks, role
    // and player slot are entered by hand.
    auto* player = new Player(r, fighters);
    player->OnSetup();
    fighters->aliveMask |= SlotBit(0);
    fighters->activeMask |= SlotBit(0);
    fighters->roles[0] = kRolePlayer;
    fighters->playerSlot = 0;
    // Both opponents stand beyond the lock-on radius: only a request locks on to them.
    Spawn(3, 30, 0, 0);
    Spawn(5, -30, 0, 0);
    manager->m_state = eHActPlay;
    struct Case {
        const char* what;
        int32_t earlierSlot, earlierForce;  // a request made before the effect's frame (-1 none)
        int32_t want;
    };
    // The actor is in slot 3 and the rival request names slot 5, so the target number tells whose
    // request won.
    const Case cases[] = {
        {"no other request", -1, 0, 3},
        {"an ordinary request gives way", 5, 0, 3},
        {"a forced request made first stays", 5, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Actor(3);
        auto e = Make(Spec(44));
        ASSERT_NE(e, nullptr);
        player->UpdateLockOn();
        player->UpdateLockOn();  // no pending request: the previous lock stays
        // The lock carries over between cases: from the second case on this is already 3, left by
        // the last update of the case before.
        const int32_t before = player->GetLockOnTarget();
        e->OnStart();
        player->UpdateLockOn();
        EXPECT_EQ(player->GetLockOnTarget(), before) << "not on the start frame";
        // The rival request must come before the effect's Update, because a forced request that is
        // already there wins over the effect's own.
        if (c.earlierSlot >= 0) player->RequestLockOn(c.earlierSlot, c.earlierForce);
        e->Update();
        player->UpdateLockOn();
        EXPECT_EQ(player->GetLockOnTarget(), c.want);
        // No rival request is made in this frame, so even the case that ended on 5 goes back to 3.
        e->Update();
        player->UpdateLockOn();
        EXPECT_EQ(player->GetLockOnTarget(), 3) << "the next frame locks on to the actor again";
        play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
    }
}

TEST_F(TemplateServices, PlayerStatusValueChoosesTheMaskPair) {
    Fighter* player = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    player->hactStatusValue = 50;
    struct Case {
        uint32_t p2, p3;
        uint32_t want;  // from 0xF0: first pair sets 0x1 clears 0x10, second sets 0x2 clears 0x20
    };
    // With status 50 and p3 0, p2 50 picks the first pair: 0xF0 with 0x1 set and 0x10 cleared is
    // 0xE1. p2 49 picks the second: 0x2 set and 0x20 cleared gives 0xD2. p3 1 swaps the two
    // outcomes. A p2 of -1 acts like 49, as a signed number below 50 and not as a huge unsigned
    // one.
    const Case cases[] = {{49, 0, 0xD2}, {50, 0, 0xE1}, {49, 1, 0xE1}, {50, 1, 0xD2}, {uint32_t(-1), 0, 0xD2}};
    for (const Case& c : cases) {
        // Each run changes the flags, so they start from 0xF0 again for every case.
        manager->m_pendingConditionFlags = 0xF0;
        zelk_test::HactEffectDefSpec s = Spec(37, {0, c.p2, c.p3});
        s.set1 = 0x1, s.clear1 = 0x10, s.set2 = 0x2, s.clear2 = 0x20;
        Once(s);
        EXPECT_EQ(manager->m_pendingConditionFlags, c.want) << c.p2 << " " << c.p3;
    }
    // The masks are cleared along with the player, so the last run finds no player and must leave
    // 0xF0 as it is.
    delete player;
    fighters->aliveMask = fighters->activeMask = 0;
    manager->m_pendingConditionFlags = 0xF0;
    Once(Spec(37, {0, 0, 0}));  // no player: nothing
    EXPECT_EQ(manager->m_pendingConditionFlags, 0xF0u);
}

TEST_F(TemplateServices, CaptionsAndTheArenaActionsAreDrivenWhenTheyLive) {
    // None of them lives yet: every effect does nothing.
    for (int32_t type : {29, 33, 34}) Once(Spec(type));
    auto* start = Create<CActionStartCaption>(kStartCaptionActionId);
    auto* se = Create<CActionColosseumSE>(kColosseumSEActionId);
    auto* arena = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(se, nullptr);
    ASSERT_NE(arena, nullptr);
    // Made by hand instead of through Once, because the start of the range is what the caption
    // takes as its frame value.
    if (auto e = Make(Spec(29), 12.5f)) e->OnStart();
    EXPECT_EQ(start->GetState(), kStartCaptionHActState);
    EXPECT_FLOAT_EQ(start->GetFrameValue(), 12.5f);
    Once(Spec(33));
    Once(Spec(33));
    // Each start moves the intro on by one step, so two starts give 2.
    EXPECT_EQ(se->introStep, 2);
    // The step is a global that other code may have moved, so it is set to 0 before the single
    // start is counted.
    ArenaCaptionStep = 0;
    Once(Spec(34));
    EXPECT_EQ(ArenaCaptionStep, 1);
}

TEST_F(TemplateServices, EscapeEndNeedsTheChaseModeAndTheSurvivalCaption) {
    auto* chase = Create<CActionChase>(kChaseActionId);
    ASSERT_NE(chase, nullptr);
    // The chase action lives through all three runs. They add one condition at a time: first
    // neither, then the caption, then the mode flag as well.
    Once(Spec(47));  // no caption, mode flag clear
    EXPECT_FALSE(chase->presenterEnded);
    auto* caption = Create<CActionSurvivalCaption>(kSurvivalCaptionActionId);
    ASSERT_NE(caption, nullptr);
    Once(Spec(47));  // mode flag clear
    EXPECT_EQ(caption->GetCaptionKind(), kSurvivalCaptionNone);
    EXPECT_FALSE(chase->presenterEnded);
    chase->modeFlag = true;
    // With both conditions met, one start does two things: it shows caption kind 2 with a hold of
    // 40 frames and ends the presenter.
    Once(Spec(47));
    EXPECT_EQ(caption->GetCaptionKind(), 2);
    EXPECT_EQ(caption->GetHoldFrames(), 40);
    EXPECT_TRUE(chase->presenterEnded);
}

TEST_F(TemplateServices, EncounterFightersGetTheirStoredMotionsBack) {
    auto* dispose = Create<CActionDisposeManager>(kDisposeManagerActionId);
    ASSERT_NE(dispose, nullptr);
    zelk_test::DisposeFileSpec spec;
    spec.records.resize(3);
    const std::string bytes = zelk_test::write_enemy_dispose(spec);
    auto* file = new CFileEnemyDispose("data/enemy_dispose/ene_test_0001.bin", 2, 1, 0, kFileLoadAlloc, 0);
    // The file uses the test's own string as its buffer. It is marked external, the load is
    // completed by hand with the string's size, and the pointer is taken back before the manager
    // adopts the file.
    file->externalBuffer = true;
    file->buffer = const_cast<char*>(bytes.data());
    CFileBase::OnLoadComplete(file, uint32_t(bytes.size()), 1, 0);
    file->buffer = nullptr;
    dispose->AdoptFile(file);
    dispose->GenerateGroup(0, false);
    // The three records must give at least three members, as the loop below writes entries 0 to 2.
    ASSERT_GE(dispose->GetSlotCount(), 3u);
    Fighter* a = Spawn(3, 0, 0, 0);
    Fighter* b = Spawn(5, 0, 0, 0);
    Fighter* away = Spawn(6, 0, 0, 0);  // not in the disposition
    a->eventMotion = 41;
    b->eventMotion = 42;
    // The middle member has no fighter. The effect has to step over the -1 and still reach slot 5
    // behind it.
    const int32_t members[3] = {3, -1, 5};
    for (int32_t i = 0; i < 3; ++i) dispose->fighterSlots[i] = members[i];
    Once(Spec(32));
    EXPECT_EQ(a->forwardedMotion, 41);
    EXPECT_EQ(b->forwardedMotion, 42);
    // The fighter in slot 6 exists but is no member, so nothing may be forwarded to it.
    EXPECT_EQ(away->motionForwards, 0);
}

TEST_F(TemplateServices, MusicControlByParameterOne) {
    Once(Spec(41, {3}));  // neither manager lives: nothing
    auto* music = Create<CActionSoundBGMManager>(kBgmManagerActionId);
    auto* sys = Create<CActionSoundSysManager>(kSoundSysManagerActionId);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sys, nullptr);
    Once(Spec(41, {3}));
    EXPECT_EQ(sys->m_firstFrameReruns, 1);
    // Outside mission battles the mode flag (the mute flag) must be on.
    MissionAttributeStandIn = 0;
    // The flag is still off here, so the count stays at 1; the same effect raises it to 2 once the
    // flag is on.
    Once(Spec(41, {3}));
    EXPECT_EQ(sys->m_firstFrameReruns, 1);
    sys->m_muteFlag = 1;
    Once(Spec(41, {3}));
    EXPECT_EQ(sys->m_firstFrameReruns, 2);
    // 0: the music the manager kept comes back.
    music->m_suspended = 1;
    Once(Spec(41, {0}));
    EXPECT_EQ(music->m_suspended, 0);
    // 4: the second layer on (p2 <= 0), then off; a repeat changes nothing.
    const uint32_t on = zelk_test::HactParamFloat(0.0f), off = zelk_test::HactParamFloat(1.0f);
    const uint32_t fade = zelk_test::HactParamFloat(20.0f);
    Once(Spec(41, {4, on, fade}));
    EXPECT_EQ(music->m_layerSwapped, 1);
    // A plain toggle would go back to 0 here; the second request for the same layer has to leave
    // 1.
    Once(Spec(41, {4, on, fade}));
    EXPECT_EQ(music->m_layerSwapped, 1);
    Once(Spec(41, {4, off, fade}));
    EXPECT_EQ(music->m_layerSwapped, 0);
}

}  // namespace template_services_test
}  // namespace
