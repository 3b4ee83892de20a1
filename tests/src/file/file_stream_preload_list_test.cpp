/*
 * Loads stream preload lists from files and checks what ends up in the target stream_preloadlist.
 * A loader given a target fills it while the load is pumped; one without a target keeps the bytes
 * until SetTarget and Apply. Fill is also called directly on raw bytes, to check the limits on
 * counts and names. A successful fill replaces the target's entries rather than adding to them.
 */
#include "src/file/file_stream_preload_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/snd_stream_port_adx2/stream_preload.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/sound_data_writer.h"

namespace {

class PreloadListLoader : public file_test::Loaders {};

TEST_F(PreloadListLoader, EntriesReplaceTheTargetListInTimeOrder) {
    const std::string path = dir.write(
        "preload_list_bgm.bin",
        zelk_test::write_preload_list({{300, 1, "data/sound/stream/b.aix"}, {120, 0, "data/sound/stream/a.adx"}}));
    stream_preloadlist list;
    // At time 1 this entry would be the head if it survived, so the count of 2 and the new head
    // show that it was dropped.
    list.AddEntry("old", 1.0f, 0, 0);
    CFileStreamPreloadList loader(path.c_str(), &list, 7, kFileLoadAlloc);
    Pump();
    ASSERT_TRUE(loader.accepted);
    ASSERT_EQ(list.Count(), 2);
    // The file lists time 300 before 120; the list is ordered by time, so the entry written second
    // becomes the head.
    EXPECT_STREQ(list.Head()->name, "data/sound/stream/a.adx");
    EXPECT_EQ(list.Head()->time, 120.0f);
    EXPECT_EQ(list.Head()->kind, 0);
    EXPECT_EQ(list.Tail()->kind, 1);
    EXPECT_EQ(list.Tail()->mode, 0);
}

TEST_F(PreloadListLoader, ALoaderWithoutATargetKeepsTheFileUntilItIsApplied) {
    const std::string path = dir.write("preload_list_voice.bin", zelk_test::write_preload_list({{30, 0, "v/a.adx"}}));
    CFileStreamPreloadList loader(path.c_str(), nullptr, 7, kFileLoadAlloc);
    CFileStreamPreloadList missing(dir.file("none.bin").c_str(), nullptr, 7, kFileLoadAlloc);
    Pump();
    EXPECT_EQ(loader.Apply(), 0);  // no target yet
    stream_preloadlist list;
    list.AddEntry("old", 1.0f, 0, 0);
    loader.SetTarget(&list);
    ASSERT_EQ(loader.Apply(), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.Head()->name, "v/a.adx");
    EXPECT_EQ(list.Head()->time, 30.0f);
    // The file is read as it was stored every time: a second apply gives the same entries.
    ASSERT_EQ(loader.Apply(), 1);
    // Still one entry, not two: each Apply clears the target before filling it.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Head()->time, 30.0f);
    // A failed load says so and leaves the target alone.
    missing.SetTarget(&list);
    // After a failed load there are no bytes to apply, so the target keeps its entry. Bad bytes
    // given to Fill are different: they leave the list empty.
    EXPECT_EQ(missing.Apply(), 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(PreloadListData, CountsAndNamesAreCheckedAgainstTheData) {
    const std::string good = zelk_test::write_preload_list({{1, 0, "a"}, {2, 0, "b"}});
    stream_preloadlist list;
    ASSERT_TRUE(CFileStreamPreloadList::Fill(&list, reinterpret_cast<const uint8_t*>(good.data()),
                                             static_cast<uint32_t>(good.size())));
    EXPECT_EQ(list.Count(), 2);
    struct Case {
        std::string bytes;
        const char* why;
    };
    std::string hugeCount = good;
    // The entry count is a big-endian word at bytes 16 to 19. This turns 2 into 0x7F000002, while
    // writing 3 to byte 19 below claims just one name more than the data has.
    hugeCount[16] = '\x7F';
    std::string countPastNames = good;
    countPastNames[19] = 3;
    // The byte cut off is the terminator of "b", so a search for the name's end would leave the
    // buffer.
    std::string unterminated = good.substr(0, good.size() - 1);
    const std::string longName = zelk_test::write_preload_list({{1, 0, std::string(260, 'x')}});
    const Case cases[] = {
        {good.substr(0, 19), "short header"},
        {hugeCount, "count beyond the data"},
        {countPastNames, "more names than the data holds"},
        {unterminated, "last name without its terminator"},
        {longName, "a name longer than an entry holds"},
    };
    for (const Case& c : cases) {
        // Added again for each case, because the previous refusal emptied the list and a count of
        // 0 would otherwise prove nothing.
        list.AddEntry("left", 0.0f, 0, 0);
        EXPECT_FALSE(CFileStreamPreloadList::Fill(&list, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                  static_cast<uint32_t>(c.bytes.size())))
            << c.why;
        EXPECT_EQ(list.Count(), 0) << c.why;
    }
    // 259 characters plus the terminator is the longest name accepted; the 260 above is the first
    // length refused.
    const std::string fits = zelk_test::write_preload_list({{1, 0, std::string(259, 'x')}});
    EXPECT_TRUE(CFileStreamPreloadList::Fill(&list, reinterpret_cast<const uint8_t*>(fits.data()),
                                             static_cast<uint32_t>(fits.size())));
    const std::string empty = zelk_test::write_preload_list({});
    // A list with no entries is valid: Fill succeeds and still removes the long-named entry from
    // the call before.
    EXPECT_TRUE(CFileStreamPreloadList::Fill(&list, reinterpret_cast<const uint8_t*>(empty.data()),
                                             static_cast<uint32_t>(empty.size())));
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
