/*
 * Drives cue sheets through the slot pool: a load takes or shares a slot, steps carry its read
 * forward until the sheet is ready, and a release frees the slot or, for a slot reserved for a
 * group, keeps the data cached. The fixture writes the sheet files and installs the table that
 * maps ids to file names, which in turn decide the group. The tests then follow the slot state,
 * the reference count and the active and free lists through sharing, eviction, deferral, failed
 * reads, bulk release and cancelled reads. Loads and steps come in a fixed order, since a sheet
 * becomes ready only as the slots are stepped.
 */
#include "src/snd_sys_port/sheet_slots.h"

#include <gtest/gtest.h>

#include <thread>

#include "src/snd_sys_port/cuesheet_file.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using snd_sys_port::cuesheet_port;
using zelk_test::numbered_cues;

constexpr uint32_t kOther = 500;       // group OTHER
constexpr uint32_t kStageA = 600;      // group STAGE
constexpr uint32_t kStageB = 601;
constexpr uint32_t kStageMissing = 602;  // group STAGE, no file
constexpr uint32_t kMissing = 700;     // in the table, no file
constexpr uint32_t kBig = 800;         // 300 cues
// Loads at once even while deferred loading is on.
constexpr uint32_t kNeverDeferred = 2;

class SheetSlotsTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("other_a", numbered_cues(4));
        WriteSheet("stage_a", numbered_cues(3));
        WriteSheet("stage_b", numbered_cues(5));
        WriteSheet("big", numbered_cues(300));
        WriteSheet("two", numbered_cues(1));
        // The table lists two names, stage_missing and missing, for which no file was written.
        // Their loads are accepted, but the read cannot succeed.
        InstallTable({{kNeverDeferred, "two"},
                      {kOther, "other_a"},
                      {kStageA, "stage_a"},
                      {kStageB, "stage_b"},
                      {kStageMissing, "stage_missing"},
                      {kMissing, "missing"},
                      {kBig, "big"}});
    }
    // The low byte of a handle is the slot index, and bits 16 to 23 hold the group. The mask has
    // to come off before the index is used.
    static cuesheet_port* SlotOf(uint32_t handle) { return snd_sys_port::GetSlot(static_cast<int32_t>(handle & 0xFF)); }
    static int32_t CountInState(int32_t state) {
        int32_t n = 0;
        // The comparison binds tighter than +=, so a match adds 1 and a mismatch adds 0.
        for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) n += snd_sys_port::GetSlot(i)->m_state == state;
        return n;
    }
};

TEST_F(SheetSlotsTest, LoadingTwiceSharesOneSlot) {
    uint32_t first = 0, second = 0;
    ASSERT_EQ(snd_cue::LoadSheet(kOther, &first, 0, 0), 1);
    ASSERT_EQ(snd_cue::LoadSheet(kOther, &second, 0, 0), 1);
    EXPECT_EQ(first, second);
    cuesheet_port* slot = SlotOf(first);
    EXPECT_EQ(slot->m_refCount, 2);
    EXPECT_EQ(slot->m_group, snd_cue::kSheetGroupOther);
    EXPECT_EQ(first >> 16 & 0xFF, uint32_t(snd_cue::kSheetGroupOther));
    ASSERT_TRUE(StepUntilReady(kOther));
    EXPECT_EQ(slot->m_cueCount, 4u);
    // Takes the count from 2 to 1. The slot has to stay valid, as the other load still relies on
    // it.
    snd_cue::ReleaseSheet(kOther, 0, 0);
    EXPECT_EQ(slot->m_state, snd_sys_port::kSlotValid);
    EXPECT_EQ(snd_cue::IsSheetReady(kOther), 1);
    snd_cue::ReleaseSheet(kOther, 0, 0);
    // The last reference of an OTHER sheet returns its slot to the free list.
    EXPECT_FALSE(slot->m_active);
    EXPECT_EQ(slot->m_state, snd_sys_port::kSlotInval);
    EXPECT_EQ(slot->m_data, nullptr);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kOther), 0);
}

TEST_F(SheetSlotsTest, GroupSheetStaysCachedAndComesBackWithoutARead) {
    // The slot is reserved for the group before the load. This is what makes the release below
    // leave the sheet cached, where the OTHER sheet of the previous test lost its slot.
    cuesheet_port* group = snd_cue::ReserveSheetSlot(snd_cue::GetSheetGroup(kStageA), 5, 0);
    ASSERT_NE(group, nullptr);
    uint32_t handle = 0;
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, &handle, 0, 0), 1);
    EXPECT_EQ(SlotOf(handle), group);
    ASSERT_TRUE(StepUntilReady(kStageA));
    snd_cue::ReleaseSheet(kStageA, 0, 0);
    EXPECT_EQ(group->m_state, snd_sys_port::kSlotCache);
    EXPECT_EQ(snd_cue::IsSheetReady(kStageA), 0);
    uint32_t again = 0;
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, &again, 0, 0), 1);
    // No step runs between the load and this check, so the valid state can come only from the data
    // kept in the slot.
    EXPECT_EQ(group->m_state, snd_sys_port::kSlotValid);  // at once, no read
    EXPECT_EQ(again, handle);
    EXPECT_EQ(group->m_refCount, 1);
}

TEST_F(SheetSlotsTest, EvictedGroupSlotNeverStaysUnloading) {
    constexpr uint32_t kBlock = 64 * 1024;
    cuesheet_port* group = snd_cue::ReserveSheetSlot(snd_cue::GetSheetGroup(kStageA), 5, kBlock);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, nullptr, 0, 0), 1);
    ASSERT_TRUE(StepUntilReady(kStageA));
    // The sheet fits into the 64 KB block reserved with the slot, so the slot did not need a block
    // of its own.
    EXPECT_EQ(group->m_flags & snd_sys_port::kSlotOwnBlock, 0u);
    snd_cue::ReleaseSheet(kStageA, 0, 0);
    ASSERT_EQ(group->m_state, snd_sys_port::kSlotCache);

    // Stage B belongs to the same group, whose one reserved slot holds the cached stage A. The
    // load therefore has to push A out, and a single step must be enough to leave no slot in the
    // unloading state.
    ASSERT_EQ(snd_cue::LoadSheet(kStageB, nullptr, 0, 0), 1);
    Step();
    EXPECT_EQ(CountInState(snd_sys_port::kSlotUnld), 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kStageA), 0);
    ASSERT_TRUE(StepUntilReady(kStageB));
    EXPECT_EQ(snd_cue::FindValidSlot(kStageB)->m_cueCount, 5u);
    // The preallocated block keeps the capacity it was reserved with.
    EXPECT_EQ(group->m_blockCapacity, kBlock);
    EXPECT_EQ(CountInState(snd_sys_port::kSlotUnld), 0);
}

TEST_F(SheetSlotsTest, DeferredLoadsQueueAndReplay) {
    snd_cue::SetDeferredLoading(1);
    // Repeated loads of one id share a single queue entry and raise its count, so three calls give
    // one entry with count 3 and no slot yet.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(snd_cue::LoadSheet(kOther, nullptr, 0, 0), 1);
    ASSERT_EQ(snd_cue::GetDeferredCount(), 1);
    EXPECT_EQ(snd_cue::GetDeferredEntries()[0].count, 3u);
    EXPECT_EQ(snd_cue::IsSheetQueued(kOther), 1);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kOther), 0);
    uint32_t handle = 0;
    EXPECT_EQ(snd_cue::LoadSheet(kNeverDeferred, &handle, 0, 0), 1);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kNeverDeferred), 1);
    // A release while the load is still queued lowers the entry's count from 3 to 2. The replay
    // then has to produce two references, not three.
    snd_cue::ReleaseSheet(kOther, 0, 0);
    EXPECT_EQ(snd_cue::GetDeferredEntries()[0].count, 2u);
    snd_cue::SetDeferredLoading(1);  // no change while on
    EXPECT_EQ(snd_cue::IsDeferredLoading(), 1);
    // Switching deferral off empties the queue into the slots: one slot for the sheet, carrying
    // the entry's count as its reference count.
    snd_cue::SetDeferredLoading(0);
    EXPECT_EQ(snd_cue::GetDeferredCount(), 0);
    cuesheet_port* slot = nullptr;
    // The replayed slot is still waiting for its read, so the test looks for it by sheet id in the
    // active list instead of asking for a valid slot.
    for (cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
        if (s->m_sheetId == kOther) slot = s;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_refCount, 2);
    EXPECT_EQ(slot->m_state, snd_sys_port::kSlotReq);
}

TEST_F(SheetSlotsTest, AFullDeferredQueueRefusesInsteadOfOverrunning) {
    std::vector<zelk_test::SoundDefSheet> many;
    // The ids must differ, because equal ids would share one entry and never fill the queue. One
    // sheet more than the capacity is listed, so the last load is refused for lack of room and not
    // as an unknown id.
    for (uint32_t id = 1000; id < 1000 + snd_cue::kDeferredQueueCapacity + 1; ++id) many.push_back({id, "x"});
    InstallTable(many);
    snd_cue::SetDeferredLoading(1);
    for (int32_t i = 0; i < snd_cue::kDeferredQueueCapacity; ++i) EXPECT_EQ(snd_cue::LoadSheet(1000 + i, nullptr, 0, 0), 1);
    EXPECT_EQ(snd_cue::LoadSheet(1000 + snd_cue::kDeferredQueueCapacity, nullptr, 0, 0), 0);
    EXPECT_EQ(snd_cue::GetDeferredCount(), snd_cue::kDeferredQueueCapacity);
    // No file named x was written, so the entries are dropped here instead of being replayed.
    snd_cue::ResetDeferredQueue();
}

TEST_F(SheetSlotsTest, KeepsEveryCueOfALargeSheet) {
    ASSERT_EQ(snd_cue::LoadSheet(kBig, nullptr, 0, 0), 1);
    ASSERT_TRUE(StepUntilReady(kBig));
    // 300 cues do not fit an 8-bit count or index: 299 would wrap to 43. Cue numbers start at 0,
    // so 299 is the last one found and 300 is not.
    EXPECT_EQ(snd_cue::FindValidSlot(kBig)->m_cueCount, 300u);
    uint32_t index = 0;
    ASSERT_EQ(snd_cue::FindCueIndex(kBig << 16 | 299, &index), 1);
    EXPECT_EQ(index, 299u);
    EXPECT_EQ(snd_cue::FindCueIndex(kBig << 16 | 300, &index), 0);
}

TEST_F(SheetSlotsTest, UnreadableSheetWaitsUntilReleased) {
    ASSERT_EQ(snd_cue::LoadSheet(kMissing, nullptr, 0, 0), 1);
    // Several frames pass so that the read has been tried. The failed sheet keeps its slot,
    // because the caller still holds a reference to it.
    Frames(5);
    EXPECT_EQ(snd_cue::IsSheetReady(kMissing), 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kMissing), 1);
    snd_cue::ReleaseSheet(kMissing, 0, 0);
    Step();
    EXPECT_EQ(snd_cue::IsSheetInSlots(kMissing), 0);
    EXPECT_EQ(CountInState(snd_sys_port::kSlotUnld), 0);
    // Ids the table does not hold are refused and count as ready.
    EXPECT_EQ(snd_cue::LoadSheet(12345, nullptr, 0, 0), 0);
    EXPECT_EQ(snd_cue::IsSheetReady(12345), 1);
    EXPECT_EQ(snd_cue::IsSheetReady(0), 1);
    EXPECT_EQ(snd_cue::IsSheetReady(0xFFFFFFFFu), 1);
}

// A group's reserved slot whose sheet could not be read goes back to free once released, so the group can
// load its next sheet; it is never left unloading.
TEST_F(SheetSlotsTest, AGroupSlotWithAnUnreadableSheetIsFreeAgainOnceReleased) {
    ASSERT_EQ(snd_cue::GetSheetGroup(kStageMissing), snd_cue::GetSheetGroup(kStageA));
    // Just one slot is reserved, so the later load of stage A depends on this slot being usable
    // again.
    cuesheet_port* group = snd_cue::ReserveSheetSlot(snd_cue::GetSheetGroup(kStageA), 1, 64 * 1024);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(snd_cue::LoadSheet(kStageMissing, nullptr, 0, 0), 1);
    Frames(5);
    EXPECT_EQ(snd_cue::IsSheetReady(kStageMissing), 0);
    snd_cue::ReleaseSheet(kStageMissing, 0, 0);
    Step();
    EXPECT_EQ(group->m_state, snd_sys_port::kSlotInval);
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, nullptr, 0, 0), 1);
    EXPECT_TRUE(StepUntilReady(kStageA));
}

TEST_F(SheetSlotsTest, BulkReleaseWaitsForARunningRead) {
    cuesheet_port* group = snd_cue::ReserveSheetSlot(snd_cue::GetSheetGroup(kStageA), 5, 64 * 1024);
    ASSERT_NE(group, nullptr);
    // Makes the next read stop inside the file access until release() is called, which gives the
    // test a read that is certain to be still running.
    access_->hold_next();
    files_->m_loadingMode = 0;  // one frame starts the read and leaves it running
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, nullptr, 0, 0), 1);
    ASSERT_EQ(group->m_state, snd_sys_port::kSlotRead);
    // The read starts on another thread, so the test keeps updating the files until that thread
    // has reached the hold.
    ASSERT_TRUE(zelk_test::eventually([this] {
        files_->Update();
        return access_->is_held();
    }));
    // The read into the slot's block is still to come when the slots are unreserved; the block may go
    // only once the read has ended.
    std::thread letGo([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        access_->release();
    });
    snd_cue::UnreserveAllSlots();
    // A std::thread that is still joinable when destroyed ends the program. No ASSERT stands
    // between its start and this join, so no early return can skip it.
    letGo.join();
    EXPECT_FALSE(group->m_active);
    EXPECT_EQ(group->m_state, snd_sys_port::kSlotInval);
    EXPECT_EQ(group->m_data, nullptr);
    EXPECT_EQ(group->m_file->GetState(), kCueSheetFileIdle);
    EXPECT_EQ(snd_sys_port::ActiveSlots().count, 0);
}

TEST_F(SheetSlotsTest, SuspendingReleasesWaitingSlotsAndStopsSteps) {
    ASSERT_EQ(snd_cue::LoadSheet(kOther, nullptr, 1, 0), 1);  // deferred read: REQ
    ASSERT_EQ(snd_cue::LoadSheet(kStageA, nullptr, 0, 0), 1);
    // The slot still waiting to read is released at once. The stage sheet's slot is not stepped
    // afterwards, so three more frames do not make it ready.
    snd_cue::SuspendSheetLoading();
    EXPECT_EQ(snd_cue::IsSheetInSlots(kOther), 0);
    Frames(3);
    EXPECT_EQ(snd_cue::IsSheetReady(kStageA), 0);  // no slot steps any more
}

TEST_F(SheetSlotsTest, BulkReleasesByKindAndGroup) {
    const int32_t stage = snd_cue::GetSheetGroup(kStageA);
    // The second argument is the kind a slot is reserved under. Kinds 5 and 6 in the same group
    // show that the bulk calls select by kind and not by group.
    cuesheet_port* kept = snd_cue::ReserveSheetSlot(stage, 5, 0);
    cuesheet_port* other = snd_cue::ReserveSheetSlot(stage, 6, 0);
    ASSERT_EQ(snd_cue::LoadSheet(kOther, nullptr, 0, 0), 1);
    snd_cue::UnreserveSlotsOfKind(6);
    EXPECT_FALSE(other->m_active);
    EXPECT_TRUE(kept->m_active);
    snd_cue::UnloadSheetsOfKind(snd_sys_port::kSlotKindLoad);  // the OTHER slot goes back to the free list
    EXPECT_EQ(snd_cue::IsSheetInSlots(kOther), 0);
    snd_cue::UnreserveSlotsExceptKind(5);
    EXPECT_TRUE(kept->m_active);
    snd_cue::UnreserveAllSlots();
    EXPECT_EQ(snd_sys_port::ActiveSlots().count, 0);
    EXPECT_EQ(snd_sys_port::FreeSlots().count, snd_sys_port::kSheetSlotCount);
}

}  // namespace

namespace {

// Loads and drops sheets while their reads are in flight on the file threads, over and over: every read
// is cancelled or finished before its block goes, and every slot comes back.
TEST_F(SheetSlotsTest, ReadsCancelledInFlightLeaveNothingBehind) {
    std::vector<zelk_test::SoundDefSheet> sheets;
    for (uint32_t i = 0; i < 8; ++i) {
        const std::string name = "churn" + std::to_string(i);
        WriteSheet(name, numbered_cues(50 + i));
        sheets.push_back({900 + i, name});
    }
    InstallTable(sheets);
    for (int round = 0; round < 200; ++round) {
        for (uint32_t i = 0; i < 8; ++i) snd_cue::LoadSheet(900 + i, nullptr, round % 2, 0);
        for (int step = 0; step < round % 4; ++step) Step();
        for (uint32_t i = 0; i < 8; ++i) snd_cue::ReleaseSheet(900 + i, 0, (round + i) % 3 == 0 ? 1 : 0);
    }
    // One more step lets slots released in the last round finish before the lists are counted.
    Step();
    EXPECT_EQ(snd_sys_port::ActiveSlots().count, 0);
    EXPECT_EQ(snd_sys_port::FreeSlots().count, snd_sys_port::kSheetSlotCount);
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) {
        const cuesheet_port* s = snd_sys_port::GetSlot(i);
        EXPECT_EQ(s->m_state, snd_sys_port::kSlotInval) << i;
        EXPECT_EQ(s->m_data, nullptr) << i;
        EXPECT_EQ(s->m_file->GetState(), kCueSheetFileIdle) << i;
    }
}

}  // namespace
