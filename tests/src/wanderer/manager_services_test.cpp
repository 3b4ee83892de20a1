#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_encount_preload.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_module.h"
#include "src/msg/placement_set.h"
#include "src/msg/talk_partner.h"
#include "src/wanderer/action_wanderer_manager_draw.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/manager_services.h"
#include "src/wanderer/react_body.h"
#include "tests/src/wanderer/exempt_record.h"
#include "tests/src/wanderer/pair_fixture.h"

namespace {

class ManagerServicesTest : public PairWorldTest {
protected:
    void TearDown() override {
        wanderers->EmptyQueryList();
        for (auto& h : plain) g_pEntityManager->SpatialRemove(h.get());
        plain.clear();
        GetManagerServiceHooks() = ManagerServiceHooks{};
        TalkPartnerStandIn = nullptr;
        PairWorldTest::TearDown();
    }
    Wanderer* In(int32_t list, float x = 0, float z = 0) {
        Wanderer* w = Walker(x, z);
        wanderers->MoveWanderer(w, list);
        return w;
    }
    // A human of no manager, standing in the registry's spatial cells.
    Human* Plain(float x, float y, float z) {
        plain.push_back(std::make_unique<Human>());
        Human* h = plain.back().get();
        h->SetPositionRaw({x, y, z, 1.0f});
        Human::UpdateSpatialKey(h);
        return h;
    }
    std::vector<Human*> Queried() {
        std::vector<Human*> out;
        HumanList& q = wanderers->QueryList();
        for (HumanListLink* l = q.first; l != q.Head(); l = l->next) out.push_back(l->owner);
        return out;
    }
    static bool Shown(Human* h) { return (h->GetFlags() & kEntityFlagHidden) == 0; }
    std::vector<std::unique_ptr<Human>> plain;
};

TEST_F(ManagerServicesTest, VisibilityReachesTheLiveListsOrTheOneListAsked) {
    Wanderer* placed = In(eWandererPlaced);
    Wanderer* walker = In(eWandererWalkers);
    Wanderer* crowd = In(eWandererBystanders);
    Wanderer* spare = In(eWandererSpares);
    const bool spareShown = Shown(spare);
    wanderers->SetAllActive(0);
    EXPECT_FALSE(Shown(placed));
    EXPECT_FALSE(Shown(walker));
    EXPECT_FALSE(Shown(crowd));
    EXPECT_EQ(Shown(spare), spareShown);
    EXPECT_EQ(wanderers->SetListVisible(1, eWandererWalkers), int32_t(eWandererWalkers));
    EXPECT_TRUE(Shown(walker));
    EXPECT_FALSE(Shown(placed));
    wanderers->SetAllActive(1);
    EXPECT_TRUE(Shown(placed) && Shown(crowd));
    // Every life list may be asked for; a reaction list is none and is left alone.
    for (int32_t list : {eWandererNew, eWandererPlacedAsleep, eWandererSpares, eWandererBystandersAsleep}) {
        Wanderer* w = In(list);
        EXPECT_EQ(wanderers->SetListVisible(0, list), list);
        EXPECT_FALSE(Shown(w)) << list;
        wanderers->SetListVisible(1, list);
        EXPECT_TRUE(Shown(w)) << list;
    }
    for (int32_t list : {eWandererCalm, eWandererWatching}) {
        Wanderer* reacting = In(list);
        EXPECT_EQ(wanderers->SetListVisible(0, list), list);
        EXPECT_TRUE(Shown(reacting)) << list;
    }

    // During a heat action the placed wanderers whose record carries the heat-action bit keep showing.
    ExemptPlacementRecord exempt;
    placed->SetPlacementRecord(&exempt.record);
    wanderers->SetAllVisibleForHAct(0);
    EXPECT_TRUE(Shown(placed));
    EXPECT_FALSE(Shown(walker));
    EXPECT_FALSE(Shown(crowd));
    // One list asked for shows and hides every wanderer of it, the heat-action ones too.
    wanderers->SetListVisible(1, eWandererWalkers);
    EXPECT_TRUE(Shown(walker));
    wanderers->SetListVisible(0, eWandererPlaced);
    EXPECT_FALSE(Shown(placed));
    wanderers->SetListVisible(1, eWandererPlaced);
    EXPECT_TRUE(Shown(placed));
    placed->SetPlacementRecord(nullptr);
}

TEST_F(ManagerServicesTest, SpawningOnWithKeepChangesNothingAndOffSendsEveryStreetHumanAway) {
    wanderers->BuildSpares();
    const uint64_t spares = wanderers->ListCount(eWandererSpares);
    ASSERT_GT(spares, 0u);
    Wanderer* placed = In(eWandererPlaced);
    In(eWandererWalkers);
    In(eWandererBystanders);
    wanderers->SetSpawning(1, 1);
    EXPECT_EQ(wanderers->m_spawning, 1);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), spares);
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 1u);

    wanderers->SetSpawning(0, 0);
    EXPECT_EQ(wanderers->m_spawning, 0);
    for (int32_t list : {eWandererWalkers, eWandererSpares, eWandererBystanders})
        EXPECT_EQ(wanderers->ListCount(list), 0u) << list;
    EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 1u);
    EXPECT_EQ(wanderers->List(eWandererPlaced).first->owner, placed);

    // Off with keep still switches it off; on builds the stock again.
    wanderers->SetSpawning(1, 0);
    EXPECT_EQ(wanderers->m_spawning, 1);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), spares);
}

// After a heat action that hid the street and stopped spawning, every live list shows again and the spare
// stock is built again.
TEST_F(ManagerServicesTest, ResumingAfterAHeatActionShowsTheListsAndRebuildsTheSpares) {
    wanderers->BuildSpares();
    const uint64_t spares = wanderers->ListCount(eWandererSpares);
    ASSERT_GT(spares, 0u);
    Wanderer* placed = In(eWandererPlaced);
    wanderers->SetAllVisibleForHAct(0);
    wanderers->SetSpawning(0, 1);
    ASSERT_FALSE(Shown(placed));
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 0u);
    wanderers->ResumeAfterHAct();
    EXPECT_TRUE(Shown(placed));
    EXPECT_EQ(wanderers->m_spawning, 1);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), spares);
}

TEST_F(ManagerServicesTest, FadingOutWalkersReplacesTheirChipsAndLeavesThePlacedOnes) {
    Wanderer* walker = In(eWandererWalkers);
    Wanderer* placed = In(eWandererPlaced);
    AIChip* placedRoot = GetRootAIChip(placed);
    wanderers->FadeOutWalkers();
    auto* fade = dynamic_cast<AIChip_FadeOut*>(GetRootAIChip(walker));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->m_alphaStep, 0.02f);
    EXPECT_EQ(fade->m_hideWhenDone, 1);
    EXPECT_EQ(fade->m_next, nullptr);
    EXPECT_NE(walker->m_statusWord & kWalkerFadingOut, 0u);
    EXPECT_EQ(GetRootAIChip(placed), placedRoot);
}

TEST_F(ManagerServicesTest, FadingOutPlacedKeepsOnlyAFlaggedTalkPartnerAndTheStalkers) {
    // Records whose byte 9 carries bit 7 or not.
    uint8_t flaggedHeader[16] = {}, plainHeader[16] = {};
    flaggedHeader[9] = 0x80;
    PlacementRecord flaggedRecord, plainRecord;
    flaggedRecord.header = flaggedHeader;
    flaggedRecord.extent = sizeof flaggedHeader;
    plainRecord.header = plainHeader;
    plainRecord.extent = sizeof plainHeader;
    struct Case {
        const char* name;
        bool flaggedRecord, partner, stalker, fades;
    };
    const Case cases[] = {
        {"flagged talk partner", true, true, false, false},
        {"unflagged talk partner", false, true, false, true},
        {"flagged, not the partner", true, false, false, true},
        {"a stalker", false, false, true, false},
    };
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 23, 6, kActionNoParent);
    for (const Case& c : cases) {
        Wanderer* w = In(eWandererPlaced);
        w->SetPlacementRecord(c.flaggedRecord ? &flaggedRecord : &plainRecord);
        TalkPartnerStandIn = c.partner ? w : nullptr;
        if (c.stalker) stalkers->RegisterStalker(int32_t(w->GetId()), 0);
        wanderers->FadeOutPlaced();
        auto* fade = dynamic_cast<AIChip_FadeOut*>(GetRootAIChip(w));
        EXPECT_EQ(fade != nullptr, c.fades) << c.name;
        if (fade != nullptr) {
            EXPECT_EQ(fade->m_alphaStep, 0.04f);
        }
        if (c.stalker) stalkers->UnregisterStalker(int32_t(w->GetId()));
        wanderers->MoveWanderer(w, eWandererPlacedAsleep);
        w->SetPlacementRecord(nullptr);
    }
}

// A placed passer-by a fighter was made from (a street encounter's leader) sleeps out of sight while that
// fighter exists, so that one of him stands in the world; once the fighter is gone he is back among the placed,
// shown and awake. A fighter that did not take a person's place, and the people no fighter took, change nothing.
TEST_F(ManagerServicesTest, APlacedPersonAFighterWasMadeFromSleepsUntilTheFighterIsGone) {
    Wanderer* leader = In(eWandererPlaced);
    Wanderer* other = In(eWandererPlaced, 3.0f);
    Fighter asked, standIn;
    // Asked to stand where the other one is, but it never took his place.
    asked.spawnRecord.flags = kSpawnFromEntity;
    asked.spawnRecord.entityNumber = int32_t(other->GetId());
    fighterSlots.Place(2, &asked);
    wanderers->SleepPlacedTakenByFighters();
    EXPECT_EQ(other->GetWandererState(), eWandererPlaced);
    EXPECT_TRUE(Shown(other));

    standIn.spawnRecord.flags = kSpawnFromEntity | kSpawnTookEntity;
    standIn.spawnRecord.entityNumber = int32_t(leader->GetId());
    fighterSlots.Place(1, &standIn);
    for (int frame = 0; frame < 2; ++frame) {
        wanderers->SleepPlacedTakenByFighters();
        EXPECT_EQ(leader->GetWandererState(), eWandererPlacedAsleep) << frame;
        EXPECT_FALSE(Shown(leader)) << frame;
    }
    EXPECT_EQ(other->GetWandererState(), eWandererPlaced);

    // The fight is over: the stand-in goes.
    fighterSlots.Place(1, nullptr);
    wanderers->SleepPlacedTakenByFighters();
    EXPECT_EQ(leader->GetWandererState(), eWandererPlaced);
    EXPECT_TRUE(Shown(leader));
    EXPECT_EQ(wanderers->m_takenCount, 0u);
    fighterSlots.Place(2, nullptr);
}

TEST_F(ManagerServicesTest, FadingOutPlacedTurnsTheWalkersHeadsToThePlayerOrTheTalkPartner) {
    Wanderer* partner = In(eWandererPlaced, 50, 50);
    TalkPartnerStandIn = partner;
    Wanderer* walker = In(eWandererWalkers);
    Wanderer* aloof = In(eWandererWalkers);
    aloof->m_statusWord |= kWalkerNoLookAtPlayer;
    // Draws: 127 (odd: the partner) for the walker, then one for the aloof walker, who does not look.
    g_Random15State = 0;
    wanderers->FadeOutPlaced();
    ASSERT_EQ(body.looks.size(), 1u);
    EXPECT_EQ(body.looks[0].first, walker);
    EXPECT_EQ(body.looks[0].second.x, 50.0f);
    EXPECT_EQ(g_Random15State, 10922u);
    // 212 is even: the player.
    body.looks.clear();
    g_Random15State = 1;
    wanderers->FadeOutPlaced();
    ASSERT_EQ(body.looks.size(), 1u);
    EXPECT_EQ(body.looks[0].second.x, 100.0f);
}

// A street encounter's start fades the placed passers-by out; a scene with a camera scene of its own starts
// with every passer-by switched off; other scenarios leave the street alone.
TEST_F(ManagerServicesTest, EncounterStartsFadeOutThePlacedAndNamedScenesSwitchTheStreetOff) {
    CScenarioManager scenarios;
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    struct Case {
        int32_t p28, p35;
        const char* scene;
        bool fades, switchedOff;
    };
    for (const Case& c : {Case{1, 1, "rnd", true, false}, Case{0, 1, "rnd", false, false},
                          Case{1, 0, "a_x", false, false}, Case{0, 1, "a_x", false, true}}) {
        SCOPED_TRACE(std::to_string(c.p28) + " " + std::to_string(c.p35) + " " + c.scene);
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, c.p28}, {35, c.p35}};
        group.scenarios[0].texts[4] = c.scene;
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
        Wanderer* placed = In(eWandererPlaced);
        AIChip* root = GetRootAIChip(placed);
        EncounterScenarioStartHook();
        auto* fade = dynamic_cast<AIChip_FadeOut*>(GetRootAIChip(placed));
        EXPECT_EQ(fade != nullptr, c.fades);
        if (fade != nullptr) {
            EXPECT_EQ(fade->m_alphaStep, 0.04f);
        } else {
            EXPECT_EQ(GetRootAIChip(placed), root);
        }
        auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, nullptr));
        ASSERT_NE(preload, nullptr);
        preload->SetMode(0);
        preload->Update();
        preload->Update();
        EXPECT_EQ(Shown(placed), !c.switchedOff);
        wanderers->SetAllActive(1);
        wanderers->MoveWanderer(placed, eWandererPlacedAsleep);
    }
    g_pScenarioManager = savedScenarios;
    MissionAttributeStandIn = savedAttributes;
}

TEST_F(ManagerServicesTest, TheReIdleListHoldsFourDistinctIdsAndReIdleGivesEachAnIdle) {
    Wanderer* a = In(eWandererPlaced);
    Wanderer* b = In(eWandererPlaced);
    EXPECT_TRUE(wanderers->AddReIdleId(a->GetId()));
    EXPECT_TRUE(wanderers->AddReIdleId(a->GetId()));
    EXPECT_EQ(wanderers->ReIdleCount(), 1u);
    EXPECT_TRUE(wanderers->AddReIdleId(b->GetId()));
    EXPECT_TRUE(wanderers->AddReIdleId(0x0BADBAD0));  // gone by the time of the re-idle
    EXPECT_TRUE(wanderers->AddReIdleId(0x0BADBAD1));
    EXPECT_FALSE(wanderers->AddReIdleId(0x0BADBAD2));
    EXPECT_EQ(wanderers->ReIdleCount(), 4u);
    wanderers->ReIdle();
    for (Wanderer* w : {a, b}) {
        ASSERT_NE(GetRootAIChip(w), nullptr);
        EXPECT_EQ(GetRootAIChip(w)->m_kind, AIChip_Idle::kKind);
        EXPECT_EQ(GetRootAIChip(w)->m_next, nullptr);
    }
    EXPECT_EQ(wanderers->ReIdleCount(), 0u);
}

// The crowd's umbrellas are given to the humans themselves (wire_spawn_test.cpp, with the world objects).
TEST_F(ManagerServicesTest, TheCrowdHides) {
    Wanderer* wet = In(eWandererBystanders);
    In(eWandererBystanders);
    wet->m_statusWord |= kWalkerWantsUmbrella;
    wanderers->HideCrowd();
    EXPECT_EQ(wanderers->ListCount(eWandererBystanders), 0u);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 2u);
}

TEST_F(ManagerServicesTest, ASpotIsFreeOnlyWithNoHumanOfAnyKindWithinOne) {
    struct Case {
        const char* name;
        float x;
        bool wanderer;
        bool asking;  // the human asks about the spot himself, naming himself as standing there
        int32_t free;
    };
    const Case cases[] = {
        {"a passer-by at 0.9", 0.9f, true, false, 0},
        {"another human at 0.9", 0.9f, false, false, 0},
        {"a human at exactly 1.0", 1.0f, false, false, 0},
        {"a human at 1.1", 1.1f, false, false, 1},
        {"only the asker at 0.5", 0.5f, false, true, 1},
        {"only the asking passer-by at 0.5", 0.5f, true, true, 1},
    };
    for (const Case& c : cases) {
        Human* h = c.wanderer ? static_cast<Human*>(In(eWandererWalkers, 20 + c.x, 20)) : Plain(20 + c.x, 0, 20);
        EXPECT_EQ(wanderers->IsSpotFree(EntityVec4{20, 0, 20, 0}, c.asking ? h : nullptr), c.free) << c.name;
        EXPECT_EQ(wanderers->QueryList().count, 0u) << c.name;
        if (c.wanderer) wanderers->DeleteEntity(h);
        else g_pEntityManager->SpatialRemove(h);
    }
}

TEST_F(ManagerServicesTest, WalkerQueriesTakeWalkersAndPairMembersWithinTheRadius) {
    Wanderer* walker = In(eWandererWalkers, 2, 0);
    Wanderer* placed = In(eWandererPlaced, 1, 0);
    Wanderer* pairFollower = In(eWandererPlaced, 0, 1);
    pairFollower->m_statusWord |= kWalkerPairFollower;
    In(eWandererWalkers, 6, 0);
    Human* other = Plain(0, 0, 2);
    wanderers->FindWalkersNear(EntityVec4{0, 0, 0, 0}, 3.0f);
    std::vector<Human*> found = Queried();
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), walker), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), pairFollower), found.end());
    wanderers->EmptyQueryList();

    wanderers->FindAnyNear(EntityVec4{0, 0, 0, 0}, 3.0f);
    found = Queried();
    EXPECT_EQ(found.size(), 4u);
    EXPECT_NE(std::find(found.begin(), found.end(), other), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), placed), found.end());
}

TEST_F(ManagerServicesTest, NeighboursAreTheOtherHumansWithinThreeIn3D) {
    Wanderer* me = In(eWandererWalkers, 10, 10);
    Human* near = Plain(12.9f, 0, 10);
    Human* diagonal = Plain(12, 0, 12);  // 2.83 away
    Plain(13.1f, 0, 10);
    Plain(10, 3.5f, 10);  // straight above, another height cell
    Wanderer* walker = In(eWandererWalkers, 8, 9);
    wanderers->FindNeighbours(me);
    std::vector<Human*> found = Queried();
    EXPECT_EQ(found.size(), 3u);
    for (Human* h : {static_cast<Human*>(near), diagonal, static_cast<Human*>(walker)})
        EXPECT_NE(std::find(found.begin(), found.end(), h), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), me), found.end());
}

// The neighbours are the humans of the nine cells around the asker, cell by cell and in each cell's tree
// order, just as a walk that asks every candidate's type would find them; other entities in those cells
// are passed over.
TEST_F(ManagerServicesTest, NeighboursComeCellByCellAndOnlyHumansCount) {
    Wanderer* me = In(eWandererWalkers, 10, 10);
    std::vector<std::unique_ptr<Entity>> things;
    for (int i = 0; i < 30; ++i) {
        const float x = 7.2f + 0.2f * float(i), z = 8.0f + 0.9f * float((i * 7) % 5);
        Plain(x, 0, z);
        things.push_back(std::make_unique<Entity>());
        things.back()->SetPositionRaw({x + 0.05f, 0, z, 1.0f});
        Human::UpdateSpatialKey(things.back().get());
    }
    Wanderer* walker = In(eWandererWalkers, 11, 9);
    EntityVec4 at;
    me->GetPosition(&at);
    std::vector<Human*> want;
    const int32_t cx = int32_t(at.x), cy = int32_t(at.y), cz = int32_t(at.z);
    for (int32_t z = cz - 4; z <= cz + 4; z += 4) {
        for (int32_t x = cx - 4; x <= cx + 4; x += 4) {
            const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(HashGridCell(x, cy, z));
            for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                auto* other = dynamic_cast<Human*>(static_cast<Entity::SpatialNode*>(n)->value);
                if (other == nullptr || other == me) continue;
                EntityVec4 q;
                other->GetPosition(&q);
                const float dx = q.x - at.x, dy = q.y - at.y, dz = q.z - at.z;
                if (dx * dx + dy * dy + dz * dz <= 9.0f) want.push_back(other);
            }
        }
    }
    ASSERT_GT(want.size(), 20u);
    EXPECT_NE(std::find(want.begin(), want.end(), static_cast<Human*>(walker)), want.end());
    wanderers->FindNeighbours(me);
    EXPECT_EQ(Queried(), want);
    wanderers->EmptyQueryList();
    // Asked again (every kind of candidate seen before), the same answer.
    wanderers->FindNeighbours(me);
    EXPECT_EQ(Queried(), want);
}

// The neighbour searches of a pass read a table of the spatial cells; every search gives the tree walk's
// answer (the same humans in the same order), while the table is current and once the tree has changed
// under it (the searches then walk the tree until it is built again).
TEST_F(ManagerServicesTest, NeighbourSearchesOverTheCellTableFindWhatTheTreeWalkFinds) {
    std::vector<Human*> askers;
    std::vector<std::unique_ptr<Entity>> things;
    for (int i = 0; i < 48; ++i) {
        // A crowd over many cells, across the cell edges at 8 and 12, at two heights.
        const float x = 5.1f + 0.31f * float(i), z = 6.0f + 0.77f * float((i * 5) % 11), y = (i % 9) == 0 ? 4.2f : 0.0f;
        askers.push_back(i % 3 == 0 ? static_cast<Human*>(In(eWandererWalkers, x, z)) : Plain(x, y, z));
        if (i % 4 == 0) {
            things.push_back(std::make_unique<Entity>());
            things.back()->SetPositionRaw({x, 0, z + 0.1f, 1.0f});
            Human::UpdateSpatialKey(things.back().get());
        }
    }
    const auto treeWalk = [](Human* asker) {
        EntityVec4 at;
        asker->GetPosition(&at);
        std::vector<Human*> want;
        const int32_t cx = int32_t(at.x), cy = int32_t(at.y), cz = int32_t(at.z);
        for (int32_t z = cz - 4; z <= cz + 4; z += 4)
            for (int32_t x = cx - 4; x <= cx + 4; x += 4) {
                const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(HashGridCell(x, cy, z));
                for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                    auto* other = dynamic_cast<Human*>(static_cast<Entity::SpatialNode*>(n)->value);
                    if (other == nullptr || other == asker) continue;
                    EntityVec4 q;
                    other->GetPosition(&q);
                    const float dx = q.x - at.x, dy = q.y - at.y, dz = q.z - at.z;
                    if (dx * dx + dy * dy + dz * dz <= 9.0f) want.push_back(other);
                }
            }
        return want;
    };
    size_t found = 0;
    const auto expectAll = [&](const char* when) {
        for (Human* asker : askers) {
            const std::vector<Human*> want = treeWalk(asker);
            wanderers->FindNeighbours(asker);
            EXPECT_EQ(Queried(), want) << when;
            found += want.size();
            wanderers->EmptyQueryList();
        }
    };
    expectAll("tree");
    wanderers->PrepareNeighbourSearches();
    expectAll("table");
    // Moved across a cell edge, one human leaves its cell's run; a removed entity changes the tree too.
    askers[7]->SetPositionRaw({9.5f, 0, 13.0f, 1.0f});
    Human::UpdateSpatialKey(askers[7]);
    things.pop_back();
    expectAll("tree changed under the table");
    wanderers->PrepareNeighbourSearches();
    expectAll("table rebuilt");
    EXPECT_GT(found, 4u * 48u * 3u);  // crowded enough that every cell is read
}

TEST_F(ManagerServicesTest, SpawnAtTakesASpareAsAPinnedWanderingWalker) {
    EXPECT_EQ(wanderers->SpawnAt(EntityVec4{5, 0, 5, 0}, -1), nullptr);  // no spare yet
    wanderers->BuildSpares();
    const uint64_t spares = wanderers->ListCount(eWandererSpares);
    wanderers->m_spawning = 0;
    EXPECT_EQ(wanderers->SpawnAt(EntityVec4{5, 0, 5, 0}, -1), nullptr);
    wanderers->m_spawning = 1;

    Human* h = wanderers->SpawnAt(EntityVec4{5, 0, 5, 0}, 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), spares - 1);
    EXPECT_EQ(h->GetWandererState(), eWandererWalkers);
    EntityVec4 p;
    h->GetPosition(&p);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(h->m_storedPosition.z, 5.0f);
    EXPECT_NE(h->GetFlags() & kEntityFlagPinned, 0u);
    ASSERT_EQ(CallsOf("wanderingRandom").size(), 1u);
    EXPECT_EQ(GetRootAIChip(h), CallsOf("wanderingRandom")[0].chip);
}

TEST_F(ManagerServicesTest, TheManagerDrawsInTheScenePassAndHoldsItsPlaceInTheTwoDPass) {
    wanderers->CreateDrawNode();
    std::vector<CDrawBase*> nodes;
    for (CDrawBase* n = wanderers->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner()) nodes.push_back(n);
    ASSERT_EQ(nodes.size(), 2u);
    CDrawWandererManagerAfter2D* after = nullptr;
    CDrawBase* scene = nullptr;
    for (CDrawBase* n : nodes) {
        if (auto* a = dynamic_cast<CDrawWandererManagerAfter2D*>(n)) after = a;
        else scene = n;
    }
    ASSERT_NE(after, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetPassMask(), 0x400u);
    EXPECT_EQ(after->GetPassMask(), 0x400000u);
    EXPECT_EQ(after->m_sortKey2D, 2);
    EXPECT_TRUE(after->IsRegistered());
    EXPECT_EQ(after->GetOwner(), wanderers);
    // A node made with the second form is set up as asked; deleting it unregisters it.
    CDrawWandererManagerAfter2D* extra = CreateWandererManagerAfter2D(wanderers, nullptr, 0x10, 0);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->IsRegistered());
    EXPECT_EQ(extra->GetPassMask(), 0x10u);
    delete extra;
}

// With the real motion services: what the walkers' motions are asked to keep, and the default pair body.
class ManagerServicesMotionTest : public ManagerServicesTest {
protected:
    void SetUp() override {
        saved = g_HumanMotionServices;
        InstallHumanMotionServices();
        ManagerServicesTest::SetUp();
        SetPairBody(nullptr);
    }
    void TearDown() override {
        ManagerServicesTest::TearDown();
        g_HumanMotionServices = saved;
    }
    HumanMotionServices saved;
};

// Walkers whose motions hold their placement: some with fields behind their motions, some with a direct
// write of the fields still to reach the motion. The searches of an open pass find the same humans in the
// same order as searches without it, and leave every placement as those do (each read syncs its human).
TEST_F(ManagerServicesMotionTest, NeighbourSearchesOfAPassSyncAndFindAsPlainSearches) {
    std::vector<Wanderer*> walkers;
    for (int i = 0; i < 30; ++i) walkers.push_back(In(eWandererWalkers, 5.0f + 0.375f * float(i), 6.0f + 0.75f * float((i * 5) % 11)));
    for (Wanderer* w : walkers) w->CreateRenderPasses();  // from now on the motion holds the placement
    ASSERT_NE(walkers[0]->m_motion, nullptr);
    const auto arrange = [&] {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Wanderer* w = walkers[i];
            const float x = 5.0f + 0.375f * float(i), z = 6.0f + 0.75f * float((i * 5) % 11);
            w->SetPosition(EntityVec4{x, 0, z, 1});
            Human::UpdateSpatialKey(w);
            if (i % 4 == 1) {
                const float moved[4] = {x + 0.5f, 0, z - 0.25f, 1};
                w->m_motion->SetPosition(moved);  // the fields now lag behind the motion
            } else if (i % 4 == 3) {
                w->Entity::SetPositionRaw(EntityVec4{x - 0.5f, 0, z + 0.25f, 1});  // a write still to reach the motion
            }
        }
    };
    struct Outcome {
        std::vector<std::vector<Human*>> found;
        std::vector<EntityVec4> mirrors, motions;
        std::vector<bool> settled;
    };
    const auto searchAll = [&](bool pass) {
        Outcome out;
        if (pass) wanderers->PrepareNeighbourSearches();
        // The ones left behind are asked about by the others only: their reads are the searches' own.
        for (size_t i = 0; i < walkers.size(); i += 2) {
            wanderers->FindNeighbours(walkers[i]);
            out.found.push_back(Queried());
            wanderers->EmptyQueryList();
        }
        if (pass) wanderers->EndNeighbourSearches();
        for (Wanderer* w : walkers) {
            out.mirrors.push_back(w->m_placementMirror);  // where the last sync left the fields
            out.settled.push_back(w->PlacementSettled());
            float p[4];
            w->m_motion->GetPosition(p);
            out.motions.push_back(EntityVec4{p[0], p[1], p[2], p[3]});
        }
        return out;
    };
    arrange();
    ASSERT_FALSE(walkers[1]->PlacementSettled());
    ASSERT_FALSE(walkers[3]->PlacementSettled());
    ASSERT_TRUE(walkers[2]->PlacementSettled());
    const Outcome plain = searchAll(false);
    arrange();
    const Outcome pass = searchAll(true);
    size_t found = 0;
    for (size_t i = 0; i < plain.found.size(); ++i) {
        EXPECT_EQ(pass.found[i], plain.found[i]) << i;
        found += plain.found[i].size();
    }
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_EQ(std::memcmp(&pass.mirrors[i], &plain.mirrors[i], sizeof(EntityVec4)), 0) << i;
        EXPECT_EQ(pass.settled[i], plain.settled[i]) << i;
        EXPECT_EQ(std::memcmp(&pass.motions[i], &plain.motions[i], sizeof(EntityVec4)), 0) << i;
    }
    EXPECT_GT(found, 3u * plain.found.size());
}

TEST_F(ManagerServicesMotionTest, TheLiveWanderersMotionsAndSetsAreKept) {
    static std::vector<int32_t> sets;
    static uint32_t keepCalls = 0;
    sets.clear();
    keepCalls = 0;
    GetManagerServiceHooks().keepMotions = [](const int32_t*, uint32_t count) {
        EXPECT_LE(count, 32u);
        ++keepCalls;
    };
    GetManagerServiceHooks().keepMotionSet = [](int32_t set) { sets.push_back(set); };
    for (int32_t list : {eWandererPlaced, eWandererWalkers, eWandererBystanders, eWandererSpares}) {
        Wanderer* w = In(list);
        ASSERT_NE(w->m_motion, nullptr);
        w->m_motion->actionSet = 100 + list;
    }
    wanderers->RequestMotionSets();
    EXPECT_EQ(keepCalls, 3u);
    EXPECT_EQ(sets, (std::vector<int32_t>{101, 103, 105}));
}

TEST_F(ManagerServicesMotionTest, TheDefaultPairBodyDrivesTheMotionModulesAndArmSolvers) {
    Wanderer* lead = In(eWandererWalkers, 0, 0);
    Wanderer* follower = In(eWandererWalkers, 0.8f, 0);
    auto* leadModule = dynamic_cast<MotionModule*>(lead->FindModuleByName(kMotionModuleName));
    auto* module = dynamic_cast<MotionModule*>(follower->FindModuleByName(kMotionModuleName));
    ASSERT_NE(module, nullptr);
    ASSERT_NE(leadModule, nullptr);
    GetPairBody().FollowPartner(follower, lead, EntityVec4{0.8f, 0, 0, 0});
    EXPECT_EQ(module->Leader(), leadModule);
    EXPECT_EQ(leadModule->Follower(), module);
    GetPairBody().StopFollow(follower);
    EXPECT_FALSE(module->IsPaired());
    EXPECT_FALSE(leadModule->IsPaired());

    // The walkers' skeleton has no arms to solve; the lead is given a left-arm solver to drive.
    if (lead->m_motion->armSolvers[1] == nullptr) lead->m_motion->armSolvers[1] = new Motion::ArmReachSolver(nullptr, false);
    ASSERT_NE(lead->m_motion->armSolvers[1], nullptr);
    const float q[4] = {0.5f, 0, 0, 0.8660254f};
    GetPairBody().SetHandRotation(lead, 1, q);
    EXPECT_EQ(lead->m_motion->armSolvers[1]->extraRotation[0], 0.5f);
    GetPairBody().SetArmTarget(lead, 1, EntityVec4{1, 2, 3, 0}, 0.5f);
    EXPECT_EQ(lead->m_motion->armSolvers[1]->target[1], 2.0f);
    EXPECT_EQ(lead->m_motion->armSolvers[1]->weight, 0.5f);
    // Solver numbers outside the two arms touch nothing.
    GetPairBody().SetHandRotation(lead, 2, q);
    GetPairBody().SetArmTarget(lead, -1, EntityVec4{}, 1.0f);
}

// The default bodies give the walking chips' walk values and the interest chips' turn rate to the walker's
// own motion module, and read its fall from the motion's move vector.
TEST_F(ManagerServicesMotionTest, TheWalkValuesTurnRateAndFallReachTheWalkersMotion) {
    Wanderer* w = In(eWandererWalkers);
    auto* module = dynamic_cast<MotionModule*>(w->FindModuleByName(kMotionModuleName));
    ASSERT_NE(module, nullptr);
    struct Case {
        int32_t a, b, keepFull;
    };
    ReactBody body;
    for (const Case& c : {Case{1, 2, 1}, Case{0, 1, 0}, Case{3, 0, 1}}) {
        body.SetWalkValues(w, c.a, c.b, c.keepFull);
        EXPECT_EQ(module->Move().turnMode, c.a);
        EXPECT_EQ(module->Move().runStyle, c.b);
        EXPECT_EQ(module->Move().speedLatch, c.keepFull);
    }
    GetInterestChipHooks().setTurnRate(w, 0.15f);
    EXPECT_FLOAT_EQ(module->idleParameter, 0.15f);
    for (float y : {-0.5f, 0.0f, 0.25f}) {
        const float v[4] = {1.0f, y, 0.0f, 0.0f};
        w->m_motion->SetVelocity(v);
        EXPECT_FLOAT_EQ(GetInterestChipHooks().motionFall(w), y);
    }
}

}  // namespace
