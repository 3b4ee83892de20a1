// Particle ids from names and the selection tables of "pcd" members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_manager.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/water.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/pcd_writer.h"
#include "tests/support/pib_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/rainy_stage.h"

using zelk_test::PcdTables;

namespace {

// Stands in for the world that ResolveId asks about its surroundings. A test sets hit, attribute
// and range to steer a lookup. The ripple list is mutable because AddRipple is const in the
// interface yet has to leave a trace.
struct FakeWorld : PtcSelectWorld {
    bool hit = true;
    uint32_t attribute = 0;
    int32_t range = 0;
    mutable std::vector<float> ripples;  // size0, size1 per ripple
    void GetPosition(float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
    // The attribute is written on a miss too, so the return value alone tells the caller that no
    // ground was found.
    bool ProbeGround(const float[3], uint32_t* a) const override {
        *a = attribute;
        return hit;
    }
    int32_t QueryRangeCheck(const float[3]) const override { return range; }
    void AddRipple(const float[3], float s0, float s1) const override {
        ripples.push_back(s0);
        ripples.push_back(s1);
    }
};

// A fighter with neutral answers: no abilities, no target, type 0 and no held effects. A test
// changes just the fields its section reads. These changes stay in place for later lookups on the
// same object, which some expectations below depend on.
struct FakeFighter : PtcSelectContext {
    int32_t hitClass = 0, alternate = 0, grade = 0, aura = 0, type = 0, slot = 0, target = -1;
    std::vector<int32_t> abilities;
    bool rippleSuppressed = false;
    const FakeFighter* targetFighter = nullptr;
    int32_t held[6] = {-1, -1, -1, -1, -1, -1};
    int32_t GetHitClass() const override { return hitClass; }
    bool HasAbility(int32_t n) const override {
        for (int32_t a : abilities)
            if (a == n) return true;
        return false;
    }
    int32_t IsHitAlternate() const override { return alternate; }
    int32_t GetHitGrade() const override { return grade; }
    int32_t IsAuraActive() const override { return aura; }
    int32_t GetFighterType() const override { return type; }
    int32_t GetHitSlot() const override { return slot; }
    int32_t GetTargetIndex() const override { return target; }
    bool IsRippleSuppressed() const override { return rippleSuppressed; }
    // Stays null until targetFighter is set. GetTargetIndex is a separate field, so a test that
    // wants a target has to set both.
    const PtcSelectContext* GetTarget() const override { return targetFighter; }
    // Kinds outside 0 to 5 give -1 instead of reading past held.
    int32_t GetHeldObjectEffectId(int32_t t) const override { return t >= 0 && t < 6 ? held[t] : -1; }
};

// The first selection id, the same number "XAa0" parses to: with A as 0 the letters count in base
// 26, so (23 x 26 + 0) x 26 + 0 = 15548, times 10000. Tests add small offsets to give each section
// its own id.
constexpr int32_t kSel = 155480000;

// Writes the tables as a member and loads them back. The byte string dies on return while the
// tables are used afterwards, so the tests rely on Load keeping what it needs. A failed load is
// reported with EXPECT because ASSERT cannot be used in a function that returns a value.
CPtcSelectionTables LoadPcd(const PcdTables& t) {
    const std::string bytes = zelk_test::write_pcd(t);
    CPtcSelectionTables tables;
    EXPECT_TRUE(tables.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return tables;
}

// Makes 66 particle ids where entry i is 1000 + i, so a resolved id shows which entry was picked:
// 1034 can only have come from entry 34.
std::vector<int32_t> Columns() {
    std::vector<int32_t> v(66);
    for (int32_t i = 0; i < 66; ++i) v[size_t(i)] = 1000 + i;
    return v;
}

}  // namespace

TEST(PtcId, NamesAndRanges) {
    // The three letters are base 26 digits whatever their case, and the number after them is
    // added: H is 7, O is 14, a is 0, so (7 x 26 + 14) x 26 = 5096, times 10000, plus 1.
    EXPECT_EQ(ParticleIdFromName("HOa0001"), 50960001);
    EXPECT_EQ(ParticleIdFromName("AAa7"), 7);
    EXPECT_EQ(ParticleIdFromName("XAa0"), kPtcSelectionFirst);
    // A space and a sign before the digits are accepted, and a negative number counts down from
    // the prefix: 50960000 - 2.
    EXPECT_EQ(ParticleIdFromName("HOa -2"), 50959998);
    EXPECT_EQ(ParticleIdFromName(nullptr), -1);
    // Digits past 32 bits saturate, however many there are.
    EXPECT_EQ(ParticleIdFromName("HOa18446744073709551616"), ParticleIdFromName("HOa2147483647"));  // 2^64
    // Simple 64-bit wrapping would turn this number into -1 and the one above into 0, both of them
    // plausible ids. Comparing with the 32-bit limits tells saturation from wrapping.
    EXPECT_EQ(ParticleIdFromName("HOa-18446744073709551617"), ParticleIdFromName("HOa-2147483648"));
    EXPECT_FALSE(IsSelectionId(kPtcSelectionFirst - 1));
    EXPECT_TRUE(IsSelectionId(kPtcSelectionFirst));
    EXPECT_TRUE(IsSelectionId(kPtcSelectionLast));
    EXPECT_FALSE(IsSelectionId(kPtcSelectionLast + 1));
    CPtcSelectionTables empty;
    FakeWorld world;
    // An id below the selection range passes through unchanged, even with no tables loaded. A
    // selection id without a record, as on the next line, has nothing to play and gives -1.
    EXPECT_EQ(empty.ResolveId(kPtcSelectionFirst - 1, nullptr, false, world), kPtcSelectionFirst - 1);
    EXPECT_EQ(empty.ResolveId(kSel, nullptr, false, world), -1);
    int32_t out[8];
    // An id that has no set record expands to itself, so callers can treat single particles and
    // sets alike.
    EXPECT_EQ(empty.ExpandSet(50960001, out), 1);
    EXPECT_EQ(out[0], 50960001);
}

TEST(PtcId, AttributeSectionColumnsAlternativesAndGround) {
    PcdTables t;
    // In the alternative table -2 means "no alternative here". Entry 34 is the one that column 50
    // leads to, so that column alone has something to switch to.
    std::vector<int32_t> alt(66, -2);
    alt[34] = 77;
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel, Columns(), alt));
    // Weight 100 on the first choice would make this record give 5 on any roll, so a 5 in the
    // results would betray a fall through to section 5.
    t.sections[5].push_back({kSel, 100, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5});  // also random
    const CPtcSelectionTables tables = LoadPcd(t);
    FakeWorld world;
    struct Case {
        uint32_t column;
        int32_t range;
        int32_t want;
    };
    // Columns up to 47 index the table directly, and from 48 on 16 is taken off: 48 gives entry
    // 32, 50 gives 34 and 81 gives 65, the last one. Column 82 would be entry 66, one past the
    // end, so it resolves to -1.
    const Case cases[] = {
        {47, 0, 1047}, {48, 0, 1032}, {50, 0, 1034}, {81, 0, 1065},
        {50, 1, 77},      // alternative present
        {47, 1, 1047},    // alternative -2 falls back
        {82, 0, -1},      // past the table
        {255, 0, -1},
    };
    for (const Case& c : cases) {
        // The column sits in the second byte of the ground attribute, hence the shift by 8.
        world.attribute = c.column << 8;
        world.range = c.range;
        EXPECT_EQ(tables.ResolveId(kSel, nullptr, false, world), c.want) << c.column << " " << c.range;
    }
    world.hit = false;  // section 0 decides, even though section 5 holds the id
    EXPECT_EQ(tables.ResolveId(kSel, nullptr, false, world), -1);
}

// Ground column 27 is the one that makes ripples. The id it resolves to must be the same whether
// or not a ripple is added, so lookups without side effects can be repeated freely.
TEST(PtcId, WaterColumnAddsRippleOnlyWithSideEffectsAndPlainFighters) {
    PcdTables t;
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel, Columns()));
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel + 1, Columns()));
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel + 2, Columns()));
    const CPtcSelectionTables tables = LoadPcd(t);
    FakeWorld world;
    world.attribute = 27u << 8;
    FakeFighter typeOne;
    typeOne.type = 1;
    FakeFighter suppressed;
    suppressed.rippleSuppressed = true;
    FakeFighter plain;
    EXPECT_EQ(tables.ResolveId(kSel, nullptr, false, world), 1027);
    EXPECT_TRUE(world.ripples.empty());
    // Type 1 fighters and fighters that suppress ripples still get their particle, 1027, but leave
    // the ripple list empty although side effects are on.
    EXPECT_EQ(tables.ResolveId(kSel, &typeOne, true, world), 1027);
    EXPECT_EQ(tables.ResolveId(kSel, &suppressed, true, world), 1027);
    EXPECT_TRUE(world.ripples.empty());
    // The ripple size goes by the record's position in the section: record 1 adds 0.3 and 0.7,
    // record 2 adds 0.8 and 1.0. The second call has no fighter at all, which does not hold the
    // ripple back.
    tables.ResolveId(kSel + 1, &plain, true, world);
    tables.ResolveId(kSel + 2, nullptr, true, world);
    EXPECT_EQ(world.ripples, (std::vector<float>{0.3f, 0.7f, 0.8f, 1.0f}));
}

TEST(PtcId, FighterSections) {
    PcdTables t;
    // A hit class record is the id followed by 16 particle ids. Entry i is 100 + i, so the answer
    // names the entry that was computed.
    std::vector<int32_t> cls(17);
    cls[0] = kSel + 1;
    for (int32_t i = 0; i < 16; ++i) cls[size_t(i + 1)] = 100 + i;
    t.sections[1].push_back(cls);
    t.sections[2].push_back({kSel + 2, 200, 201, 202, 203, 204, 205});
    // Each record holds the id, the particle, the ability number and a flag that moves the
    // question from the fighter to its target. Two records share one id, which makes their order
    // matter.
    t.sections[3].push_back({kSel + 3, 300, 5, 0});
    t.sections[3].push_back({kSel + 3, 301, 6, 1});  // asks the target
    t.sections[4].push_back({kSel + 4, 400, 401});
    t.sections[6].push_back({kSel + 6, 600, 601});
    t.sections[7].push_back({kSel + 7, 701, 702, 703, 704, 705});
    const CPtcSelectionTables tables = LoadPcd(t);
    FakeWorld world;
    FakeFighter f;
    f.hitClass = 2;
    f.abilities = {15};
    f.alternate = 1;
    // Hit class 2, ability 15 and the alternate hit together make entry 14, so the answer is 100 +
    // 14. Without a fighter the entry is 0.
    EXPECT_EQ(tables.ResolveId(kSel + 1, &f, false, world), 114);  // 2 + 4 + 8
    EXPECT_EQ(tables.ResolveId(kSel + 1, nullptr, false, world), 100);
    f.grade = 2;
    // The alternate flag is still 1 from the lookup above, and with grade 2 it reaches the last of
    // the six ids. A missing fighter again falls back to the first id here, while sections 3, 4, 6
    // and 7 answer -1.
    EXPECT_EQ(tables.ResolveId(kSel + 2, &f, false, world), 205);
    EXPECT_EQ(tables.ResolveId(kSel + 2, nullptr, false, world), 200);

    // Ability records in table order; the flagged one asks the target.
    FakeFighter target;
    target.abilities = {6};
    EXPECT_EQ(tables.ResolveId(kSel + 3, &f, false, world), -1);  // no ability 5, no target
    f.target = 3;
    f.targetFighter = &target;
    // The first record fails because the fighter has just ability 15. The second asks the target,
    // which has ability 6, so 301 is taken.
    EXPECT_EQ(tables.ResolveId(kSel + 3, &f, false, world), 301);
    // Now both records match, and the earlier one in the table wins.
    f.abilities.push_back(5);
    EXPECT_EQ(tables.ResolveId(kSel + 3, &f, false, world), 300);
    EXPECT_EQ(tables.ResolveId(kSel + 3, nullptr, false, world), -1);

    EXPECT_EQ(tables.ResolveId(kSel + 4, &f, false, world), 400);
    f.aura = 1;
    EXPECT_EQ(tables.ResolveId(kSel + 4, &f, false, world), 401);
    EXPECT_EQ(tables.ResolveId(kSel + 4, nullptr, false, world), -1);

    // Types 1 and 3 share the first id, and type 2 below takes the second.
    for (int32_t type : {1, 3}) {
        f.type = type;
        EXPECT_EQ(tables.ResolveId(kSel + 6, &f, false, world), 600);
    }
    f.type = 2;
    EXPECT_EQ(tables.ResolveId(kSel + 6, &f, false, world), 601);
    EXPECT_EQ(tables.ResolveId(kSel + 6, nullptr, false, world), -1);

    // Slots count from 1, so slot s reads word s of the record. Slots 0 and 6 lie just outside on
    // either side and must give -1, not the id word or whatever follows the record.
    for (int32_t s = 0; s <= 6; ++s) {
        f.slot = s;
        EXPECT_EQ(tables.ResolveId(kSel + 7, &f, false, world), s >= 1 && s <= 5 ? 700 + s : -1) << s;
    }
    // The fighter has a target by now, but that target's type is still 0. Setting it to 1 turns
    // the answer, and the last check shows that a neighbouring id is refused even with such a
    // target.
    EXPECT_TRUE(CPtcSelectionTables::IsTargetTypeOne(kPtcTargetTypeOneId, &f) == false);
    target.type = 1;
    EXPECT_TRUE(CPtcSelectionTables::IsTargetTypeOne(kPtcTargetTypeOneId, &f));
    EXPECT_FALSE(CPtcSelectionTables::IsTargetTypeOne(kPtcTargetTypeOneId + 1, &f));
}

TEST(PtcId, RandomSectionWeightsArePercentages) {
    PcdTables t;
    // Eight weights come first, then the eight ids they belong to. The weights here add up to 50,
    // so about half of the rolls pick nothing.
    t.sections[5].push_back({kSel + 5, 20, 30, 0, 0, 0, 0, 0, 0, 501, 502, 503, 504, 505, 506, 507, 508});
    const CPtcSelectionTables tables = LoadPcd(t);
    // Loading multiplies the weights by 100, so 20 percent becomes 2000 and can be compared with a
    // roll from 0 to 9999.
    EXPECT_EQ(tables.Word(5, 0, 1), 2000);
    EXPECT_EQ(tables.Word(5, 0, 2), 3000);
    FakeWorld world;
    // Each draw takes the next value of the shared generator; the expected answer follows from it.
    // 2688, 1917, 2488 and 1717 draw 1999, 2000, 4999 and 5000: the rolls either side of each weight's end.
    for (uint32_t seed : {0u, 1u, 77u, 1234u, 30000u, 2688u, 1917u, 2488u, 1717u}) {
        g_Random15State = seed;
        // Repeats one step of the generator by hand. Seed 2688 gives 228607, whose low 15 bits are
        // 31999, so the roll is 1999 and still falls in the first weight. Seed 1917 gives 32000, a
        // roll of 2000, and the second weight starts.
        const int32_t r = int32_t((seed * 85u + 127u) & 0x7FFFu) % 10000;
        // The seed has to be in place right before the lookup, since a draw moves the shared state
        // on.
        g_Random15State = seed;
        // The weights add up as the roll is compared: 501 below 2000, 502 below 2000 + 3000, and
        // -1 for the rest, where every remaining weight is 0.
        const int32_t want = r < 2000 ? 501 : (r < 5000 ? 502 : -1);
        EXPECT_EQ(tables.ResolveId(kSel + 5, nullptr, false, world), want) << seed;
    }
}

TEST(PtcId, HeldObjectIds) {
    // No member is loaded, so these ids can get their answer from the fighter alone, never from a
    // table.
    const CPtcSelectionTables tables;
    FakeWorld world;
    FakeFighter f;
    for (int32_t t = 0; t < 6; ++t) f.held[t] = 900 + t;
    struct Case {
        int32_t id;
        int32_t want;
    };
    // Ids ending in 1 to 9 ask for held kind 0 and 10 to 19 for kind 1. From 20 on each id has a
    // kind of its own, 20 to 23 giving 2 to 5. The cases sit on the edges of these ranges.
    const Case cases[] = {{161600001, 900}, {161600009, 900}, {161600010, 901}, {161600019, 901},
                          {161600020, 902}, {161600021, 903}, {161600022, 904}, {161600023, 905}};
    for (const Case& c : cases) EXPECT_EQ(tables.ResolveId(c.id, &f, false, world), c.want) << c.id;
    EXPECT_EQ(tables.ResolveId(161600001, nullptr, false, world), -1);
}

TEST(PtcId, SetsExpandAndArchiveNames) {
    PcdTables t;
    zelk_test::PcdSetRecord set;
    set.setId = 50960002;
    set.count = 3;
    set.components[0] = 11;
    set.components[1] = 12;
    set.components[2] = 13;
    // The times, delays, matrices and scales are filled at different component positions, so a
    // value read from the wrong array or the wrong component shows up as a mismatch.
    set.rawTimes[1] = 300;
    set.startDelays[2] = 600;
    set.matrices[1][12] = 2.5f;
    set.scales[2][0] = 4.0f;
    t.sets.push_back(set);
    zelk_test::PcdSetRecord wide = set;
    wide.setId = 50960003;
    wide.count = 12;  // outside the format: at most 8 are taken
    t.sets.push_back(wide);
    // The second name fills its 64 bytes completely and leaves no room for a terminator.
    t.names = {"arena01", std::string(64, 'z')};
    const CPtcSelectionTables tables = LoadPcd(t);
    int32_t out[8] = {};
    ASSERT_EQ(tables.ExpandSet(50960002, out), 3);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(tables.ExpandSet(50960003, out), 8);
    const PtcSetRecord* r = tables.FindSet(50960002);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rawTimes[1], 300);
    EXPECT_EQ(r->startDelays[2], 600);
    EXPECT_FLOAT_EQ(r->matrices[1][12], 2.5f);
    EXPECT_FLOAT_EQ(r->scales[2][0], 4.0f);
    EXPECT_STREQ(tables.ArchiveName(0), "arena01");
    EXPECT_EQ(std::string(tables.ArchiveName(1)).size(), 63u);  // bounded inside its 64 bytes
    // An index past the last name gives an empty string instead of null, so the result can be used
    // as a C string without a check.
    EXPECT_STREQ(tables.ArchiveName(2), "");
}

TEST(PtcId, WordsOutsideTheWordSectionsAndTheirRecordsAreZero) {
    PcdTables t;
    t.sections[6].push_back({kSel + 6, 61, 62});
    t.sections[6].push_back({kSel + 7, 71, 72});
    zelk_test::PcdSetRecord set;
    set.setId = 50960002;
    set.count = 1;
    t.sets.push_back(set);
    t.names = {"arena01"};
    const CPtcSelectionTables tables = LoadPcd(t);
    // Shows that the last word of the last record can still be read, so the zeros below come from
    // the bounds and not from a failed load.
    ASSERT_EQ(tables.Word(6, 1, 2), 72);
    struct Case {
        const char* what;
        int32_t section, record, word;
    };
    // The first case matters most: if records lie back to back, word 3 of record 0 would be the id
    // of record 1, which looks valid. Sections 8 and 9 do hold data here, but not in the form of
    // words.
    const Case cases[] = {
        {"the word past a record's last", 6, 0, 3},
        {"the word past the last record's last", 6, 1, 3},
        {"a record past the count", 6, 2, 0},
        {"a negative word", 6, 0, -1},
        {"the set section", 8, 0, 0},
        {"the name section", 9, 0, 0},
        {"a negative section", -1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tables.Word(c.section, c.record, c.word), 0) << c.what;
}

TEST(PtcId, BadSectionCountsFailWithoutReadingPastTheMember) {
    PcdTables t;
    t.sections[1].push_back({kSel + 1, 5});
    const std::string good = zelk_test::write_pcd(t);
    CPtcSelectionTables tables;
    EXPECT_TRUE(tables.Load(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    EXPECT_EQ(tables.Count(1), 1);
    struct Case {
        int section;
        int64_t count;
    };
    // The counts claim one record more than a section holds, or so many that multiplying by the
    // record size could overflow 32 bits.
    const Case cases[] = {{0, 1}, {1, 2}, {8, 1}, {9, 1}, {3, 0x7FFFFFFF}, {5, -1}};
    for (const Case& c : cases) {
        PcdTables bad = t;
        // Count -1 is passed on as 4294967295, the same 32 bits but a positive value in the wider
        // override.
        bad.countOverride[c.section] = c.count < 0 ? int64_t(uint32_t(c.count)) : c.count;
        const std::string bytes = zelk_test::write_pcd(bad);
        CPtcSelectionTables b;
        EXPECT_FALSE(b.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << c.section;
    }
    // One missing byte is enough to refuse a member.
    EXPECT_FALSE(tables.Load(reinterpret_cast<const uint8_t*>(good.data()), good.size() - 1));
    // A later member replaces each section it reads.
    PcdTables next;
    // The larger id is stored first on purpose. Finding kSel + 8 at index 1 shows that an index is
    // the position in the member, not the rank in a sorted order.
    next.sections[1].push_back({kSel + 9, 6});
    next.sections[1].push_back({kSel + 8, 7});
    const std::string bytes = zelk_test::write_pcd(next);
    EXPECT_TRUE(tables.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(tables.Count(1), 2);
    EXPECT_EQ(tables.FindSelectionIndex(1, kSel + 1), -1);
    EXPECT_EQ(tables.FindSelectionIndex(1, kSel + 8), 1);
}

namespace {

// The particle manager's own world: a stage in rain whose sky is open over [0, 10) x [0, 10), water at
// height 2 with ripples on, and a ground at height 0 of attribute column 27 everywhere near.
struct PtcStageWorldTest : ::testing::Test {
    // The global manager is put back in TearDown, so other tests never see the one made here.
    CActionManager* saved = g_pActionManager;
    CActionManager* actions = new CActionManager();
    CActionPtcMan* man = nullptr;
    CActionStage* stage = nullptr;
    std::vector<uint8_t> ground;
    uint32_t groundSet = 0;
    void SetUp() override {
        // The global has to point at the new manager before the particle manager and the stage are
        // created. The fixture never deletes those two itself but leaves them to DestroyAll.
        g_pActionManager = actions;
        man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        // Clears water state an earlier test may have left behind before the level is set.
        WaterState::Reset();
        WaterState::SetWaterLevel(2.0f);
        CRippleManager::Create();
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(
            {{-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20}}, {{0, 1, 2}, {2, 1, 3}}, {});
        for (auto& t : set.triangles) t.attribute = 27u << 8;
        // The bytes are kept in a member so that they outlive SetUp and stay valid until TearDown
        // has removed the set.
        ground = zelk_test::write_kctd(set);
        groundSet = ct::register_set(ground.data(), uint32_t(ground.size()));
        // StandAt writes into the current matrix stack, so the stacks must exist before a test
        // calls it.
        vqd::gs_create_matrix_stacks(16);
    }
    void TearDown() override {
        vqd::gs_destroy_matrix_stacks();
        ct::remove(groundSet);
        // Actions are destroyed while the global still points at their manager. Deleting the
        // manager and restoring the old pointer come after that.
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        WaterState::Reset();
    }
    // Places the caller by writing the translation of the top matrix, which is where the manager's
    // ResolveId finds its position, as it takes none as an argument. Height 0.5 lies above the
    // ground at 0 and under the water at 2.
    static void StandAt(float x, float z) {
        vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
        stack->top[12] = x;
        stack->top[13] = 0.5f;
        stack->top[14] = z;
    }
};

}  // namespace

TEST_F(PtcStageWorldTest, ResolveAsksTheStagesRangeCheckAndAddsTheWaterRipple) {
    const zelk_test::RainyStage rain(stage, 0, 0, 10, 10);
    ASSERT_TRUE(rain.loaded);
    PcdTables t;
    // Column 27 alone has an alternative, so under open sky the answer turns from 1027 to 555. The
    // third record is built without alternatives and keeps 1027 there.
    std::vector<int32_t> alt(66, -2);
    alt[27] = 555;
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel, Columns(), alt));
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel + 1, Columns(), alt));
    t.sections[0].push_back(zelk_test::pcd_attribute_record(kSel + 2, Columns()));
    const std::string pcd = zelk_test::write_pcd(t);
    man->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    struct Case {
        const char* what;
        int32_t id;
        float x, z;
        bool ripplesOn;
        int32_t want;
        float size0, size1;  // the ripple's sizes; 0: none
    };
    const Case cases[] = {
        {"open sky takes the alternative", kSel, 5, 5, true, 555, 0.3f, 0.7f},
        {"record 1 as record 0", kSel + 1, 5, 5, true, 555, 0.3f, 0.7f},
        {"under no open sky the primary", kSel, 15, 5, true, 1027, 0.3f, 0.7f},
        {"records past 1 make the larger ripple", kSel + 2, 5, 5, true, 1027, 0.8f, 1.0f},
        {"a stage without ripples", kSel, 5, 5, false, 555, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Ripples of the case before would spoil the count, so every case starts with none.
        CRippleManager::ClearRipples();
        // Only the water bit is switched; the other stage flags keep their values for the next
        // lookups.
        stage->stageStateFlags = c.ripplesOn ? stage->stageStateFlags | CActionStage::kWaterOn
                                             : stage->stageStateFlags & ~CActionStage::kWaterOn;
        StandAt(c.x, c.z);
        EXPECT_EQ(man->ResolveId(c.id, nullptr, true), c.want) << c.what;
        if (c.size0 == 0.0f) {
            EXPECT_EQ(CRippleManager::RippleCount(), 0u) << c.what;
            // Without a ripple there is no record to look at.
            continue;
        }
        ASSERT_EQ(CRippleManager::RippleCount(), 1u) << c.what;
        const RippleRecord* r = CRippleManager::FirstRipple();
        EXPECT_FLOAT_EQ(r->position[0], c.x) << c.what;
        EXPECT_FLOAT_EQ(r->position[1], 1.5f) << c.what;  // half a unit under the water
        EXPECT_FLOAT_EQ(r->position[2], c.z) << c.what;
        EXPECT_FLOAT_EQ(r->radius, c.size0) << c.what;
        EXPECT_FLOAT_EQ(r->strength, c.size1) << c.what;
        EXPECT_EQ(r->oneShot, 0) << c.what;
    }
    // A spawn plays the body the stage's answer picks.
    zelk_test::add_ptc_bodies(*man, {555, 1027});
    // Bodies for both possible answers are available, so a wrong pick would spawn 1027 and be
    // caught by the id check instead of failing to spawn.
    StandAt(5, 5);
    CPtcInstance* p = man->Spawn(kSel, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetBodyCount(), 1);
    EXPECT_EQ(p->GetBody(0)->id, 555);
}
