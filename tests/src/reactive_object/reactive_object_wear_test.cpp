/*
 * Checks how objects wear out, break and are picked up, and what a break leaves behind. Most tests
 * write parameter rows, start the world with them, spawn by kind name and call ChangeDurability,
 * then look at the object, the arms manager's list, the item gauge or the layout's id table. A
 * break spawns pieces and broken forms inside that call, while the broken object itself is only
 * marked and goes in a later arms update. Rows refer to one another by their index in spec.rows,
 * so the order of the rows matters. Several tests swap process-wide settings or an object's row
 * pointer and put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/hud/enemy_gauge.h"
#include "src/menu/action_item.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/fragment_object.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/src/reactive_object/robj_name_table.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/ropb_writer.h"

namespace {
namespace robj_wear_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

class ReactiveWear : public robj_test::World {
protected:
    reactive_object* Spawn(const char* name, EntityVec4 at = EntityVec4{}) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key.data(), at, rotation, 1, 0, 0, nullptr);
    }
    // The kind name doubles as the label, cut to fit. The type defaults to 1, a weapon that does
    // not count uses; props pass 0.
    static ArmsParameter Row(const char* name, int32_t durability, uint8_t weaponType = 1) {
        ArmsParameter r = rop_row(name);
        r.durability = durability;
        r.weapon_class = weaponType;
        std::snprintf(r.label, sizeof r.label, "%s", name);
        return r;
    }
    // Counts the live objects whose entity name is `name`.
    uint32_t CountNamed(const char* name) const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (std::strcmp(arms->GetObject(i)->GetName(), name) == 0) ++n;
        return n;
    }
    // A member, so the archive bytes given to MountInMemory outlast the test body.
    std::string layoutPack;
};

TEST_F(ReactiveWear, DurabilityIsTenfoldCappedAndBreaksAtZero) {
    RopSpec spec;
    // A row value of 3 becomes 30 on the object, while -1 is not multiplied and marks a kind that
    // does not wear.
    spec.rows = {Row("WEBAT", 3), Row("WEROCK", -1)};
    Start(spec);
    reactive_object* bat = Spawn("webat");
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->durability, 30);
    EXPECT_NE(bat->state & kObjWeapon, 0u) << "a kind named WE... is a weapon";
    EXPECT_FALSE(bat->ChangeDurability(50, nullptr));
    EXPECT_EQ(bat->durability, 30) << "a gain never passes ten times the row value";
    // 30 goes to 20, 10 and 0; the return value is true just for the call that reaches zero, so a
    // caller can act on the break once.
    EXPECT_FALSE(bat->ChangeDurability(-10, nullptr));
    EXPECT_FALSE(bat->ChangeDurability(-10, nullptr));
    EXPECT_TRUE(bat->ChangeDurability(-10, nullptr));
    EXPECT_EQ(bat->durability, 0);
    EXPECT_EQ(bat->state & (kObjBroken | kObjDisposeRequested), kObjBroken | kObjDisposeRequested);
    EXPECT_FALSE(bat->ChangeDurability(-10, nullptr)) << "a broken object never breaks again";

    reactive_object* rock = Spawn("werock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->durability, -1);
    EXPECT_FALSE(rock->ChangeDurability(-1000, nullptr));
    EXPECT_EQ(rock->durability, -1);
    EXPECT_EQ(rock->state & kObjBroken, 0u);
}

TEST_F(ReactiveWear, GaugeShowsWholePointsRoundedUpAndUsesOnlyForCountedTypes) {
    RopSpec spec;
    ArmsParameter gun = Row("WEGUN", 3, 10);
    gun.charges = 6;
    spec.rows = {Row("WEBAT", 3), gun};
    Start(spec);
    // ShowOnGauge takes no target and finds this action by itself, so the action has to exist
    // before the first call.
    auto* item = new CActionItem(kItemActionId, 0, 0, kActionNoParent);
    struct Case {
        const char* kind;
        int32_t durability;
        int32_t shown, uses, useCount, type;
    };
    // Ten stored points make one shown point, rounded up: 25 gives 3, 20 gives exactly 2 and 21
    // gives 3. The bat is of type 1, which counts no uses, so its uses, use count and type all
    // read 0.
    const Case cases[] = {{"webat", 25, 3, 0, 0, 0}, {"webat", 20, 2, 0, 0, 0}, {"wegun", 21, 3, 6, 6, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durability);
        reactive_object* o = Spawn(c.kind);
        ASSERT_NE(o, nullptr);
        // Written directly, since ChangeDurability could not set an exact value without its cap
        // and break rules taking part.
        o->durability = c.durability;
        o->ShowOnGauge();
        EXPECT_EQ(item->weaponDurability, c.shown);
        EXPECT_EQ(item->weaponUses, c.uses);
        EXPECT_EQ(item->weaponUseCount, c.useCount);
        EXPECT_EQ(item->weaponKind, c.type);
    }
    reactive_object* gunObject = Spawn("wegun");
    gunObject->ShowOnGauge();
    // The gauge is not shown again after this, so the 0 read below proves that ChangeUses
    // refreshes it. Reaching zero sets the empty flag, and the later gain, 0 + 20 capped to 6,
    // clears it.
    gunObject->ChangeUses(-6);
    EXPECT_EQ(item->weaponUses, 0);
    EXPECT_NE(gunObject->state & kObjEmpty, 0u);
    gunObject->ChangeUses(+20);
    EXPECT_EQ(gunObject->uses, 6) << "uses never pass the row's count";
    EXPECT_EQ(gunObject->state & kObjEmpty, 0u);
}

// The database action with the kinds' name table loaded, released again before the actions go.
class ReactiveWearNamed : public ReactiveWear {
protected:
    void LoadNames(const std::vector<robj_test::NameRow>& rows) {
        auto* db = static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr));
        ASSERT_NE(db, nullptr);
        // The table slots have to be there before table 13 is loaded into one of them.
        db->Resize(kDbTableCount);
        const uint32_t archive = robj_test::LoadNameTable13(files, namePack, rows);
        ASSERT_NE(archive, 0u);
        mounted.push_back(archive);
        // Set after the load has been checked: a failed ASSERT above returns from this helper with
        // the flag still false, and TearDown then does not release a table that was never loaded.
        namesLoaded = true;
        ASSERT_NE(DbGetTableRef(13).header, nullptr);
    }
    void TearDown() override {
        if (namesLoaded) DbReleaseTable(13);
        ReactiveWear::TearDown();
    }
    std::string namePack;
    bool namesLoaded = false;
};

TEST_F(ReactiveWearNamed, TheGaugeOfAWornHeldObjectShowsTheKindsDisplayName) {
    RopSpec spec;
    ArmsParameter bat = Row("WEBAT", 3);
    // The label differs from the display name on purpose, so a gauge that showed the row's label
    // would fail the comparison.
    std::snprintf(bat.label, sizeof bat.label, "%s", "bat_internal");
    ArmsParameter gun = Row("WEGUN", 3, 10);
    gun.charges = 6;
    std::snprintf(gun.label, sizeof gun.label, "%s", "gun_internal");
    spec.rows = {bat, gun};
    Start(spec);
    LoadNames({{"r0", "webat", "Baseball Bat"}, {"r1", "wegun", "Handgun"}});
    auto* item = new CActionItem(kItemActionId, 0, 0, kActionNoParent);
    struct Case {
        const char* kind;
        const char* name;
        int32_t shown;
    };
    const Case cases[] = {{"webat", "Baseball Bat", 2}, {"wegun", "Handgun", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HumanArmsSlots hands;
        reactive_object* o = Spawn(c.kind);
        ASSERT_NE(o, nullptr);
        hands.Take(o, 0, 0, 0, 0);
        hands.ShowHeldOnGauge();
        // Overwrites what ShowHeldOnGauge wrote, so a correct name afterwards can only have been
        // written by the wear itself.
        std::snprintf(item->weaponName, sizeof item->weaponName, "%s", "stale");
        // 30 - 10 leaves 20, which shows as 2 points; false means the object did not break.
        EXPECT_FALSE(hands.WearHeldObject(0, -10));
        EXPECT_STREQ(item->weaponName, c.name) << "the gauge names the kind as the player reads it";
        EXPECT_EQ(item->weaponDurability, c.shown);
        // Lets go of the object before hands leaves scope at the end of the pass.
        hands.Drop(4, 1);
    }
}

TEST_F(ReactiveWear, BreakSpawnsTheFragmentAndBrokenFormsAndNamesTheReplacement) {
    RopSpec spec;
    ArmsParameter bottle = Row("WEBOTTLE", 1);
    // Indices into spec.rows: 1 is SHARDS, 2 WENECK and 3 REBASE. The crate's -1 below means it
    // has no pieces.
    bottle.fragment_kind = 1;
    bottle.broken_forms[0] = 2;
    bottle.broken_forms[1] = 3;
    ArmsParameter crate = Row("WECRATE", 1);
    crate.fragment_kind = -1;
    crate.broken_forms[0] = 2;
    crate.flags_a = 0x20000;  // never replaced
    spec.rows = {bottle, Row("SHARDS", 1, 0), Row("WENECK", 1), Row("REBASE", 1, 0), crate};
    Start(spec);
    reactive_object* o = Spawn("webottle", EntityVec4{1, 2, 3, 0});
    ASSERT_NE(o, nullptr);
    o->velocity[0] = 4.0f;
    o->velocity[2] = -2.0f;
    reactive_object* replacement = nullptr;
    EXPECT_TRUE(o->ChangeDurability(-10, &replacement, nullptr));
    ASSERT_NE(replacement, nullptr);
    // The replacement handed back is the first broken form; the second is spawned too but not
    // reported here.
    EXPECT_EQ(replacement->kind, 2);
    EXPECT_EQ(o->GetBrokenForm(), replacement);
    EXPECT_EQ(CountNamed("fragment_object"), 1u);
    // The bottle is still counted because breaking only requests its disposal, and no update has
    // run since.
    EXPECT_EQ(arms->GetObjectCount(), 4u) << "bottle, fragment and two broken forms";
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* f = arms->GetObject(i);
        if (std::strcmp(f->GetName(), "fragment_object") != 0) continue;
        EXPECT_NE(f->state & kObjFragment, 0u);
        // The pieces fly on with half the owner's velocity: 4 becomes 2 and -2 becomes -1.
        EXPECT_FLOAT_EQ(f->velocity[0], 2.0f);
        EXPECT_FLOAT_EQ(f->velocity[2], -1.0f);
    }

    reactive_object* c = Spawn("wecrate");
    // Starts as a non-null pointer, so the null read afterwards shows that the call clears it when
    // the row forbids a replacement.
    replacement = c;
    EXPECT_TRUE(c->ChangeDurability(-10, &replacement, nullptr));
    EXPECT_EQ(replacement, nullptr);
}

// An object breaking where the owner's box does not reach (so nothing is woken by where it lies): its
// replacement is woken with a body, and its pieces and every broken form are on the update list all the same.
// The pieces join the owner's remains.
TEST_F(ReactiveWear, ABrokenObjectsReplacementPiecesAndFormsAllWakeOnTheUpdateList) {
    RopSpec spec;
    ArmsParameter bottle = Row("WEBOTTLE", 1);
    bottle.fragment_kind = 1;
    bottle.broken_forms[0] = 2;
    bottle.broken_forms[1] = 3;
    ArmsParameter neck = Row("WENECK", 1);
    // Index into spec.models; the rigid body given to that model below is what lets the neck lie
    // with an actor.
    neck.model = 0;
    spec.rows = {bottle, Row("SHARDS", 1, 0), neck, Row("REBASE", 1, 0)};
    spec.models = {robj_test::NamedModel("weneck")};
    spec.models[0].rigid_body =
        zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_box({0, 0.1f, 0}, {0.05f, 0.1f, 0.05f})}}, false, -1, {});
    Start(spec, false, {"weneck"});
    MissionAttributeStandIn = 0x40000000u;  // a battle: nothing is fixed in place, bodies stay on
    // The neck's files are made ready first, so a neck spawned later is built at once.
    ASSERT_NE(Spawn("weneck"), nullptr);
    Settle();
    arms->Update();
    // The box spans 99 to 101 in x and z, far from the bottle's (1, 2, 3). An update by position
    // would therefore leave everything the break spawns asleep, and being awake must come from the
    // break.
    const float centre[4] = {100, 0, 100, 0};
    const float half[4] = {1, 1, 1, 0};
    arms->SetActiveBox(centre, half);
    reactive_object* o = Spawn("webottle", EntityVec4{1, 2, 3, 0});
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(arms->IsAwake(o)) << "outside the box";
    reactive_object* replacement = nullptr;
    ASSERT_TRUE(o->ChangeDurability(-10, &replacement, nullptr));
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->state & kObjDormant, 0u) << "the replacement is woken";
    EXPECT_NE(replacement->state & kObjWantsUpdates, 0u);
    EXPECT_TRUE(arms->IsAwake(replacement));
    EXPECT_NE(replacement->MainActor(), nullptr) << "and lies with a body";
    reactive_object* fragment = nullptr;
    reactive_object* base = nullptr;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* f = arms->GetObject(i);
        // The pieces are known by their entity name, the second form by its row index 3 (REBASE),
        // as the break reports neither.
        if (std::strcmp(f->GetName(), "fragment_object") == 0) fragment = f;
        if (f->kind == 3) base = f;
    }
    ASSERT_NE(fragment, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(arms->IsAwake(fragment)) << "the pieces fly off at once";
    EXPECT_EQ(fragment->state & kObjDormant, 0u);
    EXPECT_TRUE(arms->IsAwake(base)) << "the second form as well";
    EXPECT_NE(base->state & kObjWantsUpdates, 0u);
    const std::vector<int32_t> remains = arms->RemainsIds();
    EXPECT_NE(std::find(remains.begin(), remains.end(), int32_t(fragment->GetId())), remains.end())
        << "the pieces are counted among the remains, so too many of them start to vanish";
    EXPECT_EQ(fragment->load_user, 1);
    EXPECT_EQ(fragment->spawn_arg, 1);
}

TEST_F(ReactiveWear, TheBreakParticleTakesTheRowsColourWithAZeroFourthComponent) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    // Registers a body for effect 33, the id that the row names and that FindInstanceById looks up
    // after the break.
    zelk_test::add_ptc_bodies(*ptc, {33});
    RopSpec spec;
    ArmsParameter bottle = Row("WEBOTTLE", 1);
    // Index 2 is the break's entry in both the effect ids and the effect colours, so the two must
    // be set together.
    bottle.effect_ids[2] = 33;
    // Stored blue, green, red.
    bottle.effect_colours[2][0] = 0x10;
    bottle.effect_colours[2][1] = 0x80;
    bottle.effect_colours[2][2] = 0xFF;
    spec.rows = {bottle};
    Start(spec);
    reactive_object* o = Spawn("webottle");
    ASSERT_NE(o, nullptr);
    const float at[4] = {1, 2, 3, 1};
    EXPECT_TRUE(o->ChangeDurability(-10, nullptr, at));
    CPtcInstance* p = ptc->FindInstanceById(33, 0);
    ASSERT_NE(p, nullptr);
    // The row's bytes are turned round into red, green, blue and divided by 255: 0xFF gives 1,
    // 0x80 gives 128/255 and 0x10 gives 16/255.
    EXPECT_FLOAT_EQ(p->m_colour[0], 1.0f);
    EXPECT_FLOAT_EQ(p->m_colour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->m_colour[2], 16.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->m_colour[3], 0.0f);
    // Element 13 is the matrix's y translation. The bottle stands at the origin, so the 2 must
    // come from the point passed to ChangeDurability.
    EXPECT_FLOAT_EQ(p->m_matrix[13], 2.0f) << "played at the break point";
}

// One story prop's broken forms lie half a metre off its base along +Z turned by -4096 less its heading;
// every other kind's lie at the object's own position.
TEST_F(ReactiveWear, TheStoryPropsBrokenFormsAreShiftedByItsHeading) {
    RopSpec spec;
    ArmsParameter post = Row("REPOST", 1, 0);
    // The post and the stool break into the same form, row 1, so a difference in where it lies
    // comes from the owner's kind alone.
    post.broken_forms[0] = 1;
    ArmsParameter stool = Row("RESTOOL", 1, 0);
    stool.broken_forms[0] = 1;
    spec.rows = {post, Row("REPOSTB", 1, 0), stool};
    Start(spec);
    // The setting goes back even when a check below stops the test.
    struct Restore {
        uint8_t saved[16];
        Restore() { std::memcpy(saved, g_StoryPinnedAwayPropKindKey, 16); }
        ~Restore() { std::memcpy(g_StoryPinnedAwayPropKindKey, saved, 16); }
    } restore;
    const std::vector<uint8_t> key = KindKey("repost");
    // Makes the post the one kind whose forms are shifted; the stool stays an ordinary kind.
    std::memcpy(g_StoryPinnedAwayPropKindKey, key.data(), 16);
    const float s = 0.70710678f;
    struct Case {
        const char* kind;
        float rotation[4];
        float dx, dz;
    };
    // With 65536 units to a turn, -4096 is -22.5 degrees. At heading 0 the shift is 0.5 *
    // sin(-22.5) = -0.1913 in x and 0.5 * cos(-22.5) = 0.4619 in z. A quarter turn makes the angle
    // -112.5 degrees, which gives -0.4619 and -0.1913.
    const Case cases[] = {
        {"repost", {0, 0, 0, 1}, -0.19134172f, 0.46193977f},  // heading 0: turned by -22.5 degrees
        {"repost", {0, s, 0, s}, -0.46193977f, -0.19134172f},  // heading a quarter turn
        {"restool", {0, s, 0, s}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.rotation[1]);
        const std::vector<uint8_t> k = KindKey(c.kind);
        reactive_object* o = arms->SpawnObjectAt(k.data(), EntityVec4{1, 2, 3, 0}, c.rotation, 1, 0, 0, nullptr);
        ASSERT_NE(o, nullptr);
        reactive_object* form = nullptr;
        ASSERT_TRUE(o->ChangeDurability(-10, &form, nullptr));
        ASSERT_NE(form, nullptr);
        EntityVec4 p;
        form->GetPosition(&p);
        EXPECT_NEAR(p.x, 1.0f + c.dx, 1e-4f);
        // The shift is horizontal, so the height stays that of the broken object.
        EXPECT_FLOAT_EQ(p.y, 2.0f);
        EXPECT_NEAR(p.z, 3.0f + c.dz, 1e-4f);
    }
}

// A placed object that breaks hands its placement on: its pieces and its broken form belong to the
// layout's group, so the group's removal takes them, and creating the group again does not make the
// broken object anew while its form lies there.
TEST_F(ReactiveWear, APlacedObjectsPiecesAndFormsStayWithItsLayoutGroup) {
    RopSpec spec;
    ArmsParameter vase = Row("REVASE", 1, 0);
    vase.fragment_kind = 1;
    vase.broken_forms[0] = 2;
    spec.rows = {vase, Row("SHARDS", 1, 0), Row("REVASEB", 1, 0)};
    Start(spec);
    zelk_test::RopbSpec layoutSpec;
    layoutSpec.groups = {zelk_test::RopbGroup{4, 1, 0}};
    zelk_test::RopbPlacement place;
    place.kind = "revase";
    place.position = {1, 0, 0};
    layoutSpec.records = {place};
    const std::vector<uint8_t> bytes = zelk_test::ropb_build(layoutSpec, false);
    layoutPack = zelk_test::write_par({{"layout.bin", std::string(bytes.begin(), bytes.end())}});
    // The archive is mounted before the layout is constructed, because the layout's path lies
    // inside it. Pump then lets the load finish, and SpawnObjects is called only once IsLoaded
    // holds.
    ASSERT_NE(MountInMemory("data/stage_wear", layoutPack), 0u);
    CFileRObjLayout layout("data/stage_wear/layout.bin", 2, 0, 0);
    Pump();
    ASSERT_TRUE(layout.IsLoaded());
    layout.SpawnObjects(1, 4);
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* o = arms->GetObject(0);
    ASSERT_TRUE(o->ChangeDurability(-10, nullptr, nullptr));
    EXPECT_EQ(layout.LiveObjectCount(), 3u) << "the broken object until it goes, its pieces and its form";
    // Kept because the object is destroyed during the updates below; from then on it may be looked
    // up by id but not through the pointer.
    const uint32_t brokenId = o->GetId();
    // Deletion takes place in an update, not in the break. The limit of four keeps a failure from
    // looping for ever, and the ASSERT after it reports it.
    for (int frame = 0; frame < 4 && registry.FindById(brokenId) != nullptr; ++frame) arms->Update();
    ASSERT_EQ(arms->GetObjectCount(), 2u) << "the broken object is gone";
    layout.SpawnObjects(1, 4);
    EXPECT_EQ(arms->GetObjectCount(), 2u) << "its form holds the placement";
    // Kind 0 is the vase, so this shows that the two objects left are the pieces and the form.
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) EXPECT_NE(arms->GetObject(i)->kind, 0);
    layout.RemoveObjects(4, 0);
    for (int frame = 0; frame < 4 && arms->GetObjectCount() != 0; ++frame) arms->Update();
    EXPECT_EQ(arms->GetObjectCount(), 0u) << "removing the group takes the pieces and the form";
    EXPECT_EQ(layout.LiveObjectCount(), 0u);
}

// A layout of one placed vase (with pieces and a broken form), created.
class PlacedWear : public ReactiveWear {
protected:
    // Returns ownership of the layout, so a test can destroy it before its objects. Each call
    // needs a folder of its own, and StartVase must have run first because the placement names a
    // kind from its rows. The checks are EXPECT since ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<CFileRObjLayout> PlaceVase(const std::string& folder) {
        zelk_test::RopbSpec layoutSpec;
        layoutSpec.groups = {zelk_test::RopbGroup{4, 1, 0}};
        zelk_test::RopbPlacement place;
        place.kind = "revase";
        place.position = {1, 0, 0};
        layoutSpec.records = {place};
        const std::vector<uint8_t> bytes = zelk_test::ropb_build(layoutSpec, false);
        packs.push_back(zelk_test::write_par({{"layout.bin", std::string(bytes.begin(), bytes.end())}}));
        EXPECT_NE(MountInMemory(folder, packs.back()), 0u);
        auto layout = std::make_unique<CFileRObjLayout>((folder + "/layout.bin").c_str(), 2, 0, 0);
        Pump();
        EXPECT_TRUE(layout->IsLoaded());
        layout->SpawnObjects(1, 4);
        return layout;
    }
    void StartVase() {
        RopSpec spec;
        ArmsParameter vase = Row("REVASE", 1, 0);
        vase.fragment_kind = 1;
        // The pieces are row 1 and the form row 2; the tests tell the two apart by these kind
        // values.
        vase.broken_forms[0] = 2;
        spec.rows = {vase, Row("SHARDS", 1, 0), Row("REVASEB", 1, 0)};
        Start(spec);
    }
    // Every entry of the layout's id table names a live object.
    void ExpectOnlyLiveEntries(const CFileRObjLayout& layout) {
        uint32_t entries = 0;
        for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot) {
            const int32_t id = layout.ObjectIdAt(slot);
            if (id == -1) continue;
            ++entries;
            EXPECT_NE(registry.FindById(uint32_t(id)), nullptr) << "slot " << slot << " keeps a gone object";
        }
        EXPECT_EQ(entries, layout.LiveObjectCount());
    }
    std::vector<std::string> packs;
};

// The broken object and its pieces leave the layout's table as they go; the form that holds the placement
// stays in it, and the record is made anew once the form goes too.
TEST_F(PlacedWear, GoneObjectsOfABrokenPlacementLeaveTheLayoutsTable) {
    StartVase();
    auto layout = PlaceVase("data/stage_wear_gone");
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* vase = arms->GetObject(0);
    ASSERT_TRUE(vase->ChangeDurability(-10, nullptr, nullptr));
    const uint32_t brokenId = vase->GetId();
    for (int frame = 0; frame < 4 && registry.FindById(brokenId) != nullptr; ++frame) arms->Update();
    ASSERT_EQ(registry.FindById(brokenId), nullptr);
    ExpectOnlyLiveEntries(*layout);
    reactive_object* pieces = nullptr;
    reactive_object* form = nullptr;
    // With the vase gone two objects remain: kind 1 is the pieces, and the other is taken as the
    // form.
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        (arms->GetObject(i)->kind == 1 ? pieces : form) = arms->GetObject(i);
    ASSERT_NE(pieces, nullptr);
    ASSERT_NE(form, nullptr);
    // DeleteEntity has to clear the table entry at once, as no update runs before the check.
    arms->DeleteEntity(pieces);
    ExpectOnlyLiveEntries(*layout);
    EXPECT_EQ(layout->LiveObjectCount(), 1u) << "the form";
    // Record 0 counts as created for as long as the form lives, even though the vase and its
    // pieces are gone. Deleting the form frees the record, and SpawnObjects can then make a vase
    // again.
    EXPECT_TRUE(layout->IsCreated(0));
    arms->DeleteEntity(form);
    ExpectOnlyLiveEntries(*layout);
    EXPECT_FALSE(layout->IsCreated(0));
    layout->SpawnObjects(1, 4);
    EXPECT_EQ(layout->LiveObjectCount(), 1u) << "the vase anew";
}

// The pieces and form of a break join the layout's table once the entries of gone objects are freed; when
// every entry names a live object they are left out, and then keep no link to the layout, which may go
// first.
TEST_F(PlacedWear, APieceOrFormLeftOutOfAFullTableKeepsNoLinkToTheLayout) {
    StartVase();
    struct Case {
        const char* what;
        bool stale;
        uint32_t entered;
    };
    int n = 0;
    for (const Case c : {Case{"entries of gone objects", true, 3}, Case{"entries of the live vase", false, 1}}) {
        SCOPED_TRACE(c.what);
        auto layout = PlaceVase("data/stage_wear_full" + std::to_string(n++));
        ASSERT_EQ(arms->GetObjectCount(), 1u);
        reactive_object* vase = arms->GetObject(0);
        // Starts at 1 because the vase already holds one slot, so the table ends up exactly full.
        // The stale case enters ids that no object has; the other repeats the vase's own id, which
        // AddObject accepts.
        for (uint32_t i = 1; i < kRopbIdSlots; ++i)
            ASSERT_TRUE(layout->AddObject(c.stale ? int32_t(0x37F00000u + i) : int32_t(vase->GetId()), -1));
        ASSERT_TRUE(vase->ChangeDurability(-10, nullptr, nullptr));
        ASSERT_EQ(arms->GetObjectCount(), 3u);
        // In the stale case the dead entries are dropped and vase, pieces and form remain, 3 in
        // all. In the other case each repeat of the vase's id counts as live, so the table stays
        // full.
        EXPECT_EQ(layout->LiveObjectCount(), c.stale ? 3u : kRopbIdSlots);
        uint32_t linked = 0;
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (arms->GetObject(i)->layoutSlots.layout == layout.get()) ++linked;
        // Three objects are linked when there was room, and just the vase when the pieces and the
        // form were left out.
        EXPECT_EQ(linked, c.entered);
        // The layout goes before its objects here, and its destruction must clear their links, or
        // they would point to freed memory.
        layout.reset();
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            EXPECT_EQ(arms->GetObject(i)->layoutSlots.layout, nullptr);
        // Runs from the end, so a list that shrinks on deletion does not make the loop skip an
        // object. The next case expects to start with no objects.
        for (uint32_t i = arms->GetObjectCount(); i > 0; --i) arms->DeleteEntity(arms->GetObject(i - 1));
        for (int frame = 0; frame < 4 && arms->GetObjectCount() != 0; ++frame) arms->Update();
        ASSERT_EQ(arms->GetObjectCount(), 0u);
    }
}

TEST_F(ReactiveWear, TheKindsABreakNeedsAreRequestedOnceAndReleasedAtDeletion) {
    RopSpec spec;
    // Durability 30, so the two wears below leave 10 and the bottle does not break. No neck is
    // ever spawned, and the request counted for model 0 comes from the wear alone.
    ArmsParameter bottle = Row("WEBOTTLE", 3);
    bottle.broken_forms[0] = 1;
    ArmsParameter neck = Row("WENECK", 1);
    neck.model = 0;
    spec.rows = {bottle, neck};
    spec.models = {robj_test::NamedModel("weneck")};
    Start(spec, false, {"weneck"});
    FileArmsParameter* f = GetArmsParameterFile();
    reactive_object* o = Spawn("webottle");
    ASSERT_NE(o, nullptr);
    o->ChangeDurability(-10, nullptr);
    o->ChangeDurability(-10, nullptr);
    EXPECT_EQ(f->ModelRequests(0), 1) << "requested on the first wear only";
    // Set by hand so that the bottle goes without breaking, which shows that deletion by itself
    // gives the request back.
    o->state |= kObjDisposeRequested;
    for (int frame = 0; frame < 4 && arms->GetObjectCount() != 0; ++frame) arms->Update();
    ASSERT_EQ(arms->GetObjectCount(), 0u);
    EXPECT_EQ(f->ModelRequests(0), 0);
    Settle();
}

TEST_F(ReactiveWear, PickupReachIsHorizontalAndNeedsALineOfSight) {
    RopSpec spec;
    spec.rows = {Row("WEPIPE", 3), Row("REPLANT", 3)};
    Start(spec);
    reactive_object* pipe = Spawn("wepipe");
    ASSERT_NE(pipe, nullptr);
    struct Case {
        float x, y;
        int32_t reach;
    };
    // Height plays no part: 9 up at 1.7 still gives 3. Reach falls to 1 at 3.9 and to 0 at 4.0,
    // and the squared distance is written even then, as 16.
    const Case cases[] = {{1.7f, 0.0f, 3}, {1.7f, 9.0f, 3}, {3.9f, -5.0f, 1}, {4.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const float from[4] = {c.x, c.y, 0.0f, 1.0f};
        float d2 = -1.0f;
        EXPECT_EQ(pipe->GetPickupReach(&d2, from, 1, 1), c.reach);
        EXPECT_FLOAT_EQ(d2, c.x * c.x);
    }
    const ArmsSegmentQuery before = SetArmsSegmentQuery([](const float*, const float*, uint32_t mask) { return mask == 1024; });
    const float near[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(pipe->GetPickupReach(nullptr, near, 1, 1), 0) << "a wall between them";
    SetArmsSegmentQuery(before);

    // This row also has type 1 and durability 3; the kind name, which does not begin with WE, is
    // what keeps it from being a weapon.
    EXPECT_EQ(Spawn("replant")->GetPickupReach(nullptr, near, 1, 1), 0) << "not a weapon";
    pipe->state |= kObjHeld;
    EXPECT_EQ(pipe->GetPickupReach(nullptr, near, 1, 1), 0);
    EXPECT_EQ(pipe->CanBePickedUp(), 0);
    pipe->state &= ~kObjHeld;
    EXPECT_EQ(pipe->CanBePickedUp(), 1);
    pipe->lifetime = 1.0f;
    EXPECT_EQ(pipe->CanBePickedUp(), 0) << "a timed object is not taken while it lives";
}

// Who may take a kind, by its row: a limited kind only when the limit is ignored; a player not a kind barred for
// the current protagonist (bit 5 + protagonist of the second flag word) or for players; others not a kind barred
// for them.
TEST_F(ReactiveWear, PickUpPermissionFollowsTheRowsFlags) {
    RopSpec spec;
    spec.rows = {Row("WEPIPE", 3)};
    Start(spec);
    reactive_object* pipe = Spawn("wepipe");
    ASSERT_NE(pipe, nullptr);
    const ArmsParameter* own = pipe->param;
    const int32_t savedProtagonist = ProtagonistStandIn;
    struct Case {
        const char* what;
        uint32_t flagsA, flagsB;
        int32_t protagonist, byPlayer, ignoreLimit, allowed;
    };
    // Protagonist 1 is barred by bit 5 + 1 = 6 of flagsB, and the same bit leaves protagonist 0
    // and non-players free to take the kind.
    const Case cases[] = {
        {"no flags", 0, 0, 1, 1, 0, 1},
        {"limited", 0x100000, 0, 1, 1, 0, 0},
        {"limited, the limit ignored", 0x100000, 0, 1, 1, 1, 1},
        {"barred for protagonist 1, taken by it", 0, 1u << 6, 1, 1, 0, 0},
        {"barred for protagonist 1, taken by protagonist 0", 0, 1u << 6, 0, 1, 0, 1},
        {"barred for protagonist 1, taken by another", 0, 1u << 6, 1, 0, 0, 1},
        {"barred for players", 0, 0x4000, 0, 1, 0, 0},
        {"barred for players, taken by another", 0, 0x4000, 0, 0, 0, 1},
        {"barred for others", 0, 0x2000, 0, 0, 0, 0},
        {"barred for others, taken by a player", 0, 0x2000, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        ArmsParameter row = *own;
        row.flags_a = c.flagsA;
        row.flags_b = c.flagsB;
        // The object reads its row through this pointer, so swapping in a local copy changes the
        // flags without touching the loaded row. The copy lives for one pass, and the original
        // must be put back after the loop.
        pipe->param = &row;
        ProtagonistStandIn = c.protagonist;
        EXPECT_EQ(pipe->IsAllowedFor(c.byPlayer, c.ignoreLimit), c.allowed) << c.what;
    }
    pipe->param = own;
    ProtagonistStandIn = savedProtagonist;
}

// The weapon types that count uses need one left, type 26 is never taken, and a worn-out object is in reach
// only when its row lets it be picked up at zero.
TEST_F(ReactiveWear, PickUpFollowsTheWeaponTypeAndTheZeroDurabilityFlag) {
    RopSpec spec;
    spec.rows = {Row("WEPIPE", 3)};
    Start(spec);
    reactive_object* pipe = Spawn("wepipe");
    ASSERT_NE(pipe, nullptr);
    const ArmsParameter* own = pipe->param;
    ArmsParameter row = *own;
    pipe->param = &row;
    // These types count uses: with none left the object cannot be taken, with one it can.
    for (uint8_t type : {10, 16, 18, 25}) {
        row.weapon_class = type;
        pipe->uses = 0;
        EXPECT_EQ(pipe->CanBePickedUp(), 0) << int(type);
        pipe->uses = 1;
        EXPECT_EQ(pipe->CanBePickedUp(), 1) << int(type);
    }
    // One use is still left from the loop, so the refusal comes from type 26 itself.
    row.weapon_class = 26;
    EXPECT_EQ(pipe->CanBePickedUp(), 0);
    row.weapon_class = 1;
    const float near[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    pipe->durability = 0;
    EXPECT_EQ(pipe->GetPickupReach(nullptr, near, 1, 1), 0);
    // In the first flag word this bit allows pickup at zero durability; the same value in the
    // second word bars players. At distance 1 the reach then returns to its full 3.
    row.flags_a = 0x4000;
    EXPECT_EQ(pipe->GetPickupReach(nullptr, near, 1, 1), 3);
    // The local row ends with this function while the object lives on, so the pointer goes back
    // first.
    pipe->param = own;
}

TEST_F(ReactiveWear, SlotsWithBitSevenStoreNone) {
    RopSpec spec;
    spec.rows = {Row("WEPIPE", 3)};
    Start(spec);
    reactive_object* pipe = Spawn("wepipe");
    ASSERT_NE(pipe, nullptr);
    // 0x85 is slot 5 with bit 7 set: the low bits are dropped, 255 is stored for none, and the
    // holder then reads as -1. A plain 5 is stored as it is.
    EXPECT_EQ(pipe->SetHolderSlot(0x85), 255);
    EXPECT_EQ(pipe->HolderFighterSlot(), -1);
    EXPECT_EQ(pipe->SetHolderSlot(5), 5);
    EXPECT_EQ(pipe->HolderFighterSlot(), 5) << "the fighters read the holder there";
    EXPECT_EQ(pipe->SetTargetSlot(0x80), 255);
}

}  // namespace robj_wear_test
}  // namespace
