/*
 * Exercises the chase sections that put things into the world: chasers, shutters, arms and voice
 * lines. Each test writes a section image, wraps it in a holder, and calls Place, sometimes Build,
 * and Release itself, checking what appears and what is taken away again. The sections keep what
 * they acquired inside the image's own records, as a fighter slot, wall handles, an entity id or a
 * held mark, and Release uses and resets these fields. That is why repeated calls neither acquire
 * nor give back anything twice. The managers are reached through globals that the fixtures set up,
 * and some tests leave them out.
 */
#include "src/chase/chase_section_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/chase/chase_string.h"
#include "src/onigokko/chase_event.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/support/chase_string_writer.h"
#include "tests/support/sound_data_writer.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "src/wanderer/random15.h"
#include "tests/support/chase_section_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

using zelk_test::ChaseSectionWriter;

// Holds a section over an image that the test owns. It does not place the section, so a test can
// first set up, or leave out, the managers that Place looks for. Every holder builds its own
// image, even from a shared writer, so what one section notes in its records is not seen by
// another.
template <typename T>
class Held {
public:
    explicit Held(const ChaseSectionWriter& w) : image(w.Build(true)), section("held.bin") {
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        section.header = image.data();
    }
    // The bytes belong to the vector, so the section must not keep a pointer to them when it is
    // destroyed.
    ~Held() { section.header = nullptr; }
    std::vector<uint8_t> image;
    T section;
};

TEST(ChaseChaserSection, TheCreationRecordTakesTheChaserFields) {
    ChaseSectionWriter w;
    w.Chaser(0x1234, {1, 2, 3, 0}, "display_name_16c", "c_am_runner", 172, 5, 9, 0xABCD8001, 0x36000001,
             "a longer second name");
    Held<CFileChaseProjectChaser> h(w);
    const auto* r = reinterpret_cast<const ChaserRecord*>(h.section.GetRecord(0));
    ASSERT_NE(r, nullptr);
    const FighterSpawnRecord c = MakeChaserCreationRecord(*r);
    EXPECT_EQ(std::string(c.displayName), "display_name_16c");  // all 16 bytes, ended
    uint8_t key[32];
    MakeNameKey(key, "c_am_runner");
    EXPECT_EQ(std::memcmp(c.modelKey, key, 32), 0);
    // The second name is cut to seven characters.
    EXPECT_EQ(std::string(c.subName), "a longe");
    // No argument of the writer is 1000, so this value is supplied by the conversion itself, as
    // are the start HP, the role, the kind letter and the motion name.
    EXPECT_EQ(c.baseValueA, 1000);
    EXPECT_EQ(c.baseValueB, 0);
    EXPECT_EQ(c.height, 172);
    EXPECT_EQ(c.role, kRoleChaser);
    EXPECT_EQ(c.kind, 'K');
    EXPECT_EQ(c.byte97, 9);
    // Only the low 16 bits of 0xABCD8001 are kept.
    EXPECT_EQ(c.heading, 0x8001);
    EXPECT_EQ(c.headingClass, 5);
    EXPECT_EQ(c.position[2], 3.0f);
    // The low part is the writer's first argument, 0x1234. The record's own 0x36000001 is a
    // different number, the kind GetChaserEntityId returns in the next test.
    EXPECT_EQ(uint32_t(c.entityNumber), 0x36001234u);
    EXPECT_EQ(c.startHp, 1000);
    EXPECT_STREQ(c.eventMotionName, "eMID_NONE");
}

TEST(ChaseChaserSection, PlaceTakesTheFreeSlotsAndAChaserWithoutOneIsNotWaitedFor) {
    ChaseSectionWriter w;
    w.Chaser(1, {}, "a", "m", 0, 0, 0, 0, 0x36000077, "n").Chaser(2, {}, "b", "m", 0, 0, 0, 0, 0x36000088, "n");
    {
        // Without a fighter manager no chaser gets a slot, and the release has nothing to do.
        Held<CFileChaseProjectChaser> h(w);
        h.section.Place(nullptr);
        // For a chaser, word3 holds the fighter slot and -1 means none. Slot 0 is valid, so 0
        // could not serve as the empty mark. A chaser with -1 does not keep the section from being
        // ready.
        EXPECT_EQ(h.section.GetRecord(0)->word3, -1);
        EXPECT_EQ(h.section.IsReady(), 1);
        h.section.Release(nullptr);
    }
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* fighters = slots.Manager();
    FighterCreationRecord other{};
    other.role = kRoleEnemy;
    // Fills every slot but one, so the two chasers compete for a single place and the first record
    // gets it.
    for (int32_t i = 0; i < kFighterSlots - 1; ++i) ASSERT_GE(RequestFighterSpawn(other), 0);
    // Kept for comparison after the release, which must clear the chaser's bit and leave these
    // requests queued.
    const uint32_t othersQueued = fighters->pendingMask;
    Held<CFileChaseProjectChaser> h(w);
    h.section.Place(nullptr);
    const int32_t slot = h.section.GetRecord(0)->word3;
    ASSERT_GE(slot, 0);  // the last free slot
    EXPECT_EQ(h.section.GetRecord(1)->word3, -1);  // none left
    EXPECT_EQ(h.section.GetChaserEntityId(uint8_t(slot)), 0x36000077u);
    // A slot that none of the section's chasers holds answers 0.
    EXPECT_EQ(h.section.GetChaserEntityId(uint8_t(slot == 0 ? 1 : 0)), 0u);
    EXPECT_EQ(h.section.IsReady(), 0);  // the first chaser's fighter is not made yet
    h.section.Release(nullptr);
    EXPECT_EQ(fighters->pendingMask, othersQueued);  // only the chaser's own creation is cancelled
    EXPECT_EQ(h.section.GetRecord(0)->word3, -1);
    EXPECT_EQ(h.section.IsReady(), 1);
}

// Both records are of kind 7 and kind 8 is asked for. With nothing to choose from, no random
// number may be drawn, since a draw would shift every later result of the shared generator.
TEST(ChaseChaserSection, ARandomLineOfAKindNoRecordHasLeavesTheGeneratorAlone) {
    ChaseSectionWriter w;
    w.VoiceLine(1, 3, 7).VoiceLine(2, 4, 7);
    Held<CFileChaseProjectChaser> h(w);
    g_Random15State = 99;
    h.section.PlayRandomVoiceLine(nullptr, 8);
    EXPECT_EQ(g_Random15State, 99u);
}

TEST(ChaseShutterSection, WallsStandOnTheRecordFacingBothWays) {
    struct Case {
        float halfWidth, yaw;
    };
    // The case with zero half width puts corners A and B on the same point. A normal worked out
    // from the corners would vanish there, so the expected one comes from the yaw alone.
    const Case cases[] = {{2.0f, 0.0f}, {1.5f, 90.0f}, {0.0f, 30.0f}};
    for (const Case& c : cases) {
        ChaseSectionWriter w;
        w.Shutter(1, {10, 1, 20, 0}, c.halfWidth, c.yaw);
        Held<CFileChaseProjectShutter> h(w);
        // Indexed by wall, row and component: row 0 is the normal and rows 1 to 4 are the corners.
        float q[2][5][4];
        ChaseShutterQuadrangles(*reinterpret_cast<const ShutterRecord*>(h.section.GetRecord(0)), q);
        const float t = c.yaw * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(q[0][0][0], std::cos(t), 1e-5f);
        EXPECT_NEAR(q[0][0][2], -std::sin(t), 1e-5f);
        EXPECT_NEAR(q[1][0][0], -std::cos(t), 1e-5f);
        // Quadrangle 0 runs A, B, B', A'; quadrangle 1 A', B', B, A.
        EXPECT_NEAR(q[0][1][0], 10 + c.halfWidth * std::sin(t), 1e-4f);
        // With half width 1.5 and yaw 90, sin is 1 and cos is 0, so A lies at x = 11.5, z = 20,
        // and the first wall's normal is 0 in x and -1 in z.
        EXPECT_NEAR(q[0][1][2], 20 + c.halfWidth * std::cos(t), 1e-4f);
        EXPECT_NEAR(q[0][3][1], 1 + kChaseShutterHeight, 1e-5f);
        EXPECT_NEAR(q[1][1][1], 1 + kChaseShutterHeight, 1e-5f);
        // The second wall lists the same corners in reverse, so its last corner is the first
        // wall's first. The opposite winding matches its opposite normal.
        EXPECT_NEAR(q[1][4][0], q[0][1][0], 1e-5f);
        // The first corner carries the plane distance.
        const float d = q[0][0][0] * q[0][1][0] + q[0][0][2] * q[0][1][2];
        // For the yaw 90 case the distance is 0 * 11.5 + -1 * 20 = -20. Height plays no part
        // because the normal is horizontal.
        EXPECT_NEAR(q[0][1][3], d, 1e-3f);
        if (c.halfWidth == 0.0f) { EXPECT_NEAR(q[0][1][0], q[0][2][0], 1e-6f); }  // zero area
    }
}

TEST(ChaseShutterSection, PlaceAddsTwoWallsAndReleaseTakesThemAway) {
    ChaseSectionWriter w;
    w.Shutter(1, {0, 0, 0, 0}, 2.0f, 0.0f);
    // The world is emptied before the walls are placed, so the counts below start from zero.
    ct::reset_world(0);
    Held<CFileChaseProjectShutter> h(w);
    h.section.Place(nullptr);
    uint32_t active = 0, inactive = 0, free = 0;
    ct::primitive_counts(&active, &inactive, &free);
    // One shutter makes two primitives, one for each facing.
    EXPECT_EQ(active, 2u);
    // This points into the held image, so it shows the handles as Place and Release change them. A
    // handle of 0 means no wall.
    const auto* r = reinterpret_cast<const ShutterRecord*>(h.section.GetRecord(0));
    EXPECT_NE(r->handles[0], 0u);
    EXPECT_NE(r->handles[1], 0u);
    h.section.Release(nullptr);
    EXPECT_EQ(r->handles[0], 0u);
    EXPECT_EQ(r->handles[1], 0u);
    ct::primitive_counts(&active, &inactive, &free);
    EXPECT_EQ(active, 0u);
    h.section.Release(nullptr);  // a second release does nothing
}

// ---- arms

// An object of the weapons-in-the-world manager that keeps the kind key it was asked for.
reactive_object* MakeKeyedObject(const uint8_t* key, const EntityVec4& position, const float*, int32_t, int32_t,
                                 int32_t, int32_t) {
    auto* o = new reactive_object();
    // Only the position and the key are kept, since those are what the test compares.
    o->SetPosition(position);
    std::memcpy(o->params.key, key, sizeof o->params.key);
    return o;
}

class ChaseArmSection : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager pointers and the factory are set before the action is created and stay set
        // until DestroyAll has run, so objects that go away with the actions can still reach them.
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    // For an arm, word3 is an entity id and 0 means not placed. The result is also null when the
    // registry no longer knows the id or the entity is of another type.
    reactive_object* Placed(const ChaseRecordHeader* r) {
        return r->word3 != 0 ? dynamic_cast<reactive_object*>(registry.FindById(uint32_t(r->word3))) : nullptr;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
};

TEST_F(ChaseArmSection, EarlyArmsComeAtPlaceTheOthersAtBuildEachOnceAndReleaseTakesThemAway) {
    ChaseSectionWriter w;
    // The last argument decides the moment: 1 places the arm during Place, 0 leaves it for Build.
    w.Arm(1, {1, 2, 3, 0}, "crate", 1).Arm(2, {4, 5, 6, 0}, "a_name_of_twenty_chs", 0);
    Held<CFileChaseProjectArm> h(w);
    h.section.Place(nullptr);
    reactive_object* early = Placed(h.section.GetRecord(0));
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(h.section.GetRecord(1)->word3, 0);  // waits for the build
    EntityVec4 at{};
    early->GetPosition(&at);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
    uint8_t key[16];
    MakeUpperNameKey16("crate", key);
    EXPECT_EQ(std::memcmp(early->params.key, key, 16), 0);
    EXPECT_EQ(h.section.IsReady(), 0);  // its geometry does not exist yet

    // The early arm already has an id in word3, so this second Place and the Build pass over it.
    // The object count of 2 below confirms it.
    h.section.Place(nullptr);
    h.section.Build(nullptr);
    EXPECT_EQ(Placed(h.section.GetRecord(0)), early);  // not placed twice
    reactive_object* late = Placed(h.section.GetRecord(1));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(arms->GetObjectCount(), 2u);
    MakeUpperNameKey16("a_name_of_twent", key);  // the first 15 characters
    EXPECT_EQ(std::memcmp(late->params.key, key, 16), 0);

    // The ids are copied first because Release zeroes word3, and without them the registry could
    // not be asked whether the objects are really gone.
    const uint32_t ids[2] = {uint32_t(h.section.GetRecord(0)->word3), uint32_t(h.section.GetRecord(1)->word3)};
    h.section.Release(nullptr);
    EXPECT_EQ(h.section.GetRecord(0)->word3, 0);
    EXPECT_EQ(h.section.GetRecord(1)->word3, 0);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    EXPECT_EQ(registry.FindById(ids[0]), nullptr);
    EXPECT_EQ(registry.FindById(ids[1]), nullptr);
}

// ---- voice-line cue sheets

// A chase action whose voice-line table names cues of three sheets, with the sound core queueing sheet loads
// so that every request and release can be counted.
class ChaseVoiceSheets : public ::testing::Test {
protected:
    static constexpr uint32_t kSheetA = 1571, kSheetB = 1572;
    void SetUp() override {
        StartUpSoundCore();
        const std::string bytes = zelk_test::write_sound_def({{kSheetA, "tester_a"}, {kSheetB, "tester_b"}});
        // The size in bytes is rounded up to whole 32-bit words: 9 bytes would take 3 words. The
        // zero fill covers the padding.
        table.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
        // Has to come before any Place: loads then wait in a queue with a count for each sheet,
        // which is what the tests read.
        snd_cue::SetDeferredLoading(1);
        g_pActionManager = &actions;
        chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
        // A cue number carries its sheet in the high 16 bits and the cue within that sheet in the
        // low 16, so the first line is cue 3 of sheet 1571. -1 means the line has no cue.
        lines = zelk_test::ChaseStringWriter()
                    .Line(int32_t(kSheetA << 16 | 3), "line_a")
                    .Line(-1, "silent")
                    .Line(int32_t(kSheetB << 16 | 1), "line_b")
                    .Build(false);
        chase->stringFile = new CFileChaseString("voice.bin");
        ASSERT_TRUE(PrepareChaseStringImage(lines.data(), lines.size(), &chase->stringFile->entries));
    }
    void TearDown() override {
        // The actions go first, while the sound core is still up, and the queue, the sound memory
        // and the sheet table are cleared after them.
        actions.DestroyAll();
        g_pActionManager = nullptr;
        snd_cue::ResetDeferredQueue();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().initialised = 0;
    }
    // The loads of a sheet still held (every load counts, every release gives one back).
    static uint32_t Requests(uint32_t sheet) {
        // All loads of a sheet share one entry and its count, so the first match is the whole
        // answer. A sheet that was never asked for gives 0.
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == sheet) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }

    CActionManager actions;
    CActionChase* chase = nullptr;
    std::vector<uint32_t> table;
    std::vector<uint8_t> lines;
};

TEST_F(ChaseVoiceSheets, ChaserAndPopupSectionsHoldOneLoadPerLineFromPlaceToRelease) {
    ChaseSectionWriter w;
    // Lines 0 and 2 have cues; line 1 has none, line 7 is past the table and -1 names no line.
    w.VoiceLine(1, 0, 5).VoiceLine(2, 0, 6).VoiceLine(3, 1, 5).VoiceLine(4, 2, 5).VoiceLine(5, 7, 5).VoiceLine(6, -1, 5);
    zelk_test::TestFighterSlots slots;
    slots.Manager();  // the chaser section's release works on the fighter manager
    Held<CFileChaseProjectChaser> chasers(w);
    Held<CFileChaseProjectPopup> popups(w);
    chasers.section.Place(nullptr);
    EXPECT_EQ(Requests(kSheetA), 2u);
    EXPECT_EQ(Requests(kSheetB), 1u);
    // For a voice line, word3 is 1 while the record holds a load and 0 otherwise. This mark is
    // what keeps a second Place from asking again and a second Release from giving back too much.
    const int32_t held[6] = {1, 1, 0, 1, 0, 0};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(chasers.section.GetRecord(i)->word3, held[i]) << i;
    EXPECT_EQ(chasers.section.IsReady(), 0);  // the sheets are only queued
    chasers.section.Place(nullptr);           // a line already held is not asked for again
    EXPECT_EQ(Requests(kSheetA), 2u);
    popups.section.Place(nullptr);
    // The popup section has its own marks, so it adds its own two loads to the chasers' two.
    EXPECT_EQ(Requests(kSheetA), 4u);
    EXPECT_EQ(popups.section.IsReady(), 0);

    chasers.section.Release(nullptr);
    EXPECT_EQ(Requests(kSheetA), 2u);
    // The load that remains is the popup section's, which the chasers' release must not touch.
    EXPECT_EQ(Requests(kSheetB), 1u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(chasers.section.GetRecord(i)->word3, 0) << i;
    chasers.section.Release(nullptr);  // a second release gives nothing back
    EXPECT_EQ(Requests(kSheetA), 2u);
    popups.section.Release(nullptr);
    EXPECT_EQ(Requests(kSheetA), 0u);
    EXPECT_EQ(Requests(kSheetB), 0u);
}

// A chase that ends after the fighter manager has gone still gives back the chasers' voice-line sheets.
TEST_F(ChaseVoiceSheets, TheChasersSheetsAreGivenBackWithoutAFighterManager) {
    ChaseSectionWriter w;
    w.VoiceLine(1, 0, 5).VoiceLine(2, 2, 5);
    Held<CFileChaseProjectChaser> chasers(w);
    // Makes sure of the condition under test: releasing the fighters has nothing to work on here,
    // and the voice lines must be released all the same.
    ASSERT_EQ(GetFighterManager(), nullptr);
    chasers.section.Place(nullptr);
    EXPECT_EQ(Requests(kSheetA), 1u);
    EXPECT_EQ(Requests(kSheetB), 1u);
    chasers.section.Release(nullptr);
    EXPECT_EQ(Requests(kSheetA), 0u);
    EXPECT_EQ(Requests(kSheetB), 0u);
    // The marks are cleared too, so another release would find nothing to give back.
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(chasers.section.GetRecord(i)->word3, 0) << i;
}

}  // namespace
