/*
 * Checks a single entity's state and its links to the registry: heading, id, placement record,
 * modules, renderers and name. An entity built while a pending placement record is set takes its
 * id and record from it; otherwise it has no id until a setter files it in the registry's id tree.
 * Modules hang in a tree inside the entity keyed by name, and the tests compare cached lookups
 * against fresh ones after each change to that tree.
 */
#include "src/entity/entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/effect/entity_module.h"
#include "src/entity/geometry.h"
#include "src/entity/render.h"
#include "src/entity/translator.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

using EntityTest = EntityWorldTest;

// x and z get a small tolerance because they are computed from the angle, while y and w must be
// exactly zero. The label names the failing case.
void ExpectDir(const EntityVec4& v, float x, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_EQ(v.y, 0.0f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_EQ(v.w, 0.0f) << what;
}

// A full turn is 0x10000, so 0x4000 is a quarter. Heading 0 faces +z, and a quarter turn brings
// forward round to +x. The last case has a heading whose low 16 bits are zero and must equal
// heading 0.
TEST_F(EntityTest, HeadingDirectionsFollowTheLow16Bits) {
    Entity e;
    // The square root of one half, each component of a unit vector on a diagonal.
    const float d = 0.70710677f;
    struct Case {
        int32_t heading;
        EntityVec4 (Entity::*dir)();
        float x, z;
        const char* what;
    };
    const Case cases[] = {
        {0, &Entity::GetHeadingDir0, 0, 1, "forward"},
        {0, &Entity::GetHeadingDir1, 0, -1, "backward"},
        {0, &Entity::GetHeadingDir2, 1, 0, "+quarter"},
        {0, &Entity::GetHeadingDir3, -1, 0, "-quarter"},
        {0, &Entity::GetHeadingDir4, d, d, "diag 4"},
        {0, &Entity::GetHeadingDir5, -d, d, "diag 5"},
        {0, &Entity::GetHeadingDir6, d, -d, "diag 6"},
        {0, &Entity::GetHeadingDir7, -d, -d, "diag 7"},
        {0x4000, &Entity::GetHeadingDir0, 1, 0, "quarter turn forward"},
        {0x10000, &Entity::GetHeadingDir0, 0, 1, "a full turn is 0"},
    };
    for (const Case& c : cases) {
        e.SetAngle(c.heading);
        ExpectDir((e.*c.dir)(), c.x, c.z, c.what);
    }
}

TEST_F(EntityTest, WithoutPendingRecordThereIsNoIdAndNoPlacement) {
    Entity e;
    EXPECT_EQ(e.GetId(), kEntityNoId);
    EXPECT_EQ(e.HasPlacementRecord(), 0);
    EXPECT_EQ(g_pEntityManager->Ids().size(), 0u);
    // The no-id value is not a key in the tree, so looking it up finds nothing even while an
    // entity without an id exists.
    EXPECT_EQ(g_pEntityManager->FindById(kEntityNoId), nullptr);
}

TEST_F(EntityTest, PendingRecordGivesIdAndPlacementBeforeTheBodyRuns) {
    TestRecord& r = AddRecord(0x05000007, 1, PayloadWriter().place(1, 2, 3, 0x100).bytes);
    // Must be set before the construction below, since the base constructor is what reads it.
    PendingPlacementRecord = &r.record;
    struct Probe : Entity {
        Entity* seen = nullptr;
        // This body runs after the Entity constructor has finished, so finding itself here proves
        // that the id was filed before any derived code runs.
        Probe() { seen = g_pEntityManager->FindById(0x05000007); }
    } probe;
    // Cleared by the constructor, so the next entity built does not take the same record.
    EXPECT_EQ(PendingPlacementRecord, nullptr);
    EXPECT_EQ(probe.seen, &probe);
    EXPECT_EQ(probe.HasPlacementRecord(), 1);
    EXPECT_EQ(probe.GetFlags() & kEntityFlagPlaced, kEntityFlagPlaced);
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(&probe, &size);
    ASSERT_NE(payload, nullptr);
    // Three floats make 12 bytes and the two 16-bit values another 4.
    EXPECT_EQ(size, 16u);
    probe.SetPlacementRecord(nullptr);
    EXPECT_EQ(probe.HasPlacementRecord(), 0);
}

// The offset counts from its own field at byte 8, and the record is 32 bytes long. So 8 leads to
// the payload at byte 16, 1000 lies past the end, and -9 lands one byte before the start. Offset 0
// means that there is no payload.
TEST_F(EntityTest, PayloadOffsetsOutsideTheRecordGiveNull) {
    TestRecord r(1, PayloadWriter().place(0, 0, 0, 0).bytes);
    EXPECT_NE(GetRecordPayload(&r.record), nullptr);
    for (int32_t bad : {0, 1000, -9, -100000}) {
        std::memcpy(r.data.data() + 8, &bad, 4);
        EXPECT_EQ(GetRecordPayload(&r.record), nullptr) << bad;
    }
    r.record.extent = 10;  // too short to hold the offset
    EXPECT_EQ(GetRecordPayload(&r.record), nullptr);
}

TEST_F(EntityTest, IdsAreFoundUntilTheEntityDiesAndWeakReferencesThenReadNull) {
    auto* e = new Entity;
    e->SetUniqueId(5, 0x1234567);
    // The kind fills the top byte and the number is cut to its low 24 bits: 0x1234567 becomes
    // 0x234567.
    EXPECT_EQ(e->GetId(), 0x05234567u);
    EXPECT_EQ(g_pEntityManager->FindById(0x05234567), e);
    // The weak reference does not keep the entity alive; it reads null once the entity is deleted.
    otl::weak_ref<Entity> ref(e);
    delete e;
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(g_pEntityManager->FindById(0x05234567), nullptr);

    Entity f;
    f.SetKindSerialId(43, 0x1FF, 0x12345);
    // 43 is 0x2B in the top byte, 0x1FF is cut to 0xFF, and 0x12345 to its low 16 bits, 0x2345.
    EXPECT_EQ(f.GetId(), 0x2BFF2345u);
    // Takes the entity out of the id tree and resets its id while the object itself lives on.
    f.Unregister();
    EXPECT_EQ(f.GetId(), kEntityNoId);
    EXPECT_EQ(g_pEntityManager->FindById(0x2BFF2345), nullptr);
}

// Giving an entity that already has an id a new one moves it in the id tree: the old id is gone, the
// new one found, and the tree keeps its order for every other entity.
TEST_F(EntityTest, ANewIdReplacesTheOldOneInTheIdTree) {
    std::vector<std::unique_ptr<Entity>> others;
    // Fills the tree with the even numbers 0 to 30, so the odd numbers used below never collide
    // with an entry.
    for (uint32_t n = 0; n < 16; ++n) {
        others.push_back(std::make_unique<Entity>());
        others.back()->SetUniqueId(7, n * 2);
    }
    Entity e;
    e.SetUniqueId(7, 5);
    // 31 sorts after every other entry, so the node has to travel from the middle of the tree to
    // its end. Changing the id in place would break the order that lookups depend on.
    e.SetUniqueId(7, 31);
    EXPECT_EQ(e.GetId(), 0x0700001Fu);
    EXPECT_EQ(g_pEntityManager->FindById(0x07000005), nullptr);
    EXPECT_EQ(g_pEntityManager->FindById(0x0700001F), &e);
    e.SetIdFromValue(0x07000003);
    EXPECT_EQ(g_pEntityManager->FindById(0x0700001F), nullptr);
    EXPECT_EQ(g_pEntityManager->FindById(0x07000003), &e);
    for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(g_pEntityManager->FindById(0x07000000 | (n * 2)), others[n].get()) << n;
    // Sixteen others and e once; a leftover node from an earlier id would raise the count.
    EXPECT_EQ(g_pEntityManager->Ids().size(), 17u);
}

TEST_F(EntityTest, ModulesAreFoundAndRemovedByName) {
    Entity e;
    EntityModule talk, other;
    uint8_t key[32];
    AttachEntityModule(&e, key, "TalkModule", &talk);
    AttachEntityModule(&e, key, "Other", &other);
    EXPECT_EQ(talk.m_owner, &e);
    EXPECT_EQ(e.FindModuleByName("TalkModule"), &talk);
    // A miss answers null and leaves both modules attached.
    EXPECT_EQ(e.RemoveModuleByName("Absent"), nullptr);
    EXPECT_EQ(e.Modules().size(), 2u);
    // Removal hands the module back to the caller. The modules here are locals, so the entity must
    // not free them.
    EXPECT_EQ(e.RemoveModuleByName("TalkModule"), &talk);
    EXPECT_EQ(e.FindModuleByName("TalkModule"), nullptr);
    EXPECT_EQ(e.Modules().size(), 1u);
}

// A key made once finds what the name finds: folded as the name's key, absent once the module is gone.
TEST_F(EntityTest, AModuleKeyMadeOnceFindsTheModuleOfItsName) {
    Entity e;
    EntityModule motion;
    uint8_t key[32];
    AttachEntityModule(&e, key, "MotionModule", &motion);
    const NameKey made = NameKeyOf("motionMODULE");
    EXPECT_EQ(e.FindModule(made), &motion);
    // One letter short, so a match on the beginning of a name is not enough.
    EXPECT_EQ(e.FindModule(NameKeyOf("MotionModul")), nullptr);
    EXPECT_EQ(e.RemoveModuleByName("MotionModule"), &motion);
    EXPECT_EQ(e.FindModule(made), nullptr);
}

// A kept lookup answers what a fresh search and cast answer after every kind of change to the module tree: a
// module of its name attached, another name attached, its module removed by name, by key or out of the tree,
// and another module, of the asked type or not, taken under the same name.
struct TypedModule : EntityModule {};
TEST_F(EntityTest, AKeptModuleLookupFollowsEveryChangeToTheTree) {
    Entity e;
    EntityModule first, third, other;
    TypedModule second;
    uint8_t key[32];
    const NameKey motionKey = NameKeyOf("MotionModule"), otherKey = NameKeyOf("Other");
    // One lookup for each pair of name and asked type. They are reused across all the steps, so an
    // answer left over from an earlier step would show up as a mismatch.
    Entity::ModuleLookup motion, typed, others;
    // The steps build on each other and must run in this order, since each one starts from the
    // tree that the previous one left.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"nothing attached", [] {}},
        {"attach", [&] { AttachEntityModule(&e, key, "MotionModule", &first); }},
        {"another name", [&] { AttachEntityModule(&e, key, "Other", &other); }},
        {"removed by name", [&] { EXPECT_EQ(e.RemoveModuleByName("MotionModule"), &first); }},
        {"a new one", [&] { AttachEntityModule(&e, key, "MotionModule", &second); }},
        {"removed by key", [&] { EXPECT_EQ(e.RemoveModule(motionKey), &second); }},
        {"again", [&] { AttachEntityModule(&e, key, "MotionModule", &third); }},
        {"erased from the tree", [&] { e.Modules().erase(&third.m_node); }},
        {"the first back", [&] { AttachEntityModule(&e, key, "MotionModule", &first); }},
        {"the other removed", [&] { EXPECT_EQ(e.RemoveModuleByName("Other"), &other); }},
    };
    for (const auto& [what, change] : steps) {
        change();
        // The first read has to notice the change just made; the second may be answered from what
        // the first one kept. Both must agree with a fresh search.
        for (int read = 0; read < 2; ++read) {
            EXPECT_EQ(e.FindModuleKeptAs<EntityModule>(motionKey, motion), e.FindModule(motionKey)) << what << ", read " << read;
            // The name may be found and the answer still be null: only the module named second is
            // a TypedModule, so first and third fail the cast.
            EXPECT_EQ(e.FindModuleKeptAs<TypedModule>(motionKey, typed), dynamic_cast<TypedModule*>(e.FindModule(motionKey)))
                << what << ", read " << read;
            EXPECT_EQ(e.FindModuleKeptAs<EntityModule>(otherKey, others), e.FindModule(otherKey)) << what << ", read " << read;
        }
    }
    EXPECT_EQ(e.FindModuleKeptAs<EntityModule>(motionKey, motion), &first);
    // Empties the tree while the local modules still exist; they go out of scope before e does.
    EXPECT_EQ(e.RemoveModuleByName("MotionModule"), &first);
}

TEST_F(EntityTest, HidingTogglesEveryRendererAndItsGeometry) {
    Entity e;
    geometry* g1 = new geometry;
    geometry* g2 = new geomBox(EntityVec4{1, 2, 3, 0});
    e.AddGeometry(g1);
    e.AddGeometry(g2);
    render* r1 = new render(g1);
    render* r2 = new render(g2);
    e.AddRenderer(r1);
    e.AddRenderer(r2);
    r1->Register();
    r2->Register();
    EXPECT_EQ(r1->GetOwner(), registryAction);
    EXPECT_EQ(r1->GetPassMask(), kRenderPassMask);
    // The argument says whether to show, not whether to hide: 0 hides the entity and 1 brings it
    // back.
    e.SetHidden(0);
    EXPECT_EQ(e.GetFlags() & kEntityFlagHidden, kEntityFlagHidden);
    // The two fields have opposite senses: a hidden entity has its renderers' m_enabled at 0 and
    // its geometries' m_hidden at 1.
    EXPECT_EQ(r1->m_enabled, 0);
    EXPECT_EQ(g2->m_hidden, 1);
    e.SetHidden(1);
    EXPECT_EQ(e.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(r1->m_enabled, 1);
    EXPECT_EQ(r2->m_enabled, 1);
    EXPECT_EQ(g1->m_hidden, 0);
    EXPECT_EQ(g2->m_hidden, 0);
    EXPECT_EQ(e.IsGeometryVisible(0), 1);
    e.ReleaseAttachments();
    EXPECT_TRUE(e.Renderers().empty());
    EXPECT_TRUE(e.Geometries().empty());
}

// A plain Entity creates no translator, so all three command calls must cope with its absence and
// answer 0.
TEST_F(EntityTest, ControllerCallsWithoutTranslatorAnswerZero) {
    Entity e;
    EXPECT_EQ(e.CreateTranslator(), nullptr);
    EXPECT_EQ(e.TranslatorCommand(1, nullptr), 0);
    EXPECT_EQ(e.TranslatorCommandAfter(1, nullptr), 0);
    EXPECT_EQ(e.TranslatorCommandQueued(1, nullptr), 0);
}

TEST_F(EntityTest, NamesKeepAtMost31Bytes) {
    Entity e;
    e.SetNameAndRegister("a-name-that-is-much-longer-than-thirty-one-bytes");
    // Longer names are cut, which leaves the last byte of the 32-byte field for the terminator.
    EXPECT_EQ(std::strlen(e.GetName()), 31u);
}

}  // namespace
