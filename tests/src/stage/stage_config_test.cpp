/*
 * Checks how stage config files are parsed, sorted into slots by their tag, handed to the effect
 * takers and written back to disk. Fill keeps pointers to the caller's file entries, Apply parses
 * the slots and passes a record or null to each taker, and Release calls the release functions and
 * empties the slots. The takers here write to one shared log, so a comparison covers both the
 * order and the content of the calls. Saving reports its outcome through a message box, which the
 * tests read from a recorded list.
 */
#include "src/stage/stage_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/message_box.h"
#include "tests/support/sfg_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using stage::StageConfigFile;
using stage::StageConfigRecord;
using stage::StageConfigSlots;
using stage::StageConfigTakers;

struct TakenLog {
    std::vector<std::string> calls;
};
// The logging lambdas capture nothing and write here, so the log outlives a test and has to be
// cleared before the calls that are to be compared.
TakenLog g_stageConfigLog;

// Turns a call into text such as "snow:5:bbb": taker, slot, data. The data is not read as a
// terminated string; its length comes from size.
std::string Describe(const char* who, const StageConfigRecord* r) {
    if (r == nullptr) return std::string(who) + ":null";
    return std::string(who) + ":" + std::to_string(r->slot) + ":" +
           std::string(reinterpret_cast<const char*>(r->data), r->size);
}

StageConfigTakers LoggingTakers() {
    StageConfigTakers t;
    t.rainLines = [](const StageConfigRecord* r) { g_stageConfigLog.calls.push_back(Describe("rain", r)); };
    t.reflection = [](const StageConfigRecord* r) { g_stageConfigLog.calls.push_back(Describe("refl", r)); };
    t.rainFilter = [](const StageConfigRecord* r) { g_stageConfigLog.calls.push_back(Describe("filter", r)); };
    t.snow = [](const StageConfigRecord* r) { g_stageConfigLog.calls.push_back(Describe("snow", r)); };
    t.releaseRainLines = [] { g_stageConfigLog.calls.push_back("-rain"); };
    t.releaseReflection = [] { g_stageConfigLog.calls.push_back("-refl"); };
    t.releaseRainFilter = [] { g_stageConfigLog.calls.push_back("-filter"); };
    t.releaseSnow = [] { g_stageConfigLog.calls.push_back("-snow"); };
    return t;
}

// The result borrows the bytes, so the string must outlive it; a temporary would leave a dangling
// pointer. A result of 0 stands for a file that failed to load.
StageConfigFile AsFile(const std::string& bytes, int32_t result = 1) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), result};
}

TEST(StageConfig, EmptyStageHandsNullToTheFourTakers) {
    g_stageConfigLog.calls.clear();
    StageConfigSlots slots;
    slots.Apply(LoggingTakers());
    EXPECT_EQ(g_stageConfigLog.calls, (std::vector<std::string>{"rain:null", "refl:null", "filter:null", "snow:null"}));
}

// Both SNOW files lead to slot 5 and the second replaces the first. The unknown tag lands in slot
// 0, which has no taker, so it does not appear in the log. The failed, overlong and short files
// leave slots 4 and 1 null, and their takers get null.
TEST(StageConfig, FillSortsByTagLaterWinsAndSkipsBadFiles) {
    const std::string snowA = zelk_test::SfgImage("SNOW", "aa");
    const std::string snowB = zelk_test::SfgImage("SNOW", "bbb");
    const std::string refl = zelk_test::SfgImage("REFL", "r");
    const std::string unknown = zelk_test::SfgImage("XXXX", "u");
    const std::string failed = zelk_test::SfgImage("RFIL", "f");
    const std::string overlong = zelk_test::SfgImage("SRNL", "x", 1000);  // size claims more than the file
    const std::string shortFile = "SRN";
    const StageConfigFile files[] = {AsFile(snowA), AsFile(refl), AsFile(snowB),    AsFile(unknown),
                                     AsFile(failed, 0), AsFile(overlong), AsFile(shortFile)};
    StageConfigSlots slots;
    slots.Fill(files, 7);
    // Addresses are compared because the slots point into this array, which must therefore stay
    // alive until Release.
    EXPECT_EQ(slots.slots[5], &files[2]);
    EXPECT_EQ(slots.slots[3], &files[1]);
    EXPECT_EQ(slots.slots[0], &files[3]);
    EXPECT_EQ(slots.slots[4], nullptr);
    EXPECT_EQ(slots.slots[1], nullptr);
    g_stageConfigLog.calls.clear();
    slots.Apply(LoggingTakers());
    EXPECT_EQ(g_stageConfigLog.calls,
              (std::vector<std::string>{"rain:null", "refl:3:r", "filter:null", "snow:5:bbb"}));
    g_stageConfigLog.calls.clear();
    slots.Release(LoggingTakers());
    // Release functions run for empty slots too: rain and filter were given null above and are
    // still released.
    EXPECT_EQ(g_stageConfigLog.calls, (std::vector<std::string>{"-rain", "-refl", "-filter", "-snow"}));
    for (const StageConfigFile* s : slots.slots) EXPECT_EQ(s, nullptr);
}

TEST(StageConfig, SlotOfTagAndParseBounds) {
    StageConfigSlots slots;
    EXPECT_EQ(slots.SlotOfTag(stage::ConfigTagValue("RFIL")), 4u);
    EXPECT_EQ(slots.SlotOfTag(stage::ConfigTagValue("NONE")), 0u);
    const std::string exact = zelk_test::SfgImage("SNOW", "abcd");
    StageConfigRecord r;
    // The image is 16 header bytes plus 4 data bytes. All 20 are accepted, and 19 are refused
    // because the last data byte is gone.
    EXPECT_TRUE(stage::ParseStageConfig(reinterpret_cast<const uint8_t*>(exact.data()), exact.size(), nullptr, &r));
    EXPECT_EQ(r.size, 4u);
    EXPECT_FALSE(stage::ParseStageConfig(reinterpret_cast<const uint8_t*>(exact.data()), exact.size() - 1, nullptr,
                                         &r));
    // Cut inside the 16-byte header, even where the size field itself is still there.
    for (size_t cut : {size_t(0), size_t(12), size_t(15)})
        EXPECT_FALSE(stage::ParseStageConfig(reinterpret_cast<const uint8_t*>(exact.data()), cut, nullptr, &r)) << cut;
    // Added to the 16 header bytes in 32 bits, this size would wrap to 15 and seem to fit the
    // file, so the bound must hold without that overflow.
    const std::string huge = zelk_test::SfgImage("SNOW", "", 0xFFFFFFFFll);
    EXPECT_FALSE(stage::ParseStageConfig(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), nullptr, &r));
}

TEST(StageConfig, SaveWritesTheHeaderAndReportsSuccessOrFailure) {
    zelk_test::TempDir dir;
    const std::string root = dir.path() + "/";
    // Writing a placeholder file creates the folder for stage 0, which the save needs to find in
    // place.
    dir.write("middle_file/stage/ST_HAZURO/ARCMN/keep", "");
    StageConfigSlots slots;
    const std::string data = "\x01\x02\x03";
    // Slot 5 supplies both the tag in the header and the SNOW in the file name. The record points
    // into data, which has to stay alive during the save.
    const StageConfigRecord rec{5, uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.data())};
    // The recorded message boxes are shared between tests; without clearing them the count of one
    // below could include older calls.
    plat::os::message_box_control().clear();
    ASSERT_TRUE(stage::SaveStageConfigFile(root.c_str(), 0, slots, rec));
    EXPECT_EQ(dir.read("middle_file/stage/ST_HAZURO/ARCMN/ST_HAZURO_SNOW.sfg"), zelk_test::SfgImage("SNOW", data));
    auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "StageConfig");
    EXPECT_NE(calls[0].text.find("ST_HAZURO_SNOW.sfg"), std::string::npos);
    EXPECT_NE(calls[0].text.find("作成しました"), std::string::npos);

    // No folder for stage 1: the file cannot be created, the failure is shown and nothing is written.
    plat::os::message_box_control().clear();
    EXPECT_FALSE(stage::SaveStageConfigFile(root.c_str(), 1, slots, rec));
    calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("失敗しました"), std::string::npos);
    // No stage has the number 999, so there is no folder name to build a path from.
    EXPECT_FALSE(stage::SaveStageConfigFile(root.c_str(), 999, slots, rec));
    plat::os::message_box_control().clear();
}

TEST(StageConfig, AFailedWriteLeavesNoFileBehind) {
    // The file's name leads to a device that takes no bytes: the write fails when the file is closed.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "this machine has no /dev/full";
    zelk_test::TempDir dir;
    const std::string root = dir.path() + "/";
    // The write is there to create the parent folders and get the full path; the file itself is
    // removed because symlink fails when the name is taken.
    const std::string path = dir.write("middle_file/stage/ST_HAZURO/ARCMN/ST_HAZURO_SNOW.sfg", "");
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    StageConfigSlots slots;
    const std::string data = "\x01\x02\x03";
    const StageConfigRecord rec{5, uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.data())};
    plat::os::message_box_control().clear();
    EXPECT_FALSE(stage::SaveStageConfigFile(root.c_str(), 0, slots, rec));
    struct stat st;
    // lstat looks at the link itself and does not follow it to the device, so failure here means
    // that the link is gone.
    EXPECT_NE(lstat(path.c_str(), &st), 0);  // nothing is left under the name
    const auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("失敗しました"), std::string::npos);
    plat::os::message_box_control().clear();
}

}  // namespace
