// Looping effects placed by the stage data: converted once, played under the data's owner group (hidden until
// shown), with a random start phase; bad counts play nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_base.h"
#include "src/ptc/ptc_manager.h"
#include "src/ptc/ptc_placed_set.h"
#include "src/wanderer/random15.h"
#include "tests/support/pib_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/placed_set_writer.h"

using zelk_test::PlacedSet;
using zelk_test::PlacedSetEntry;

namespace {

// Builds stage data in memory, hands it to a real effect manager and checks the live instances
// that result. The address of the data buffer is the owner key, so a buffer must stay alive until
// its owner is released or all effects are killed. Preparing a set rewrites its bytes in place,
// and playing then takes each entry's body by id, so tests that expect an effect add its body
// first. Start phases come from the global random state, which tests seed where the phase matters.
struct PlacedSetTest : ::testing::Test {
    CActionPtcMan* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    ~PlacedSetTest() override { delete man; }

    // Builds a body with one emitter and registers it under the id. The assertion inside only
    // leaves this helper, so a test goes on after a failed registration and fails again at its own
    // lookups.
    void AddBody(int32_t id, int32_t endTime, bool loops) {
        zelk_test::PibBody body;
        body.id = id;
        body.endTime = endTime;
        zelk_test::PibEmitter e;
        // The looping bit sits six bits up in the emitter's packed flag word, hence the shift.
        if (loops) e.flagWord |= kPtcEmitLooping << 6;
        body.emitters.push_back(e);
        const std::string bytes = zelk_test::write_pib(body);
        man->AddSource(bytes.data(), uint32_t(bytes.size()), 4);
        ASSERT_NE(man->FindBody(id), nullptr);
    }
    static PlacedSetEntry Entry(uint32_t id, float pause, float x) {
        PlacedSetEntry e;
        e.effectId = id;
        e.repeatPause = pause;
        e.matrix[12] = x;
        return e;
    }
};

TEST_F(PlacedSetTest, RecordsReadTheSameInBothByteOrdersAndConvertOnce) {
    for (bool big : {true, false}) {
        PlacedSet set;
        set.bigEndian = big;
        set.flags = 0x6;
        set.entries = {Entry(11, 1.5f, 2.0f), Entry(12, 0.0f, -4.0f)};
        std::vector<uint8_t> data = zelk_test::write_placed_set(set);
        // The second pass gets bytes that are already native. Swapping them again would turn the
        // count and the floats back into nonsense, so the values must hold on both passes.
        for (int pass = 0; pass < 2; ++pass) {
            uint32_t count = 0, flags = 0;
            ASSERT_TRUE(PtcPreparePlacedSet(data.data(), data.size(), &count, &flags)) << big;
            // Byte 5 is the byte-order mark. It reads 0 after preparation, which is how the next
            // pass knows to leave the words alone.
            EXPECT_EQ(data[5], 0) << big;
            EXPECT_EQ(count, 2u);
            EXPECT_EQ(flags, 0x6u);
            const PtcPlacedRecord r1 = PtcPlacedSetRecord(data.data(), 1);
            EXPECT_EQ(r1.effectId, 12u) << big << pass;
            EXPECT_EQ(r1.matrix[12], -4.0f);
            EXPECT_EQ(r1.matrix[15], 1.0f);
            EXPECT_EQ(PtcPlacedSetRecord(data.data(), 0).repeatPause, 1.5f);
        }
    }
}

TEST_F(PlacedSetTest, CountsBeyondTheDataAndShortHeadsAreRefused) {
    struct Case {
        int64_t count;
        size_t cut;  // bytes dropped from the end
    };
    // A record takes 96 bytes. Three records exceed the two present, and both huge counts times 96
    // come to -96 in signed 32 bits, which a narrow size check would let through. The fourth case
    // lacks the last record's final byte. The fifth has a count of 0, which fits any data, so only
    // the check of the head can refuse it.
    for (const Case c : {Case{3, 0}, Case{0x7FFFFFFF, 0}, Case{0xFFFFFFFF, 0}, Case{2, 1}, Case{0, 2 * 96 + 1}}) {
        PlacedSet set;
        set.entries = {Entry(11, 0, 0), Entry(11, 0, 0)};
        set.countOverride = c.count;
        std::vector<uint8_t> data = zelk_test::write_placed_set(set);
        data.resize(data.size() - c.cut);
        const std::vector<uint8_t> before = data;
        EXPECT_FALSE(man->PlayPlacedSet(data.data(), data.size())) << c.count << " " << c.cut;
        // A refused set keeps its bytes unchanged, with no half-converted records left behind.
        EXPECT_EQ(data, before);
        EXPECT_EQ(man->LiveCount(), 0u);
    }
    EXPECT_FALSE(man->PlayPlacedSet(nullptr, 0));
}

TEST_F(PlacedSetTest, PlaysUnderTheOwnerGroupHiddenWithRepeatOnlyForNonLoopingBodies) {
    AddBody(11, 600, false);
    AddBody(12, 900, true);
    PlacedSet set;
    // An entry without a loaded body does not fail the set: the call still returns true and the
    // other two entries play.
    set.entries = {Entry(11, 2.0f, 5.0f), Entry(12, 2.0f, 6.0f), Entry(99, 1.0f, 0.0f)};  // 99: no body
    std::vector<uint8_t> data = zelk_test::write_placed_set(set);
    g_Random15State = 1234;
    ASSERT_TRUE(man->PlayPlacedSet(data.data(), data.size()));
    CPtcInstance* once = man->FindInstanceById(11, 0);
    CPtcInstance* looping = man->FindInstanceById(12, 0);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looping, nullptr);
    // The first owner registered gets group 1, and both effects carry that number.
    EXPECT_EQ(man->FindOwner(data.data()), 1);
    for (CPtcInstance* p : {once, looping}) {
        EXPECT_EQ(p->m_group, 1);
        EXPECT_NE(p->m_insFlags & kPtcInsPlaying, 0u);
        EXPECT_FALSE(man->IsGroupShown(p));
    }
    EXPECT_EQ(once->m_matrix[12], 5.0f);
    EXPECT_NE(once->m_insFlags & kPtcInsRepeat, 0u);
    // The pause is scaled by 3000 clock units, so 2.0 gives 6000.
    EXPECT_EQ(once->m_extraEndTime, 6000);
    // The looping body was given the same pause of 2.0, but it never ends by itself, so the pause
    // is dropped.
    EXPECT_EQ(looping->m_insFlags & kPtcInsRepeat, 0u);
    EXPECT_EQ(looping->m_extraEndTime, 0);
    // The start phase: a random share of the longest end time plus the extra end time, in every body clock.
    EXPECT_GE(once->GetRawTime(0), 0);
    EXPECT_LE(once->GetRawTime(0), 600 + 6000);
    EXPECT_GE(looping->GetRawTime(0), 0);
    EXPECT_LE(looping->GetRawTime(0), 900);
    EXPECT_EQ(once->GetLocalTime(0), once->GetRawTime(0) - once->GetStartDelay(0));
    // The previous time is set along with the current one, so the jump to the start phase does not
    // count as elapsed time.
    EXPECT_EQ(once->GetPreviousLocalTime(0), once->GetLocalTime(0));

    // Passing 1 here makes the group shown, as the next check expects.
    man->SetOwnerHidden(1, data.data());
    EXPECT_TRUE(man->IsGroupShown(once));
    man->ReleaseOwner(data.data());
    EXPECT_EQ(man->CountInstancesById(11) + man->CountInstancesById(12), 0);
}

TEST_F(PlacedSetTest, OnlyAPositivePauseRepeatsABodyThatEnds) {
    AddBody(11, 600, false);
    struct Case {
        float pause;
        bool repeats;
    };
    for (const Case& c : {Case{0.0f, false}, Case{-1.0f, false}, Case{0.5f, true}}) {
        PlacedSet set;
        set.entries = {Entry(11, c.pause, 0.0f)};
        std::vector<uint8_t> data = zelk_test::write_placed_set(set);
        ASSERT_TRUE(man->PlayPlacedSet(data.data(), data.size()));
        CPtcInstance* p = man->FindInstanceById(11, 0);
        ASSERT_NE(p, nullptr) << c.pause;
        EXPECT_EQ((p->m_insFlags & kPtcInsRepeat) != 0, c.repeats) << c.pause;
        EXPECT_EQ(p->m_extraEndTime, c.repeats ? int32_t(3000.0f * c.pause) : 0) << c.pause;
        // Releasing before the buffer goes out of scope matters: the next buffer may get the same
        // address, and the lookup by id must find only the new effect.
        man->ReleaseOwner(data.data());
        ASSERT_EQ(man->CountInstancesById(11), 0);
    }
}

TEST_F(PlacedSetTest, StartPhaseFollowsTheSharedGenerator) {
    AddBody(11, 600, false);
    PlacedSet set;
    set.entries = {Entry(11, 2.0f, 0.0f)};
    std::vector<int32_t> raws;
    // Seed 1 comes twice to show that the phase repeats, and 20000 shows that it depends on the
    // seed.
    for (uint32_t seed : {1u, 1u, 20000u}) {
        std::vector<uint8_t> data = zelk_test::write_placed_set(set);
        g_Random15State = seed;
        ASSERT_TRUE(man->PlayPlacedSet(data.data(), data.size()));
        raws.push_back(zelk_test::last_live_ptc(*man)->GetRawTime(0));
        man->KillAll();
    }
    EXPECT_EQ(raws[0], raws[1]);
    EXPECT_NE(raws[0], raws[2]);
}

TEST_F(PlacedSetTest, APauseTooLongForTheClockIsHeldAtItsLongest) {
    AddBody(11, 600, false);
    PlacedSet set;
    set.entries = {Entry(11, 1.0e12f, 0.0f)};
    std::vector<uint8_t> data = zelk_test::write_placed_set(set);
    g_Random15State = 20000;
    ASSERT_TRUE(man->PlayPlacedSet(data.data(), data.size()));
    CPtcInstance* p = zelk_test::last_live_ptc(*man);
    // 1.0e12 times 3000 is far past 32 bits. The limit is 2^31 - 128, the largest float below
    // 2^31, so converting it to an integer cannot overflow.
    EXPECT_EQ(p->m_extraEndTime, 2147483520);
    // Adding the body's 600 to that limit gives 2147484120, more than a signed 32-bit value holds.
    // The phase must still not come out negative.
    EXPECT_GE(p->GetRawTime(0), 0);
}

TEST_F(PlacedSetTest, PlayNothingFlagRegistersNoOwner) {
    AddBody(11, 600, false);
    PlacedSet set;
    set.flags = kPtcPlacedSetPlaysNothing;
    set.entries = {Entry(11, 0, 0)};
    std::vector<uint8_t> data = zelk_test::write_placed_set(set);
    // Playing nothing on request counts as success, unlike a refused set. The body is loaded, so
    // only the flag keeps the effect away.
    EXPECT_TRUE(man->PlayPlacedSet(data.data(), data.size()));
    EXPECT_EQ(man->LiveCount(), 0u);
    EXPECT_EQ(man->FindOwner(data.data()), 255);
}

TEST_F(PlacedSetTest, SeventeenthOwnerGets255AndAfterKillAllTheNextSetIsGroupOneAgain) {
    AddBody(11, 600, false);
    PlacedSet set;
    set.entries = {Entry(11, 0, 0)};
    // The copies have equal contents but separate buffers, which makes them seventeen different
    // owners.
    std::vector<std::vector<uint8_t>> sets(17, zelk_test::write_placed_set(set));
    for (auto& d : sets) ASSERT_TRUE(man->PlayPlacedSet(d.data(), d.size()));
    CPtcInstance* last = zelk_test::last_live_ptc(*man);
    // Sixteen owners fill the table. The next one still plays, but as group 255, which has no
    // owner to hide it and is shown at once.
    EXPECT_EQ(last->m_group, 255);
    EXPECT_TRUE(man->IsGroupShown(last));
    man->KillUngrouped();
    EXPECT_EQ(man->LiveCount(), 16u);
    man->KillAll();
    // The earlier buffers are still alive, so this one has a new address. Getting group 1 proves
    // that killing everything also emptied the owner table.
    std::vector<uint8_t> fresh = zelk_test::write_placed_set(set);
    ASSERT_TRUE(man->PlayPlacedSet(fresh.data(), fresh.size()));
    EXPECT_EQ(zelk_test::last_live_ptc(*man)->m_group, 1);
}

}  // namespace
