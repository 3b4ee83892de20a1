/*
 * Checks how recorded throws are read, named, grouped and paired, first from bytes in memory, then
 * from files on disk, and last on the game heap. A capture holds one ball section and one pin
 * section plus the masks of pins standing before and after the throw. An archive collects fifteen
 * captures, and its manager indexes them by the number of pins standing at the start.
 * ChooseThrowPair then draws a first ball from that index and a second ball whose starting pins
 * are exactly those left over. On disk the load is only requested at first, so Pump has to run
 * before the results are read.
 */
#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_lane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/mission/mt_random.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/bowling_capture_writer.h"
#include "tests/support/par_writer.h"

namespace {

using mng_bowling::CCaptureThrowActionArchive;
using mng_bowling::CCaptureThrowActionFileManager;
using mng_bowling::CCaptureThrowData;
using zelk_test::CaptureDesc;
using zelk_test::simple_bowling_capture;
using zelk_test::write_bowling_capture;

// Passes the exact byte count, since the capture data is binary and may contain zero bytes.
// Returns false when the capture is refused.
bool Read(const std::string& bytes, CCaptureThrowData* out) {
    return mng_bowling::ReadCaptureThrow(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// The path matters as much as the bytes: its stem decides whether the capture is indexed as a
// first ball, a second ball or not at all.
struct Member {
    std::string path;
    std::string bytes;
};

// A pack fed from memory: the members go to the archive's member hook in order.
std::unique_ptr<CCaptureThrowActionFileManager> PackOf(const std::vector<Member>& members) {
    // The members go in before Adopt, so the manager receives a pack that is already filled. The
    // raw pointer is handed over there and is not deleted here.
    auto files = std::make_unique<CCaptureThrowActionFileManager>();
    auto* pack = new CCaptureThrowActionArchive("data/minigame/bowling/capture_throw_action.par");
    for (const Member& m : members)
        pack->TakeMember(m.path.c_str(), reinterpret_cast<const uint8_t*>(m.bytes.data()), m.bytes.size());
    files->Adopt(pack);
    return files;
}

// Each mask has one bit per pin, set while the pin stands: 0x3FF is the full rack of ten, 0x011 is
// pins 0 and 4, and 0 means none are left.
std::string Capture(uint32_t start, uint32_t end) { return write_bowling_capture(simple_bowling_capture(start, end)); }

// Fifteen members: the given ones, then second balls from a single pin that no first ball leaves.
std::vector<Member> FillTo15(std::vector<Member> members) {
    // Numbering the padding by the current size keeps the paths distinct. The stems contain "sec",
    // so the padding is indexed as second balls, and the mask 0x200 has one pin, which puts it in
    // group 0. A list that already has fifteen members comes back unchanged.
    while (members.size() < 15)
        members.push_back({"cap/pad_sec_" + std::to_string(members.size()) + ".bin", Capture(0x200, 0)});
    return members;
}

TEST(BowlingCaptureFile, BothByteOrdersLoadTheSameThrowExceptTheUnconvertedHeaderBytes) {
    CaptureDesc d = simple_bowling_capture(0x3FF, 0x011);
    d.headBytes[0] = 'C';
    d.tailWord = 0x11223344;
    CCaptureThrowData little, big;
    ASSERT_TRUE(Read(write_bowling_capture(d), &little));
    d.bigEndian = true;
    ASSERT_TRUE(Read(write_bowling_capture(d), &big));

    EXPECT_EQ(little.StartMask(), 0x3FFu);
    EXPECT_EQ(big.EndMask(), 0x011u);
    EXPECT_EQ(big.PinStartFrame(), 100u);
    EXPECT_EQ(big.DeckFrameField(), 150u);
    // Bytes 16 to 43 have to agree once the big-endian capture has been converted. Byte 5, checked
    // below, lies ahead of that range and still has to differ.
    EXPECT_EQ(0, std::memcmp(little.header + 16, big.header + 16, 28));
    EXPECT_EQ(0, std::memcmp(little.header + 44, big.header + 44, 4));  // stored, never converted
    EXPECT_NE(little.header[5], big.header[5]);
    for (const auto* pair : {&little, &big}) ASSERT_NE(pair->ballSection, nullptr);
    ASSERT_EQ(big.ballSection->TrackCount(), 1u);
    ASSERT_EQ(big.pinSection->TrackCount(), 10u);
    EXPECT_EQ(big.ballSection->FrameCount(), 200u);
    const auto& lt = little.ballSection->tracks[0];
    const auto& bt = big.ballSection->tracks[0];
    // Asserted before the comparison below, because memcmp takes its length from one track and
    // would run past the other if that were shorter. A sample takes 64 bytes.
    ASSERT_EQ(bt.SampleCount(), lt.SampleCount());
    EXPECT_EQ(0, std::memcmp(lt.samples, bt.samples, 64 * size_t(lt.SampleCount())));
    EXPECT_EQ(bt.lastFrame, 180u);
    EXPECT_FLOAT_EQ(bt.samples[1].position[0], -16.0f);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(big.pinSection->tracks[i].Id(), i);
        EXPECT_EQ(big.pinSection->tracks[i].SampleCount(), little.pinSection->tracks[i].SampleCount());
        // The end mask 0x011 has bits 0 and 4 set, so tracks 0 and 4 belong to pins left standing
        // and end at frame 0. The other eight pins fall and their tracks end at frame 30.
        EXPECT_EQ(big.pinSection->tracks[i].lastFrame, (0x011u >> i & 1u) != 0 ? 0u : 30u);
    }
}

// Every damaged capture is refused whole, without reading outside its bytes.
TEST(BowlingCaptureFile, DamagedCapturesAreRefused) {
    // Each damage function edits a good capture in place, using the layout recorded by the writer
    // to find the word it changes. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Case {
        const char* what;
        void (*damage)(std::string& bytes, const zelk_test::CaptureLayout& l);
    };
    // Several values are chosen to defeat careless arithmetic. A sample count of 0x04000001 times
    // 64 bytes is 0x100000040, which cut to 32 bits is 64, the size of a single sample. An offset
    // of 0xFFFFFFF8 wraps to 0 as soon as 8 is added. The counts and ids sit just outside the ten
    // pins: eleven tracks, and id 10 where 9 is the last.
    const Case cases[] = {
        {"shorter than its header", [](std::string& b, const zelk_test::CaptureLayout&) { b.resize(47); }},
        {"ball section past the end",
         [](std::string& b, const zelk_test::CaptureLayout&) { zelk_test::capture_set_word(b, 36, uint32_t(b.size()) - 8, false); }},
        {"pin section offset wraps",
         [](std::string& b, const zelk_test::CaptureLayout&) { zelk_test::capture_set_word(b, 40, 0xFFFFFFF8u, false); }},
        {"ball section without a track",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.ballSection + 4, 0, false); }},
        {"ball track count far beyond the data",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.ballSection + 4, 0x7FFFFFFFu, false); }},
        {"eleven pin tracks",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.pinSection + 4, 11, false); }},
        {"pin track offset past the end",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.pinSection + 20, 0x7FFFFFF0u, false); }},
        {"pin id 10",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.pinTracks[1] + 4, 10, false); }},
        {"track with no sample",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.pinTracks[0], 0, false); }},
        {"sample count overflowing 32 bits when multiplied",
         [](std::string& b, const zelk_test::CaptureLayout& l) { zelk_test::capture_set_word(b, l.ballSection + 16, 0x04000001u, false); }},
        {"truncated last sample", [](std::string& b, const zelk_test::CaptureLayout&) { b.resize(b.size() - 1); }},
    };
    for (const Case& c : cases) {
        zelk_test::CaptureLayout layout;
        std::string bytes = write_bowling_capture(simple_bowling_capture(0x3FF, 0x0F0), &layout);
        c.damage(bytes, layout);
        // A shortened string can keep its old bytes in spare capacity, where reading too far would
        // go unnoticed. The copy is allocated from the shortened range, so such a read leaves the
        // vector's elements.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());  // nothing beyond the bytes to read
        CCaptureThrowData capture;
        EXPECT_FALSE(mng_bowling::ReadCaptureThrow(exact.data(), exact.size(), &capture)) << c.what;
        EXPECT_EQ(capture.valid, 0) << c.what;
        // This holds for damage in the pin section too: a ball section that is sound by itself
        // must not remain in a refused capture.
        EXPECT_EQ(capture.ballSection, nullptr) << c.what;
    }
}

TEST(BowlingCaptureFile, NamesComeFromTheFileStemAndGiveTheKind) {
    struct Case {
        const char* path;
        const char* name;
        int32_t kind;
    };
    // The stem starts after the last slash, backslash or colon and ends at the first dot, so
    // "x:second_02.cap.bin" gives "second_02". The kind is then looked up in the stem alone.
    const Case cases[] = {
        {"data/capture_throw_action/throw_fst_01.bin", "throw_fst_01", mng_bowling::kCaptureFirstBall},
        {"a/b\\fst_sec.bin", "fst_sec", mng_bowling::kCaptureFirstBall},  // "fst" is tested first
        {"x:second_02.cap.bin", "second_02", mng_bowling::kCaptureSecondBall},
        {"second/throw_03.bin", "throw_03", mng_bowling::kCaptureNeither},  // the directory does not count
    };
    for (const Case& c : cases) {
        CCaptureThrowData capture;
        mng_bowling::NameCaptureThrow(&capture, c.path);
        EXPECT_STREQ(capture.name, c.name) << c.path;
        EXPECT_EQ(capture.kind, c.kind) << c.path;
    }
}

TEST(BowlingCaptureFile, PackIsReadyOnlyWithFifteenCapturesAndKeepsToItsArray) {
    std::vector<Member> members;
    for (int i = 0; i < 14; ++i) members.push_back({"p/t_fst_" + std::to_string(i) + ".bin", Capture(0x3FF, 0)});
    auto files = PackOf(members);
    EXPECT_FALSE(files->IsReady());
    EXPECT_TRUE(files->HasLoadEnded());
    {
        // The scene does not wait for a short pack, and the pack is reported once however often it asks.
        vqd::debug_set_enabled(1);
        // Debug output is switched on first, otherwise there would be nothing to count or capture.
        // The counter shows that two calls write one text, and the captured text shows what it
        // says.
        testing::internal::CaptureStderr();
        const uint64_t before = vqd::debug_texts_written();
        EXPECT_TRUE(files->AllowsScene());
        EXPECT_TRUE(files->AllowsScene());
        const uint64_t reported = vqd::debug_texts_written() - before;
        const std::string text = testing::internal::GetCapturedStderr();
        vqd::debug_set_enabled(0);
        EXPECT_EQ(reported, 1u);
        EXPECT_NE(text.find("14 of 15"), std::string::npos) << text;
        EXPECT_FALSE(files->IsReady()) << "no neighbour lane starts on a short pack";
    }

    // Adds three copies to the fourteen members, so the first completes the pack and the last two
    // find it full. All fifteen kept are full-rack first balls, which is why group 9 holds 15.
    members.resize(17, {"p/extra_fst.bin", Capture(0x3FF, 0)});
    files = PackOf(members);
    EXPECT_EQ(files->archive->count, 15u);
    EXPECT_TRUE(files->IsReady());
    EXPECT_NE(files->archive->GetItem(14), nullptr);
    EXPECT_EQ(files->archive->GetItem(15), nullptr);
    EXPECT_EQ(files->index->firstBall[9].count, 15u);
}

TEST(BowlingCaptureFile, IndexGroupsByStandingPinsAndLeavesOutRefusedOrUnnamedCaptures) {
    std::string broken = Capture(0x3FF, 0);
    // Leaves the header whole but cuts the sections off, so the capture is refused while its path
    // still names a first ball.
    broken.resize(60);
    auto files = PackOf(FillTo15({{"p/a_fst.bin", Capture(0x3FF, 0x011)},
                                  {"p/b_sec.bin", Capture(0x011, 0)},
                                  {"p/c_sec.bin", Capture(0x012, 0)},
                                  {"p/d_fst.bin", broken},
                                  {"p/e.bin", Capture(0x3FF, 0)}}));
    // The pack is ready even though one of its fifteen captures was refused: members taken are
    // counted, not captures that can be used. Code that walks the archive therefore has to expect
    // invalid entries.
    ASSERT_TRUE(files->IsReady());
    EXPECT_EQ(files->index->firstBall[9].count, 1u);
    // The entry functions take the number of standing pins, while the groups are stored one lower,
    // so 10 pins read firstBall[9]. The masks 0x011 and 0x012 both have two pins and share a group
    // in the order they arrived. A position past the group's end, or eleven pins, gives null.
    EXPECT_EQ(files->FirstBallEntry(10, 0), files->GetCapture(0));
    EXPECT_EQ(files->SecondBallEntry(2, 0), files->GetCapture(1));
    EXPECT_EQ(files->SecondBallEntry(2, 1), files->GetCapture(2));
    EXPECT_EQ(files->SecondBallEntry(2, 2), nullptr);
    EXPECT_EQ(files->SecondBallEntry(11, 0), nullptr);
    EXPECT_EQ(files->index->secondBall[0].count, 10u);  // the fillers
}

TEST(BowlingCaptureFile, ThrowPairsMatchTheExactMaskLeftAndAStrikeHasNoSecondBall) {
    CMtRandom random;
    auto files = PackOf(FillTo15({{"p/a_fst.bin", Capture(0x3FF, 0x011)},
                                  {"p/b_sec.bin", Capture(0x012, 0)},
                                  {"p/c_sec.bin", Capture(0x011, 0)}}));
    ASSERT_TRUE(files->IsReady());
    // The choice is random, so it is repeated. The capture starting from 0x012 is in the same
    // two-pin group as the right one, and a match by pin count alone would sooner or later pick
    // it.
    for (int i = 0; i < 20; ++i) {
        const mng_bowling::CCaptureThrowPair* pair = files->ChooseThrowPair(random);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->oneBall, 0);
        EXPECT_EQ(pair->first, files->GetCapture(0));
        EXPECT_EQ(pair->second, files->GetCapture(2));
    }

    // The second capture starts from a full rack on purpose. A strike leaves mask 0, and the pair
    // must not be completed with a capture that merely exists.
    files = PackOf(FillTo15({{"p/strike_fst.bin", Capture(0x3FF, 0)}, {"p/b_sec.bin", Capture(0x3FF, 0)}}));
    ASSERT_TRUE(files->IsReady());
    const mng_bowling::CCaptureThrowPair* pair = files->ChooseThrowPair(random);
    EXPECT_EQ(pair->oneBall, 1);
    EXPECT_EQ(pair->second, nullptr);
}

TEST(BowlingCaptureFile, FullGroupsAndAnEmptyFirstBallGroupAreSafe) {
    CMtRandom random;
    // No full-rack first ball at all: no pair is offered.
    auto files = PackOf(FillTo15({{"p/a_fst.bin", Capture(0x1FF, 0)}}));
    ASSERT_TRUE(files->IsReady());
    // The returned pointer is not null even when there is nothing to offer. A caller has to test
    // the pair's first capture instead.
    const mng_bowling::CCaptureThrowPair* pair = files->ChooseThrowPair(random);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, nullptr);

    // Thirty-one matching second balls fed to one group: the group keeps thirty and all are candidates.
    files = PackOf(FillTo15({{"p/a_fst.bin", Capture(0x3FF, 0x200)}}));
    // The padding is wanted here: the first ball leaves pin 9, mask 0x200, which is just what the
    // fourteen padding captures start from.
    ASSERT_TRUE(files->IsReady());
    auto& group = files->index->secondBall[0];
    // The group is refilled by hand with numbers 1 to 14 over and over; 0 is left out because it
    // is the first ball. Thirty-one are tried and the capacity check drops the last. Repeated
    // numbers count as separate candidates, so fourteen captures give 30.
    group.count = 0;
    for (uint32_t i = 0; i < 31; ++i)
        if (group.count < CCaptureThrowActionFileManager::kGroupCapacity) group.numbers[group.count++] = 1 + i % 14;
    pair = files->ChooseThrowPair(random);
    EXPECT_EQ(files->candidateCount, 30u);
    ASSERT_NE(pair->second, nullptr);
    EXPECT_EQ(pair->second->StartMask(), 0x200u);
}

// The pack as the lane manager loads it: a ".par" on disk read by the file manager, every member handed to
// the capture reader by the archive's walk, the index built once all fifteen have arrived.
class CapturePackOnDisk : public file_test::Loaders, public ::testing::WithParamInterface<bool> {};

TEST_P(CapturePackOnDisk, TheFifteenMembersArriveThroughTheArchiveAndFillTheIndex) {
    // Sets the byte order of the archive and of the captures inside it alike.
    const bool big = GetParam();
    std::vector<zelk_test::ParMember> members;
    for (int i = 0; i < 12; ++i)
        members.push_back({"fst_" + std::to_string(i) + ".bin", write_bowling_capture(simple_bowling_capture(0x3FF, 0x11, big))});
    for (int i = 0; i < 3; ++i)
        members.push_back({"sec_" + std::to_string(i) + ".bin", write_bowling_capture(simple_bowling_capture(0x11, 0, big))});
    zelk_test::ParOptions options;
    options.big_endian = big;
    const std::string path = dir.write("capture_throw_action.par", zelk_test::write_par(members, options));

    CCaptureThrowActionFileManager files;
    // A result of 1 means that the load was accepted, not that it has ended, so the pack is not
    // ready until Pump has run.
    ASSERT_EQ(files.Load(path.c_str()), 1);
    EXPECT_FALSE(files.IsReady()) << "nothing is ready before the pack has arrived";
    Pump();
    ASSERT_TRUE(files.IsReady());
    EXPECT_EQ(files.archive->count, 15u);
    // Twelve captures start with ten pins and three with two, which fills groups 9 and 1.
    EXPECT_EQ(files.index->firstBall[9].count, 12u);
    EXPECT_EQ(files.index->secondBall[1].count, 3u);
    const CCaptureThrowData* first = files.FirstBallEntry(10, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::strncmp(first->name, "fst_", 4), 0) << first->name;
    EXPECT_EQ(first->EndMask(), 0x11u);
    ASSERT_NE(first->ballSection, nullptr);
    EXPECT_EQ(first->ballSection->TrackCount(), 1u);

    CMtRandom random;
    random.Seed(5);
    const mng_bowling::CCaptureThrowPair* pair = files.ChooseThrowPair(random);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->oneBall, 0);
    ASSERT_NE(pair->second, nullptr);
    EXPECT_EQ(pair->second->StartMask(), 0x11u);

    // The alley loads the same pack at set-up; once it has arrived its neighbour lanes start their frames.
    mng_bowling::CLaneManager lanes;
    // Create requests a second load of the pack for the lanes' own file manager, so another Pump
    // is needed before the neighbour lanes can start.
    ASSERT_EQ(lanes.Create(random, path.c_str()), 1);
    ASSERT_NE(lanes.files, nullptr);
    ASSERT_NE(lanes.files->archive, nullptr);
    EXPECT_EQ(lanes.files->archive->loadMode, kFileLoadAllocFlagged) << "the pack's buffer is marked long-lived";
    Pump();
    lanes.UpdateOtherLanes(random);
    int32_t started = 0;
    for (int32_t i = 0; i < mng_bowling::kLaneCount; ++i) started += lanes.GetLane(i)->play.idle == 0 ? 1 : 0;
    EXPECT_GE(started, 4) << "two to four lanes on each side are in use";
}

// One capture file loaded by itself: its bytes arrive through the file manager and are read as in the pack;
// name and kind stay unset.
TEST_P(CapturePackOnDisk, ASingleCaptureFileReadsItsThrowOnceLoaded) {
    const std::string path =
        dir.write("one_fst.bin", write_bowling_capture(simple_bowling_capture(0x3FF, 0x11, GetParam())));
    // The constructor itself requests the load, with no separate call, and the capture is filled
    // in once Pump has delivered the bytes.
    mng_bowling::CBowlingCaptureFile file(path.c_str());
    Pump();
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.capture.valid, 1);
    EXPECT_EQ(file.capture.StartMask(), 0x3FFu);
    EXPECT_EQ(file.capture.EndMask(), 0x11u);
    EXPECT_EQ(file.capture.kind, mng_bowling::kCaptureNeither);
}

// Runs each CapturePackOnDisk test twice, with little-endian files for false and big-endian files
// for true.
INSTANTIATE_TEST_SUITE_P(ByteOrder, CapturePackOnDisk, ::testing::Values(false, true));

// The same loads on the game heap: the captures and everything read into them come from the instance
// category, whatever category the loader is working under, and each load leaves the category stack as it was.
class CapturePackOnTheGameHeap : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        vqd::g_heap_category_stack.top = 1;
        // The last term leaves 512 KiB beyond the sizes the heap reports for its reserve and debug
        // areas.
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x80000), 0u);
        // The test itself works under the temporary category, as the loader does; this thread counts as the
        // game's main thread, whose `new` takes the game heap.
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0), 0u);
        savedMainThread = vqd::g_library_context->main_thread_id;
        vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    }
    void TearDown() override {
        // Undoes SetUp with the heap still alive: the loaders go first, then the thread id and the
        // pushed categories are put back, and the heap is shut down last. Shutting it down earlier
        // would pull the memory from under anything the loaders still hold.
        Loaders::TearDown();
        vqd::g_library_context->main_thread_id = savedMainThread;
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
    }
    // Held from SetUp to TearDown, so that the changed main thread id does not carry over into
    // later tests.
    uint64_t savedMainThread = 0;
    // Tests whether the address lies in the instance category's first sub-heap, from its first
    // block up to but not including its end. A null block or a sub-heap without a first block
    // counts as outside.
    static bool InInstance(const void* block) {
        const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[vqd::eHEAP_CATEGORY_INSTANCE][0];
        return block != nullptr && h.first_block != nullptr && block >= static_cast<const void*>(h.first_block) &&
               block < static_cast<const void*>(h.end);
    }
    // Follows the ownership down through three levels: the section, its array of tracks and each
    // track's samples. An ASSERT here leaves only this helper, and the calling test goes on.
    static void ExpectInInstance(const CCaptureThrowData& c) {
        ASSERT_EQ(c.valid, 1);
        for (const mng_bowling::CCaptureSection* s : {c.ballSection, c.pinSection}) {
            EXPECT_TRUE(InInstance(s));
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(InInstance(s->tracks));
            for (uint32_t t = 0; t < s->TrackCount(); ++t) EXPECT_TRUE(InInstance(s->tracks[t].samples)) << t;
        }
    }
};

TEST_F(CapturePackOnTheGameHeap, CapturesAndWhatIsReadIntoThemComeFromTheInstanceCategory) {
    std::vector<zelk_test::ParMember> members;
    for (int i = 0; i < 15; ++i)
        members.push_back({"fst_" + std::to_string(i) + ".bin", write_bowling_capture(simple_bowling_capture(0x3FF, 0x11))});
    const std::string path = dir.write("capture_throw_action.par", zelk_test::write_par(members, {}));
    // Taken before the first load and compared after the request, after delivery and after the
    // single file, so a category pushed and not popped shows up at the step that left it.
    const uint32_t depth = vqd::g_heap_category_stack.top;

    // As a local it is destroyed at the end of the test body, before TearDown shuts down the heap
    // its captures live on.
    CCaptureThrowActionFileManager files;
    ASSERT_EQ(files.Load(path.c_str()), 1);
    EXPECT_TRUE(InInstance(files.archive->captures));
    EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
    Pump();
    ASSERT_TRUE(files.IsReady());
    // The first and the last capture stand for the whole array.
    ExpectInInstance(files.archive->captures[0]);
    ExpectInInstance(files.archive->captures[14]);
    EXPECT_EQ(vqd::g_heap_category_stack.top, depth);

    const std::string one = dir.write("one_fst.bin", write_bowling_capture(simple_bowling_capture(0x3FF, 0x11)));
    mng_bowling::CBowlingCaptureFile file(one.c_str());
    Pump();
    ASSERT_TRUE(file.IsLoaded());
    ExpectInInstance(file.capture);
    EXPECT_EQ(vqd::g_heap_category_stack.top, depth);
}

}  // namespace
