/*
 * Builds placement files in memory, reads them through the file manager or hands them straight to
 * Parse, and checks which objects a CFileRObjLayout makes, keeps, hides and removes. Most tests
 * start the kinds first, load a layout, ask for a group with SpawnObjects and then look at the
 * objects. The layout answers with an object id per slot, and the fixture turns that into an
 * object through the registry, so layout, arms and registry must agree. Malformed files have to
 * leave the layout without records.
 */
#include "src/reactive_object/reactive_object_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "src/stage/stage_action.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/ropb_writer.h"

namespace {
namespace robj_layout_test {

using zelk_test::RopbGroup;
using zelk_test::RopbPlacement;
using zelk_test::RopbSpec;

class ReactiveLayout : public robj_test::World {
protected:
    void StartKinds() {
        zelk_test::RopSpec spec;
        // SIGN gets no model, unlike the other two, so the tests also place a kind without a mesh.
        // The row order fixes the kind numbers: chair 0, box 1, sign 2.
        spec.rows = {zelk_test::rop_row("CHAIR", 0), zelk_test::rop_row("BOX", 1), zelk_test::rop_row("SIGN")};
        spec.models = {robj_test::NamedModel("chair"), robj_test::NamedModel("box")};
        Start(spec, false, {"chair", "box"});
    }
    // A layout read from the stage's folder through the file manager.
    std::unique_ptr<CFileRObjLayout> Load(const RopbSpec& spec, bool big) {
        const std::vector<uint8_t> bytes = zelk_test::ropb_build(spec, big);
        // The pack is stored before the folder is named, and the number of packs goes into the
        // name: the first load uses data/stage_test1, a second one in the same test
        // data/stage_test2. No two loads share a path.
        layoutPacks.push_back(zelk_test::write_par({{"layout.bin", std::string(bytes.begin(), bytes.end())}}));
        const std::string folder = "data/stage_test" + std::to_string(layoutPacks.size());
        EXPECT_NE(MountInMemory(folder, layoutPacks.back()), 0u);
        auto layout = std::make_unique<CFileRObjLayout>((folder + "/layout.bin").c_str(), 2, 0, 0);
        // Constructing the layout only starts the read; pumping the file manager brings it to its
        // end, so IsLoaded cannot be asked before this.
        Pump();
        EXPECT_TRUE(layout->IsLoaded());
        return layout;
    }
    // An id of 0 asks the layout to draw a fresh one when it makes the object.
    static RopbPlacement At(const char* kind, float x, uint32_t id = 0) {
        RopbPlacement p;
        p.kind = kind;
        p.position = {x, 0, 0};
        p.id = id;
        return p;
    }
    // Null covers three cases: the slot has no object (id -1), the id is no longer registered, or
    // the entity is not a reactive_object. Callers that go on to use the object have to check
    // first.
    reactive_object* ObjectAt(const CFileRObjLayout& layout, uint32_t slot) {
        const int32_t id = layout.ObjectIdAt(slot);
        return id == -1 ? nullptr : dynamic_cast<reactive_object*>(registry.FindById(uint32_t(id)));
    }
    std::vector<std::string> layoutPacks;
};

TEST_F(ReactiveLayout, SingleGroupOfKeyMinusOnePlacesEveryRecordForAnyGroup) {
    StartKinds();
    RopbSpec spec;
    // A group is written as key, number of records and first record, here three records from 0 on.
    spec.groups = {RopbGroup{-1, 3, 0}};
    spec.records = {At("chair", 1), At("box", 2), At("sign", 3)};
    auto layout = Load(spec, false);
    ASSERT_EQ(layout->RecordCount(), 3u);
    // No group 17 is in the file. With one group of key -1 alone, any number asked for makes all
    // its records.
    layout->SpawnObjects(1, 17);
    EXPECT_EQ(layout->LiveObjectCount(), 3u);
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    // Creating it again makes nothing twice.
    layout->SpawnObjects(1, 17);
    layout->SpawnObjects(1, -1);
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    reactive_object* o = ObjectAt(*layout, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layoutSlots.layout, layout.get());
    EXPECT_EQ(o->layoutSlots.record, 1);
    // The object carries the key written in the file, not the 17 it was asked for with.
    EXPECT_EQ(o->layoutSlots.group, -1);
    EXPECT_EQ(o->layoutSlots.fileBounds, nullptr);  // no bound arrays before version 0x10003
    EXPECT_NE(o->state2 & kObj2FromRecord, 0u);
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_EQ(p.x, 2.0f);
    // The mode is the first argument of SpawnObjects, handed through to the object.
    EXPECT_EQ(o->request_mode, 1);
}

// A created object knows its record and group, and the static collision reads the group: in a chase on the
// city stage the exempt prop of the chase's group lies without static collision, the same prop of another
// group gets it.
TEST_F(ReactiveLayout, CreatedObjectsKnowTheirGroupAndTheChaseGroupsExemptPropStaysWithoutStaticCollision) {
    zelk_test::RopSpec kinds;
    ArmsParameter crate = zelk_test::rop_row("CRATE", 0);
    crate.flags_b |= 0x800;  // always fixed in place
    kinds.rows = {crate};
    kinds.models = {robj_test::NamedModel("chair")};
    Start(kinds, false, {"chair"});
    // The exempt key and the chase go back however the test ends.
    struct Restore {
        uint8_t key[16];
        Restore() { std::memcpy(key, g_ChaseExemptPropKindKey, 16); }
        ~Restore() {
            std::memcpy(g_ChaseExemptPropKindKey, key, 16);
            EscapeMissionStandIn = 0;
            MissionAttributeStandIn = 0xFFFFFFFFu;
        }
    } restore;
    // The key is overwritten here, so restore has to be declared earlier: its constructor takes
    // the copy that its destructor puts back, also when an ASSERT leaves the test early.
    MakeUpperNameKey16("CRATE", g_ChaseExemptPropKindKey);
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    stage->m_stageId = 0;  // the city district
    MissionAttributeStandIn = 0xC0000000u;
    EscapeMissionStandIn = 1;
    arms->Update();  // the chase's mode is set before the props are laid out
    RopbSpec spec;
    // Both records are crates of the same row, one in group 104 and one in group 5. Any difference
    // in their static collision therefore comes from the group and not from the kind.
    spec.groups = {RopbGroup{104, 1, 0}, RopbGroup{5, 1, 1}};
    spec.records = {At("crate", 1), At("crate", 30)};
    auto layout = Load(spec, false);
    layout->SpawnObjects(2, 104);
    layout->SpawnObjects(2, 5);
    reactive_object* chase = ObjectAt(*layout, 0);
    reactive_object* other = ObjectAt(*layout, 1);
    ASSERT_NE(chase, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(chase->layout_group, 104);
    EXPECT_EQ(chase->layout_index, 0);
    EXPECT_EQ(other->layout_group, 5);
    EXPECT_EQ(other->layout_index, 1);
    arms->Update();  // the proximity step refixes both fixed props
    EXPECT_EQ(chase->state & kObjStaticCollision, 0u);
    EXPECT_NE(other->state & kObjStaticCollision, 0u);
    layout->RemoveObjects(-1, 1);
}

TEST_F(ReactiveLayout, RecordIdsAreKeptAndZeroGetsAFreshOne) {
    StartKinds();
    RopbSpec spec;
    spec.groups = {RopbGroup{4, 3, 0}};
    // Three ways an id can come: none, one of its own, and one that the record before it already
    // took. The file is big-endian, so 0x12345678 read without swapping would turn up as
    // 0x78563412.
    spec.records = {At("chair", 0, 0), At("box", 0, 0x12345678), At("sign", 0, 0x12345678)};
    auto layout = Load(spec, true);
    layout->SpawnObjects(1, 4);
    ASSERT_EQ(layout->LiveObjectCount(), 3u);
    EXPECT_EQ(uint32_t(layout->ObjectIdAt(0)) & 0xFF000000u, kWorldObjectIdBase);
    EXPECT_EQ(uint32_t(layout->ObjectIdAt(1)), 0x12345678u);
    // An id another object already has gives way to a fresh one.
    EXPECT_EQ(uint32_t(layout->ObjectIdAt(2)) & 0xFF000000u, kWorldObjectIdBase);
    EXPECT_NE(layout->ObjectIdAt(2), layout->ObjectIdAt(0));
}

TEST_F(ReactiveLayout, GroupsAreCreatedAndRemovedOnTheirOwn) {
    StartKinds();
    RopbSpec spec;
    // Group 3 holds records 0 and 1, group 5 holds record 2.
    spec.groups = {RopbGroup{3, 2, 0}, RopbGroup{5, 1, 2}};
    spec.records = {At("chair", 1), At("box", 2), At("sign", 3)};
    for (bool big : {false, true}) {
        auto layout = Load(spec, big);
        layout->SpawnObjects(1, 5);
        EXPECT_EQ(layout->LiveObjectCount(), 1u) << big;
        EXPECT_TRUE(layout->IsCreated(2));
        EXPECT_FALSE(layout->IsCreated(0));
        layout->SpawnObjects(1, 3);
        EXPECT_EQ(layout->LiveObjectCount(), 3u);
        EXPECT_TRUE(layout->GroupCreated(3));
        // A held object stays with its holder.
        reactive_object* held = nullptr;
        for (uint32_t slot = 0; slot < 3; ++slot)
            if (reactive_object* o = ObjectAt(*layout, slot); o != nullptr && o->layoutSlots.record == 1) held = o;
        // Record 1 is found by the number its object carries. Group 5 was made before group 3, so
        // the search takes no slot order for granted.
        ASSERT_NE(held, nullptr);
        held->state |= kRopbStateHeld;
        held->SetHolderSlot(0);
        layout->RemoveObjects(3, 0);
        // Of three objects only record 0 goes: record 1 is held and record 2 belongs to group 5.
        EXPECT_EQ(layout->LiveObjectCount(), 2u);
        EXPECT_FALSE(layout->IsCreated(0));
        EXPECT_TRUE(layout->IsCreated(1));
        EXPECT_TRUE(layout->IsCreated(2));
        // Created again, only the removed record comes back.
        layout->SpawnObjects(1, 3);
        EXPECT_EQ(layout->LiveObjectCount(), 3u);
        // With the held mark off, the removal of all groups meets no object that belongs to a
        // holder, and both counts can reach 0 before the next byte order is tried.
        held->state &= ~kRopbStateHeld;
        layout->RemoveObjects(-1, 1);
        EXPECT_EQ(layout->LiveObjectCount(), 0u);
        EXPECT_FALSE(layout->GroupAsked(3));
        EXPECT_EQ(arms->GetObjectCount(), 0u);
    }
}

TEST_F(ReactiveLayout, NewestVersionHandsTheObjectsTheirBoundsAndVisibilitySlots) {
    StartKinds();
    RopbSpec spec;
    spec.version = 0x10003;
    spec.groups = {RopbGroup{-1, 2, 0}};
    spec.records = {At("chair", 1), At("box", 2)};
    // Twelve floats, 48 bytes for each placement. Only the last one is checked below, as
    // fileBounds[11], and it must read 1 in both byte orders.
    spec.records[1].bounds = {1, 2, 3, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1};
    for (bool big : {false, true}) {
        auto layout = Load(spec, big);
        layout->SpawnObjects(1, -1);
        reactive_object* o = ObjectAt(*layout, 1);
        ASSERT_NE(o, nullptr) << big;
        ASSERT_NE(o->layoutSlots.fileBounds, nullptr);
        // The object writes its box into the record's bounds from its set-up on: the slot is handed over.
        EXPECT_EQ(o->layout_visibility[2], static_cast<const void*>(o->layoutSlots.fileBounds));
        EXPECT_EQ(o->layoutSlots.fileBounds[11], 1.0f);
        EXPECT_EQ(*o->layoutSlots.fileVisibility, 0xEE);
        EXPECT_EQ(*o->layoutSlots.fileValue, 0xDDDDDDDDu);  // never swapped
        ASSERT_NE(o->layoutSlots.bounds, nullptr);
        // Each object gets bounds of its own; two objects sharing one slot would overwrite each
        // other's box.
        EXPECT_NE(o->layoutSlots.bounds, ObjectAt(*layout, 0)->layoutSlots.bounds);
        // The visibility kept beside the file starts at 0, whatever byte the file's own visibility
        // slot holds.
        EXPECT_EQ(*o->layoutSlots.visibility, 0);
        layout->RemoveObjects(-1, 1);
    }
}

TEST_F(ReactiveLayout, HidingAGroupSwitchesOnlyThatGroupsObjects) {
    StartKinds();
    RopbSpec spec;
    // Two chairs in separate groups, so that a switch reaching too far shows on the other one.
    spec.groups = {RopbGroup{3, 1, 0}, RopbGroup{4, 1, 1}};
    spec.records = {At("chair", 1), At("chair", 2)};
    auto layout = Load(spec, false);
    layout->SpawnObjects(1, 3);
    layout->SpawnObjects(1, 4);
    reactive_object* three = ObjectAt(*layout, 0);
    reactive_object* four = ObjectAt(*layout, 1);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(four, nullptr);
    layout->HideGroup(4);
    EXPECT_EQ(three->state & kObjSwitchedOff, 0u);
    EXPECT_NE(four->state & kObjSwitchedOff, 0u);
    // Here -1 stands for all groups, including group 4, which is already off.
    layout->HideGroup(-1);
    EXPECT_NE(three->state & kObjSwitchedOff, 0u);
    // Showing group 3 is enough to undo the hiding of all groups for its object. Group 4 was
    // switched off twice and stays off until it is shown itself.
    layout->ShowGroup(3);
    EXPECT_EQ(three->state & kObjSwitchedOff, 0u);
    EXPECT_NE(four->state & kObjSwitchedOff, 0u);
}

TEST_F(ReactiveLayout, HoldFlagPinsTheCreatedObjects) {
    StartKinds();
    RopbSpec spec;
    spec.groups = {RopbGroup{-1, 1, 0}};
    spec.records = {At("chair", 1)};
    auto layout = Load(spec, false);
    layout->SpawnObjects(1, -1);
    reactive_object* o = ObjectAt(*layout, 0);
    ASSERT_NE(o, nullptr);
    // Setting the flag reaches objects that already exist at once, and clearing it frees them
    // again.
    layout->SetHold(true);
    EXPECT_NE(o->state & kRopbStatePinned, 0u);
    layout->SetHold(false);
    EXPECT_EQ(o->state & kRopbStatePinned, 0u);
    layout->HideObjects();
    EXPECT_NE(o->state & kObjSwitchedOff, 0u);
    // IsVisible has to follow the switched-off bit in both directions.
    EXPECT_FALSE(o->IsVisible());
    layout->ShowObjects();
    EXPECT_EQ(o->state & kObjSwitchedOff, 0u);
    EXPECT_TRUE(o->IsVisible());
    // An object made while the flag is set is pinned from its creation on.
    layout->RemoveObjects(-1, 1);
    // No object exists at this point, so the pin can only come from the flag that the layout
    // remembers.
    layout->SetHold(true);
    layout->SpawnObjects(1, -1);
    reactive_object* again = ObjectAt(*layout, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->state & kRopbStatePinned, 0u);
}

TEST_F(ReactiveLayout, KindsAreRequestedOnArrivalAndReleasedWithTheLayout) {
    StartKinds();
    RopbSpec spec;
    spec.groups = {RopbGroup{-1, 3, 0}};
    spec.records = {At("chair", 1), At("chair", 2), At("box", 3)};
    FileArmsParameter* f = GetArmsParameterFile();
    const std::vector<uint8_t> bytes = zelk_test::ropb_build(spec, false);
    layoutPacks.push_back(zelk_test::write_par({{"layout.bin", std::string(bytes.begin(), bytes.end())}}));
    ASSERT_NE(MountInMemory("data/stage_kinds", layoutPacks.back()), 0u);
    // Made by hand instead of through Load, because Load pumps until everything has arrived and
    // the stretch in which the kinds are still loading would be over.
    auto layout = std::make_unique<CFileRObjLayout>("data/stage_kinds/layout.bin", 2, 0, 0);
    // The kinds' meshes are still loading when the layout has arrived.
    while (!layout->IsLoaded()) files->Update();
    // Requests are counted per record and not per kind: two chairs make 2, one box makes 1. The
    // layout has to give back just as many, or a model would stay requested after it is gone.
    EXPECT_EQ(f->ModelRequests(0), 2);
    EXPECT_EQ(f->ModelRequests(1), 1);
    EXPECT_FALSE(layout->ready) << "a kind answered loading";
    Pump();
    EXPECT_TRUE(layout->ResourcesReady());
    layout->SpawnObjects(1, -1);
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    // Destroying the layout takes its objects along as well as its requests; nothing calls
    // RemoveObjects here.
    layout.reset();
    EXPECT_EQ(f->ModelRequests(0), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
}

TEST_F(ReactiveLayout, ObjectThatWentAwayIsMadeAnewNextTime) {
    StartKinds();
    RopbSpec spec;
    spec.groups = {RopbGroup{-1, 1, 0}};
    spec.records = {At("chair", 1)};
    auto layout = Load(spec, false);
    layout->SpawnObjects(1, -1);
    reactive_object* o = ObjectAt(*layout, 0);
    ASSERT_NE(o, nullptr);
    // The object is deleted through arms and not through the layout. The next SpawnObjects has to
    // notice that record 0 has no living object, though it was created before.
    arms->DeleteEntity(o);
    layout->SpawnObjects(1, -1);
    EXPECT_EQ(layout->LiveObjectCount(), 1u);
    EXPECT_EQ(arms->GetObjectCount(), 1u);
}

TEST_F(ReactiveLayout, FilesWithoutPlacementsCreateNothingAndCountAsReady) {
    StartKinds();
    // The first version is written without groups. Read as big-endian it yields both records, and
    // asking for any group, 9 below, makes them all; as little-endian it yields none.
    RopbSpec v1;
    v1.version = 0x10001;
    v1.records = {At("chair", 1), At("box", 2)};
    RopbSpec good;
    good.groups = {RopbGroup{-1, 1, 0}};
    good.records = {At("chair", 1)};
    RopbSpec badMagic = good;
    badMagic.bad_magic = true;
    RopbSpec badGroup = good;
    badGroup.groups = {RopbGroup{-1, 2, 0}};  // more records than the file has
    RopbSpec badKey = good;
    // The smallest key past the allowed range, so the limit itself is tested.
    badKey.groups = {RopbGroup{511, 1, 0}};
    RopbSpec version4 = good;
    version4.version = 0x10004;
    struct Case {
        const char* what;
        RopbSpec spec;
        bool big;
        uint32_t records;
    };
    const Case cases[] = {
        {"little-endian first version", v1, false, 0}, {"big-endian first version", v1, true, 2},
        {"wrong magic", badMagic, false, 0},           {"group beyond the records", badGroup, true, 0},
        {"group key beyond 510", badKey, false, 0},    {"unknown version", version4, false, 0},
    };
    for (const Case& c : cases) {
        auto layout = Load(c.spec, c.big);
        EXPECT_EQ(layout->RecordCount(), c.records) << c.what;
        if (c.records != 0) {
            layout->SpawnObjects(1, 9);
            EXPECT_EQ(layout->LiveObjectCount(), c.records) << c.what;
            layout->RemoveObjects(-1, 1);
            continue;
        }
        // A file that was turned down must still count as ready, with no objects to make. It has
        // nothing to load that could change the answer later.
        EXPECT_TRUE(layout->ResourcesReady()) << c.what;
        layout->SpawnObjects(1, -1);
        EXPECT_EQ(arms->GetObjectCount(), 0u) << c.what;
    }
    // Cut files.
    const std::vector<uint8_t> bytes = zelk_test::ropb_build(good, false);
    // The cuts run from an empty file to one that lacks just the last byte, so a length check that
    // is off by one is caught too.
    for (size_t n : {size_t(0), size_t(20), size_t(40), bytes.size() - 1}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        // Without a path nothing is read from the file manager; the bytes go to Parse directly.
        CFileRObjLayout layout(nullptr, 2, 0, 0);
        EXPECT_FALSE(layout.Parse(cut.data(), uint32_t(cut.size()))) << n;
        EXPECT_EQ(layout.RecordCount(), 0u);
    }
    // The newest version one byte short of its last visibility value, and records copied whole to an offset
    // off the word grid.
    RopbSpec newestSpec = good;
    newestSpec.version = 0x10003;
    std::vector<uint8_t> newest = zelk_test::ropb_build(newestSpec, false);
    newest.pop_back();
    std::vector<uint8_t> offGrid = bytes;
    // The record is copied behind the end of the file at an offset two bytes past it, and the
    // offset word at byte 24 is pointed there. The copy lies wholly inside the buffer, so its
    // alignment is the only reason left to turn it down.
    const uint32_t moved = uint32_t(bytes.size() + 2);
    offGrid.resize(moved + kRopbRecordBytes + 2);
    std::memcpy(offGrid.data() + moved, bytes.data() + kRopbHeaderBytes + kRopbGroupBytes, kRopbRecordBytes);
    std::memcpy(offGrid.data() + 24, &moved, 4);
    // Two groups claimed where the file holds one: the second entry would be read past the end, where the
    // buffer happens to hold a good one.
    RopbSpec oneEmptyGroup;
    oneEmptyGroup.groups = {RopbGroup{-1, 0, 0}};
    std::vector<uint8_t> twoClaimed = zelk_test::ropb_build(oneEmptyGroup, false);
    const uint32_t claimedEnd = uint32_t(twoClaimed.size()), two = 2, seven = 7;
    // Byte 16 holds the number of groups. The added second entry has key 7 and no records, which
    // makes it valid once it lies inside the stated size.
    std::memcpy(twoClaimed.data() + 16, &two, 4);
    twoClaimed.resize(claimedEnd + kRopbGroupBytes, 0);
    std::memcpy(twoClaimed.data() + claimedEnd, &seven, 4);
    {
        CFileRObjLayout layout(nullptr, 2, 0, 0);
        // The size passed in is the limit, not what the memory behind it contains. Parsing the
        // same bytes again with the full size shows that the entry was turned down only for lying
        // past the end.
        EXPECT_FALSE(layout.Parse(twoClaimed.data(), claimedEnd));
        EXPECT_TRUE(layout.Parse(twoClaimed.data(), uint32_t(twoClaimed.size())));  // whole, the file is good
    }
    for (const auto& [what, file] : {std::pair{"values cut", newest}, std::pair{"records off the grid", offGrid}}) {
        // The loop binds the files as const, so Parse gets a writable copy of its own.
        std::vector<uint8_t> copy = file;
        CFileRObjLayout layout(nullptr, 2, 0, 0);
        EXPECT_FALSE(layout.Parse(copy.data(), uint32_t(copy.size()))) << what;
        EXPECT_EQ(layout.RecordCount(), 0u) << what;
    }
}

// A group of key -1 beside other groups is a group like the others: asking for group 5 makes only its records.
TEST_F(ReactiveLayout, AGroupOfKeyMinusOneBesideOthersHoldsOnlyItsOwnRecords) {
    StartKinds();
    RopbSpec spec;
    spec.groups = {RopbGroup{-1, 1, 0}, RopbGroup{5, 1, 1}};
    spec.records = {At("chair", 1), At("box", 2)};
    auto layout = Load(spec, false);
    // The file has two groups, so the rule for a lone group of key -1 does not apply, and record 0
    // must stay unmade until -1 is asked for.
    layout->SpawnObjects(1, 5);
    EXPECT_EQ(layout->LiveObjectCount(), 1u);
    EXPECT_FALSE(layout->IsCreated(0));
    EXPECT_TRUE(layout->IsCreated(1));
    layout->SpawnObjects(1, -1);
    EXPECT_EQ(layout->LiveObjectCount(), 2u);
    EXPECT_TRUE(layout->IsCreated(0));
    layout->RemoveObjects(-1, 1);
}

// A big-endian file reads as the little-endian one: the whole kind key (a name past eight characters fills its
// second half), every word of the rotation and the placement's bounds; the object placed from it finds its kind.
TEST_F(ReactiveLayout, ABigEndianFileReadsAsTheLittleEndianOne) {
    zelk_test::RopSpec kinds;
    // The name has 13 characters, so five of them lie in the second half of the 16-byte key. A
    // half left in the wrong byte order would keep the kind from being found.
    kinds.rows = {zelk_test::rop_row("CHAIR_FOLDING", 0)};
    kinds.models = {robj_test::NamedModel("chair")};
    Start(kinds, false, {"chair"});
    RopbSpec spec;
    spec.version = 0x10003;
    spec.groups = {RopbGroup{-1, 1, 0}};
    spec.records = {At("chair_folding", 4)};
    // A unit rotation (0.36 + 0.64 = 1) with two different values, so exchanged words would show.
    spec.records[0].rotation = {0, 0.6f, 0, 0.8f};
    spec.records[0].bounds = {1, 2, 3, 4, 0.5f, 0.25f, 0.125f, 0, 0, 0.6f, 0, 0.8f};
    std::vector<uint8_t> little = zelk_test::ropb_build(spec, false), big = zelk_test::ropb_build(spec, true);
    {
        CFileRObjLayout a(nullptr, 2, 0, 0), b(nullptr, 2, 0, 0);
        ASSERT_TRUE(a.Parse(little.data(), uint32_t(little.size())));
        ASSERT_TRUE(b.Parse(big.data(), uint32_t(big.size())));
        ASSERT_EQ(b.RecordCount(), 1u);
        // Compared byte for byte over the whole record, so a single unswapped field is enough to
        // fail.
        EXPECT_EQ(std::memcmp(a.Record(0), b.Record(0), kRopbRecordBytes), 0);
        const size_t bounds = 128;  // the first 128-byte boundary behind the one record
        // The comparison reads the input buffers themselves: after Parse the big-endian one holds
        // converted values in place. Such a buffer must not be taken for the original file
        // afterwards.
        EXPECT_EQ(std::memcmp(little.data() + bounds, big.data() + bounds, 48), 0);
    }
    // The same spec once more through the file manager, to see that the converted key and rotation
    // reach the object.
    auto layout = Load(spec, true);
    layout->SpawnObjects(1, -1);
    reactive_object* o = ObjectAt(*layout, 0);
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(o->rotation[i], spec.records[0].rotation[size_t(i)]) << i;
    layout->RemoveObjects(-1, 1);
}

}  // namespace robj_layout_test
}  // namespace
