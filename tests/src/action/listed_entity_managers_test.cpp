/*
 * Checks managers that turn placement records into entities and keep them in a list. A test adds
 * pending records, calls Update so that the manager creates and lists their entities, and then
 * looks at the entities or deletes them singly, all together or with the manager. The record set,
 * the entity manager and the change counter are shared by the managers in a test, so a record's id
 * must carry the kind of the manager meant to take it. The last test adds a stalker manager, whose
 * presence makes a new position hand out AI chips.
 */
#include "src/action/listed_entity_managers.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/entity/invisible.h"
#include "src/entity/translator.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ListedManagersTest : public EntityWorldTest {};

TEST_F(ListedManagersTest, InvisiblePointsArePlacedNamedListedAndCommandable) {
    auto* mgr = new CActInvisibleManager(31, 11, 6, kActionNoParent);
    AddRecord(0x01000005, ePlacementCreatePending, PayloadWriter().place(4, 5, 6, 0x1234).bytes);
    // Read just before Update because only the difference matters: creating one entity raises the
    // counter by exactly one.
    const uint32_t changes = g_EntityChangeCounter;
    mgr->Update();
    ASSERT_EQ(mgr->EntityCount(), 1u);
    Entity* e = mgr->EntityAt(0);
    EXPECT_EQ(g_pEntityManager->FindById(0x01000005), e);
    EXPECT_STREQ(e->GetName(), "Invisible");
    EntityVec4 p;
    e->GetPosition(&p);
    EXPECT_EQ(p.y, 5.0f);
    EXPECT_EQ(e->GetAngle(), 0x1234);
    EXPECT_NE(dynamic_cast<WandererTranslator*>(e->GetTranslator()), nullptr);
    EXPECT_EQ(g_EntityChangeCounter, changes + 1);
    // Destroying the manager also destroys its entities, so the world can no longer find the id
    // afterwards.
    mgr->DestroyNow();
    EXPECT_EQ(g_pEntityManager->FindById(0x01000005), nullptr);
}

TEST_F(ListedManagersTest, DeletingAnotherManagersEntityChangesNothing) {
    auto* a = new CActStalkerPosManager(160, 11, 2, kActionNoParent);
    auto* b = new CActInterestGroupManager(174, 11, 2, kActionNoParent);
    // The high byte 0x10 is the kind of the stalker positions, so the record belongs to a and not
    // to b.
    AddRecord(0x10000001, ePlacementCreatePending, PayloadWriter().place(1, 0, 0, 0).bytes);
    a->Update();
    ASSERT_EQ(a->EntityCount(), 1u);
    Entity* e = a->EntityAt(0);
    // DeleteEntity looks in its own list first: b returns 0 and leaves the entity alive, so a can
    // still delete it and return 1.
    EXPECT_EQ(b->DeleteEntity(e), 0);
    EXPECT_EQ(a->EntityCount(), 1u);
    EXPECT_EQ(a->DeleteEntity(e), 1);
    EXPECT_EQ(a->EntityCount(), 0u);
}

TEST_F(ListedManagersTest, DeleteAllEntitiesDeletesEveryListedEntity) {
    auto* mgr = new CActStalkerPosManager(160, 11, 2, kActionNoParent);
    AddRecord(0x10000001, ePlacementCreatePending, PayloadWriter().place(1, 0, 0, 0).bytes);
    AddRecord(0x10000002, ePlacementCreatePending, PayloadWriter().place(2, 0, 0, 0).bytes);
    mgr->Update();
    ASSERT_EQ(mgr->EntityCount(), 2u);
    // Weak references turn null when their entity dies, whereas plain pointers could not be
    // examined after the deletion.
    otl::weak_ref<Entity> first(mgr->EntityAt(0)), second(mgr->EntityAt(1));
    EXPECT_EQ(mgr->DeleteAllEntities(), 2);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    // DeleteAllEntities empties the list but leaves the manager alive, so it is destroyed
    // separately.
    mgr->DestroyNow();
}

// Each entity carries an attachment that notes its entity's id when the entity is destroyed.
struct DeletionOrder {
    std::vector<uint32_t> ids;
    // Writes through a plain pointer from its destructor, so the DeletionOrder must outlive each
    // entity that carries a note.
    struct Note : Entity::Attachment {
        Note(DeletionOrder* o, uint32_t i) : order(o), id(i) {}
        ~Note() override { order->ids.push_back(id); }
        DeletionOrder* order;
        uint32_t id;
    };
};

TEST_F(ListedManagersTest, ListedEntitiesGoNewestFirstWhetherDeletedAllOrWithTheManager) {
    struct Case {
        const char* what;
        EntityManagementMethod* (*make)();
        // EntityAt is reached through the concrete class, so each case brings its own cast. The
        // cast is unchecked: make and at must name the same class within a case.
        Entity* (*at)(EntityManagementMethod*, uint64_t);  // the manager's listed entity i
        bool destroyManager;  // else DeleteAllEntities
    };
    const Case cases[] = {
        {"stalker positions, delete all", [] { return static_cast<EntityManagementMethod*>(new CActStalkerPosManager(160, 11, 2, kActionNoParent)); },
         [](EntityManagementMethod* m, uint64_t i) { return static_cast<CActStalkerPosManager*>(m)->EntityAt(i); }, false},
        {"stalker positions, manager destroyed", [] { return static_cast<EntityManagementMethod*>(new CActStalkerPosManager(160, 11, 2, kActionNoParent)); },
         [](EntityManagementMethod* m, uint64_t i) { return static_cast<CActStalkerPosManager*>(m)->EntityAt(i); }, true},
        {"invisible points, manager destroyed", [] { return static_cast<EntityManagementMethod*>(new CActInvisibleManager(31, 11, 6, kActionNoParent)); },
         [](EntityManagementMethod* m, uint64_t i) { return static_cast<CActInvisibleManager*>(m)->EntityAt(i); }, true},
        {"interest groups, delete all", [] { return static_cast<EntityManagementMethod*>(new CActInterestGroupManager(174, 11, 2, kActionNoParent)); },
         [](EntityManagementMethod* m, uint64_t i) { return static_cast<CActInterestGroupManager*>(m)->EntityAt(i); }, false},
        {"interest groups, manager destroyed", [] { return static_cast<EntityManagementMethod*>(new CActInterestGroupManager(174, 11, 2, kActionNoParent)); },
         [](EntityManagementMethod* m, uint64_t i) { return static_cast<CActInterestGroupManager*>(m)->EntityAt(i); }, true},
    };
    // Moves on by 0x10 per case so that managers of one kind never meet an id again: the first
    // case uses 0x10000200 to 0x10000202, the second starts at 0x10000210.
    uint32_t serial = 0x200;
    for (const Case& c : cases) {
        EntityManagementMethod* mgr = c.make();
        // A record's kind is the high byte of its id.
        const uint32_t base = (uint32_t(mgr->GetEntityKind()) << 24) | serial;
        for (uint32_t i = 0; i < 3; ++i)
            AddRecord(base + i, ePlacementCreatePending, PayloadWriter().place(float(i), 0, 0, 0).bytes);
        mgr->Update();
        DeletionOrder order;
        // The notes are attached in list order, so entity i reports base + i and the vector later
        // shows the order of destruction directly.
        for (uint32_t i = 0; i < 3; ++i) {
            Entity* e = c.at(mgr, i);
            ASSERT_NE(e, nullptr) << c.what;
            e->SetAttachment(new DeletionOrder::Note(&order, base + i));
        }
        if (c.destroyManager) mgr->DestroyNow();
        else EXPECT_EQ(mgr->DeleteAllEntities(), 3) << c.what;
        // Deletion runs from the end of the list: for base 0x10000200 the ids arrive as
        // 0x10000202, 0x10000201, 0x10000200.
        EXPECT_EQ(order.ids, (std::vector<uint32_t>{base + 2, base + 1, base})) << c.what;
        // In the other cases the manager is already destroyed and mgr must not be touched again.
        if (!c.destroyManager) mgr->DestroyNow();
        serial += 0x10;
    }
}

TEST_F(ListedManagersTest, AFullListRefusesAndLeavesTheRecordPending) {
    auto* mgr = new CActStalkerPosManager(160, 11, 2, kActionNoParent);
    // One record more than the 64 the list can hold. The ids start at 0x10000100, so the one left
    // over is 0x10000100 + 64 = 0x10000140.
    for (uint32_t i = 0; i < 65; ++i) AddRecord(0x10000100 + i, ePlacementCreatePending);
    mgr->Update();
    EXPECT_EQ(mgr->EntityCount(), 64u);
    // The refused record keeps its pending state instead of being lost or marked as created.
    EXPECT_EQ(set.Count(ePlacementCreatePending), 1u);
    EXPECT_EQ(set.First(ePlacementCreatePending)->record->Id(), 0x10000140u);
    mgr->DestroyNow();
}

}  // namespace

#include "src/fighter/stalker_manager.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"

namespace {

TEST_F(ListedManagersTest, StalkersGetAWalkChipToANewStalkerPosition) {
    auto* mgr = new CActStalkerPosManager(160, 11, 2, kActionNoParent);
    AIChipRunner::LastCreated() = nullptr;  // what earlier tests' chips left behind
    // Without a stalker manager the position is only placed.
    AddRecord(0x10000001, ePlacementCreatePending, PayloadWriter().place(1, 0, 0, 0).bytes);
    mgr->Update();
    EXPECT_EQ(AIChipRunner::LastCreated(), nullptr);

    // Created only after the first position was placed, so the chip found below can come only from
    // the second.
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 23, 2, kActionNoParent);
    Human stalker;
    stalker.SetIdFromValue(0x00AA0001);
    // The list is filled by hand with ids, which are looked up in the world when a position
    // appears. The first matches the Human above; count says how many entries are valid.
    stalkers->stalkerIds[0] = 0x00AA0001;
    stalkers->stalkerIds[1] = 0x00AA0002;  // not in the world: skipped
    stalkers->count = 2;
    AddRecord(0x10000002, ePlacementCreatePending, PayloadWriter().place(7, 0, 3, 0).bytes);
    mgr->Update();
    // The chip is fetched from the stalker itself, which shows that it was installed as its root
    // and not merely created.
    auto* chip = dynamic_cast<AIChip_ScenarioBTLWallerMain*>(GetRootAIChip(&stalker));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_owner, &stalker);
    EXPECT_EQ(chip->m_kind, 34);
    EXPECT_EQ(chip->m_ownMotion, 0);  // a bare spot: the loop walks there first
    EXPECT_EQ(chip->m_spot.x, 7.0f);
    EXPECT_EQ(chip->m_spot.z, 3.0f);
    // Index 1 is the new position, as the one placed earlier is still listed at 0.
    EXPECT_EQ(static_cast<StalkerPos*>(mgr->EntityAt(1))->m_state, 0u);
    // The stalker is a local variable, while the runner's last chip and current owner are static.
    // They are cleared before it goes out of scope so that a later test does not find stale
    // pointers.
    stalker.GetTranslator()->Release();
    AIChipRunner::LastCreated() = nullptr;
    AIChipRunner::SetCurrentOwner(nullptr);
    mgr->DestroyNow();
}

}  // namespace
