/*
 * Checks how CSystemData moves between its fields, its fixed-size file image and the remote
 * storage, and how its options reach the input and sound layers. The storage tests share a fixture
 * that points the store at a temporary folder; a test puts a file there or makes the store fail,
 * calls Read, Write or Init, then looks at the record, the stored bytes and the message boxes
 * shown. Several tests lend local objects to global pointers and have to put the old values back
 * before those objects go out of scope. The bit and image tests that need no store stand outside
 * the fixture.
 */
#include "src/save_data/system_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "platform/os/message_box.h"
#include "platform/store/store.h"
#include "src/msg/language_index.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "tests/support/system_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

namespace ps = plat::store;

class SystemDataTest : public ::testing::Test {
protected:
    // The folder is set before init, so the store starts on this test's own directory. Emptying
    // the message box list lets Boxes() count from zero, and the language is saved because a test
    // may overwrite the global.
    void SetUp() override {
        ps::control().reset();
        ps::control().set_folder(dir.path());
        ps::init();
        plat::os::message_box_control().clear();
        savedLanguage = g_LanguageIndex;
    }
    void TearDown() override {
        g_LanguageIndex = savedLanguage;
        plat::os::message_box_control().clear();
        ps::shutdown();
        ps::control().reset();
    }
    // ASSERT_TRUE returns only from this helper: a refused write is recorded as a failure, but the
    // calling test carries on.
    static void Put(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(ps::remote_storage()->file_write(kSystemFileName, bytes.data(), int32_t(bytes.size())));
    }
    // An empty buffer skips the read, so a file of size zero comes back as an empty vector. Check
    // the size before indexing into the result.
    static std::vector<uint8_t> Stored() {
        std::vector<uint8_t> bytes(size_t(ps::remote_storage()->file_size(kSystemFileName)));
        if (!bytes.empty()) ps::remote_storage()->file_read(kSystemFileName, bytes.data(), int32_t(bytes.size()));
        return bytes;
    }
    static size_t Boxes() { return plat::os::message_box_control().calls().size(); }

    zelk_test::TempDir dir;
    int savedLanguage = 0;
};

TEST_F(SystemDataTest, AStoredFileIsReadBackWithItsOptionsClampedToTheirRanges) {
    zelk_test::SystemFileDesc desc;
    desc.milestones = 0x20003;
    desc.galleryWords = {0x80000000u, 0x40000000u};
    desc.movieWords = {0, 0x1u};
    // Four of these lie above their range: 19 takes at most 3, 7 at most 200, 15 at most 30 and 16
    // at most 1. Option 39 has a lower limit too, so its 10 is raised to 50, while 55 and 100 pass
    // through unchanged.
    desc.options = {{3, 55}, {19, 9}, {7, 250}, {39, 10}, {41, 100}, {15, 31}, {16, 2}};
    Put(zelk_test::write_system_file(desc));
    CSystemData data;
    data.SetDefaults();
    EXPECT_EQ(CSystemData::Read(&data), 0);
    EXPECT_EQ(Boxes(), 0u);
    // The stored word 0x20003 gives 3 here, so bit 17 does not show up in this field.
    EXPECT_EQ(data.m_clearMarks, 3);
    EXPECT_EQ(data.m_viewed[1], 0x40000000u);
    EXPECT_EQ(data.m_watched[1], 1u);
    struct Case {
        int32_t option;
        uint8_t value;
    };
    // Option 0 is not in the description and is expected to read as 0, which shows that an
    // unlisted option does not fall back to some other value.
    for (const Case& c : {Case{3, 55}, Case{19, 3}, Case{7, 200}, Case{39, 50}, Case{41, 100}, Case{0, 0},
                        Case{15, 30}, Case{16, 1}})
        EXPECT_EQ(data.m_options[c.option], c.value) << c.option;
    EXPECT_EQ(ps::remote_storage()->file_size(kSystemFileName), int32_t(CSystemData::kImageSize));  // untouched
}

TEST_F(SystemDataTest, ABadFileIsReplacedByTheDefaultsAndOnlyAForeignOneIsAnnounced) {
    struct Case {
        const char* what;
        size_t size;
        uint32_t format;
        size_t boxes;
    };
    const size_t whole = CSystemData::kImageSize;
    // The two size cases keep the right format word and the format case keeps the right size, so
    // each row fails for one reason only. A wrong size is replaced silently; a wrong format word
    // shows one box.
    for (const Case& c : {Case{"one byte short", whole - 1, kSystemFormatWord, 0},
                          Case{"one byte long", whole + 1, kSystemFormatWord, 0},
                          Case{"foreign format", whole, 0, 1}}) {
        plat::os::message_box_control().clear();
        zelk_test::SystemFileDesc desc;
        desc.format = c.format;
        desc.options = {{3, 12}};
        std::vector<uint8_t> bytes = zelk_test::write_system_file(desc);
        // The resize comes after the image is built, cutting off or adding a single byte at the
        // end and leaving the format word at the start intact.
        bytes.resize(c.size);
        Put(bytes);
        CSystemData data;
        data.SetDefaults();
        EXPECT_EQ(CSystemData::Read(&data), 0) << c.what;
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        EXPECT_EQ(data.m_options[3], 100) << c.what;  // the defaults stand
        const std::vector<uint8_t> stored = Stored();
        // This has to be fatal, since the lines below copy four bytes and index byte 75 of the
        // vector.
        ASSERT_EQ(stored.size(), whole) << c.what;
        uint32_t format;
        std::memcpy(&format, stored.data(), 4);
        EXPECT_EQ(format, kSystemFormatWord) << c.what;
        // The options start at byte 72 of the image, one byte each, so option 3 is byte 75. The 12
        // put in the bad file must not survive.
        EXPECT_EQ(stored[72 + 3], 100) << c.what;
    }
}

TEST_F(SystemDataTest, AReadThatKeepsFailingStopsAndKeepsTheRecord) {
    Put(std::vector<uint8_t>(10, 0));
    // The replacement file can be written but reading it back fails as well, so Read has to give
    // up by itself instead of looping between writing and reading.
    ps::control().set_short_read(100);
    CSystemData data;
    data.SetDefaults();
    // A marker set after the defaults: if Read reset or partly filled the record on failure, 33
    // would be lost.
    data.m_options[4] = 33;
    EXPECT_EQ(CSystemData::Read(&data), 0);
    EXPECT_EQ(data.m_options[4], 33);
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_GE(data.m_writes, 1);
}

TEST_F(SystemDataTest, AReadWhoseReplacementCannotBeWrittenAnnouncesItOnce) {
    ps::control().set_remote_storage_full(true);
    CSystemData data;
    data.SetDefaults();
    EXPECT_EQ(CSystemData::Read(&data), 0);
    ps::control().set_remote_storage_full(false);
    // The counter includes the attempt that failed, and a value of 1 shows that the write was not
    // retried.
    EXPECT_EQ(data.m_writes, 1);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(plat::os::message_box_control().calls()[0].text, "game data save failed.");
}

// Everything the player keeps across play-throughs reaches the file at its place and comes back from it.
TEST_F(SystemDataTest, EveryKeptFieldIsWrittenAtItsPlaceAndReadBack) {
    CSystemData data;
    data.SetDefaults();
    data.SetMilestoneFlags(0x20000, true);
    CSystemData::SetClearFlag(&data, 0x4, true);
    // Completion bits count down from the top of the word: bit 5 is stored as 1 << (31 - 5), the
    // 1u << 26 expected at offset 660.
    data.SetCompletionBit(5);
    // Word 31, bit 0, again counted from the top, gives 0x80000000 at 664 + 4 * 31 = 788, the last
    // word before the one at 792.
    data.SetMovieBit(31, 0);
    // Ids are stored relative to 969, so 970 sets bit 1 and the word at 796 becomes 0x2.
    data.SetMinigameCompletionBit(970);
    data.m_titleOpened[7] = 1;
    data.m_challenges[34][1] = 4;
    data.m_unusedFlagWord = 0x00012345u;
    ASSERT_EQ(CSystemData::Write(&data), 0);

    const std::vector<uint8_t> file = Stored();
    ASSERT_EQ(file.size(), CSystemData::kImageSize);
    // Puts the word together byte by byte, lowest first, so the check fixes the file's byte order
    // whatever the host's is.
    auto word = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
    };
    EXPECT_EQ(word(4), 0x20004u);
    EXPECT_EQ(word(660), 1u << 26);
    EXPECT_EQ(word(664 + 4 * 31), 0x80000000u);
    EXPECT_EQ(word(792), 0x00012345u);
    EXPECT_EQ(word(796), 0x2u);
    EXPECT_EQ(file[628 + 7], 1);
    // Each row takes 8 bytes from offset 116, so row 34, column 1 is byte 116 + 272 + 1 = 389.
    EXPECT_EQ(file[116 + 8 * 34 + 1], 4);

    CSystemData back;
    back.SetDefaults();
    EXPECT_EQ(CSystemData::Read(&back), 0);
    EXPECT_EQ(back.TestMilestoneFlags(0x20000), 1);
    EXPECT_EQ(back.TestMilestoneFlags(0x4), 1);
    EXPECT_EQ(back.TestCompletionBit(5), 1);
    // This query is inverted: 0 means that the bit is set.
    EXPECT_EQ(back.IsMovieBitClear(31, 0), 0);
    EXPECT_EQ(back.MinigameCompletionBits(), 0x2u);
    EXPECT_EQ(back.m_titleOpened[7], 1);
    EXPECT_EQ(back.m_challenges[34][1], 4);
    EXPECT_EQ(back.m_unusedFlagWord, 0x00012345u);
    // The image is taken only whole.
    EXPECT_FALSE(back.ReadImage(file.data(), file.size() - 1));
}

TEST_F(SystemDataTest, AFailedWriteIsAnnouncedAndKeepsTheOldFile) {
    CSystemData data;
    data.SetDefaults();
    ASSERT_EQ(CSystemData::Write(&data), 0);
    data.m_options[3] = 5;
    ps::control().set_remote_storage_full(true);
    EXPECT_EQ(CSystemData::Write(&data), -1);
    ps::control().set_remote_storage_full(false);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(plat::os::message_box_control().calls()[0].text, "game data save failed.");
    // The old 100 is still in the file although the record in memory already holds 5.
    EXPECT_EQ(Stored()[72 + 3], 100);
}

TEST_F(SystemDataTest, DefaultsAndTheResetFollowTheLanguage) {
    for (int language : {0, 3}) {
        g_LanguageIndex = language;
        CSystemData data;
        data.SetDefaults();
        // Language 3 starts with options 1, 2, 10 and 11 at 0, the other tested language with 1,
        // and ResetOptions has to give the same values as SetDefaults.
        const uint8_t inversion = language == 3 ? 0 : 1;
        for (int32_t n : {1, 2, 10, 11}) EXPECT_EQ(data.m_options[n], inversion) << language << " " << n;
        EXPECT_EQ(data.m_options[7], 100);
        EXPECT_EQ(data.m_options[8], 1);
        EXPECT_EQ(CSystemData::TestUnlockBit(&data, 0, 0), 1);  // every movie is new to a fresh file
        data.m_options[3] = 40;
        data.m_options[30] = 2;
        data.m_options[18] = 1;
        data.m_options[21] = 7;
        // The reset is partial: options 3 and 30 keep the player's values, while 18 and 21 return
        // to 0 and 50.
        data.ResetOptions();
        EXPECT_EQ(data.m_options[3], 40);
        EXPECT_EQ(data.m_options[30], 2);
        EXPECT_EQ(data.m_options[18], 0);
        EXPECT_EQ(data.m_options[21], 50);
        for (int32_t n : {1, 2, 10, 11}) EXPECT_EQ(data.m_options[n], inversion) << language << " " << n;
    }
}

}  // namespace

namespace {

TEST(SystemDataBits, MinigameCompletionMilestonesAndTransientBits) {
    CSystemData data;
    // These ids lie just outside the accepted range 969 to 978, or are negative, and must leave
    // the word untouched. The two ends of the range then set bits 0 and 9, which together make
    // 0x201.
    for (int32_t id : {968, 979, -1}) data.SetMinigameCompletionBit(id);
    EXPECT_EQ(data.MinigameCompletionBits(), 0u);
    data.SetMinigameCompletionBit(969);
    data.SetMinigameCompletionBit(978);
    EXPECT_EQ(data.MinigameCompletionBits(), 0x201u);

    EXPECT_EQ(data.HasClearFlags(), 0);
    data.SetMilestoneFlags(0x20004, true);
    EXPECT_EQ(data.HasClearFlags(), 1);
    EXPECT_EQ(data.TestMilestoneFlags(0x20000), 1);
    // With 0x4 gone the milestone 0x20000 is still set, yet HasClearFlags returns 0, so that
    // milestone does not count as a clear flag.
    data.SetMilestoneFlags(0x4, false);
    EXPECT_EQ(data.HasClearFlags(), 0);
    EXPECT_EQ(data.TestMilestoneFlags(0x20000), 1);

    data.SetCompletionBit(22);
    EXPECT_EQ(data.TestCompletionBit(22), 1);
    EXPECT_EQ(data.TestCompletionBit(21), 0);
    std::vector<uint8_t> image(CSystemData::kImageSize);
    data.WriteImage(image.data());
    EXPECT_EQ(image[660 + 1], 0x02);  // bit 31 - 22 of the little-endian word
    CSystemData back;
    ASSERT_TRUE(back.ReadImage(image.data(), image.size()));
    EXPECT_EQ(back.MinigameCompletionBits(), 0x201u);
    EXPECT_EQ(back.TestMilestoneFlags(0x20000), 1);

    // The mode is held between 1 and 2: 0 is raised to 1 and 7 is lowered to 2.
    EXPECT_EQ(data.SetTitleMode(0), 0);
    EXPECT_EQ(data.m_titleMode, 1);
    data.SetTitleMode(7);
    EXPECT_EQ(data.m_titleMode, 2);

    // These bits are global, so the test clears them before and after use. They count from the low
    // end, unlike the completion bits: 33 is word 1, bit 1, value 2. Index 512 is past the end, so
    // setting it does nothing and testing it gives 0.
    ClearSystemBits();
    SetSystemBit(33);
    SetSystemBit(512);
    EXPECT_EQ(TestSystemBit(33), 1);
    EXPECT_EQ(g_SystemBits[1], 2u);
    EXPECT_EQ(TestSystemBit(512), 0);
    ClearSystemBits();
    EXPECT_EQ(TestSystemBit(33), 0);
}

}  // namespace

namespace {

TEST_F(SystemDataTest, OptionsReachTheMouseKeyboardAndPadKind) {
    // The globals are about to point at objects local to this test. Keep the checks in this body
    // non-fatal, because an early return would skip the restoring lines at the end and leave the
    // pointers dangling.
    InputMouse* savedMouse = g_pInputMouse.load();
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    CSystemData* savedData = g_pSystemData;
    auto mouse = std::make_unique<InputMouse>();
    auto keyboard = std::make_unique<InputKeyboard>(0);
    g_pInputMouse.store(mouse.get());
    g_pInputKeyboard.store(keyboard.get());
    // These differ from the 5 and 6 that the file holds for options 21 and 22, so the checks after
    // Init can tell which side won.
    mouse->m_optionValues[0] = 31;
    mouse->m_optionValues[1] = 72;

    zelk_test::SystemFileDesc desc;
    desc.options = {{19, 2}, {20, 0}, {24, 1}, {21, 5}, {22, 6}};
    Put(zelk_test::write_system_file(desc));
    CSystemData data;
    // Init is static and works on the record behind this pointer, so the pointer must be set
    // before the call.
    g_pSystemData = &data;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputDeviceStatus = &status;
    CSystemData::Init(1);
    // The mouse values win over the file's; the switch, the pad vibration and the repeat follow the options.
    EXPECT_EQ(data.m_options[21], 31);
    EXPECT_EQ(data.m_options[22], 72);
    EXPECT_EQ(mouse->m_optionSwitch, 0);
    EXPECT_EQ(status.m_vibrationEnabled, 0) << "a saved vibration off holds from start-up";
    EXPECT_EQ(keyboard->m_swappedDefaults, 1);
    EXPECT_EQ(keyboard->m_automaticGlyph, 0);
    EXPECT_EQ(keyboard->m_forcedGlyph, 3);
    EXPECT_EQ(data.ApplyOptions(), 0);
    // Only option 20 changes between the two ApplyOptions calls, so the return value, the mouse
    // switch and the pad vibration are all seen to follow it.
    data.m_options[20] = 1;
    EXPECT_EQ(data.ApplyOptions(), 1);
    EXPECT_EQ(mouse->m_optionSwitch, 1);
    EXPECT_EQ(status.m_vibrationEnabled, 1);
    g_pInputDeviceStatus = savedStatus;

    struct Case {
        uint8_t option;
        uint8_t automatic;
        int32_t device;
    };
    // Option 19 at 0 selects the automatic glyph with device 2, while 1 and 3 force devices 5 and
    // 6. The out-of-range 200 is written straight into the record, past the clamping done on
    // reading, and must behave like 0.
    for (const Case& c : {Case{0, 1, 2}, Case{1, 0, 5}, Case{3, 0, 6}, Case{200, 1, 2}}) {
        data.m_options[19] = c.option;
        data.ApplyPadKind();
        EXPECT_EQ(keyboard->m_automaticGlyph, c.automatic) << int(c.option);
        EXPECT_EQ(keyboard->m_forcedGlyph, c.device) << int(c.option);
    }
    data.ResetOptions();
    EXPECT_EQ(data.m_options[21], 50);
    EXPECT_EQ(keyboard->m_swappedDefaults, 0);

    g_pSystemData = savedData;
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace

namespace {

// The sound layer's volume factors, restored after a test that lets the system data set them.
struct SavedVolumes {
    // The initializers take the current factors when the object is constructed, so it must be
    // declared before the call to Init that changes them.
    float master = g_MasterVolumeFactor.load();
    snd_cue::VolumeSettings volumes = snd_cue::Core().volumes;
    ~SavedVolumes() {
        g_MasterVolumeFactor = master;
        snd_cue::Core().volumes = volumes;
    }
};

TEST_F(SystemDataTest, StartUpReadsTheFileInItsSaveFolderAndAppliesItsVolumes) {
    SavedVolumes saved;
    CSystemData* savedData = g_pSystemData;
    zelk_test::SystemFileDesc desc;
    desc.options = {{3, 40}, {4, 60}, {13, 80}, {14, 20}, {39, 120}};
    const std::vector<uint8_t> bytes = zelk_test::write_system_file(desc);
    // The path is spelled out rather than taken from kSystemFileName, which ties the test to the
    // save folder itself; the check on the bare "system.sys" makes sure nothing lands outside it.
    ASSERT_TRUE(ps::remote_storage()->file_write("save/system.sys", bytes.data(), int32_t(bytes.size())));
    CSystemData data;
    g_pSystemData = &data;
    CSystemData::Init(1);
    // Restored straight after Init, so that no later check can leave the global pointing at the
    // local record.
    g_pSystemData = savedData;
    EXPECT_EQ(data.m_options[3], 40);
    EXPECT_EQ(data.m_options[39], 120);
    EXPECT_EQ(data.m_writes, 0);  // the player's file was taken as it is
    EXPECT_FALSE(ps::remote_storage()->file_exists("system.sys"));
    // Percentages become factors: option 13 at 80 gives a master of 0.8, and options 3, 4 and 14
    // give 0.4, 0.6 and 0.2.
    EXPECT_FLOAT_EQ(g_MasterVolumeFactor.load(), 0.8f);
    EXPECT_FLOAT_EQ(snd_cue::Core().volumes.stream[0], 0.4f);
    EXPECT_FLOAT_EQ(snd_cue::Core().volumes.se, 0.6f);
    EXPECT_FLOAT_EQ(snd_cue::Core().volumes.stream[1], 0.2f);
}

TEST_F(SystemDataTest, DefaultsWrittenAfterAFailedReadAreReadBackUnchanged) {
    SavedVolumes saved;
    CSystemData* savedData = g_pSystemData;
    CSystemData data;
    g_pSystemData = &data;
    CSystemData::Init(1);  // no file yet: the defaults are written and read back
    g_pSystemData = savedData;
    CSystemData fresh;
    fresh.SetDefaults();
    const std::vector<uint8_t> stored = Stored();
    ASSERT_EQ(stored.size(), CSystemData::kImageSize);
    EXPECT_EQ(data.m_writes, 1);
    // The 43 option bytes fill offsets 72 to 114. Comparing both the file and the record with
    // fresh defaults would expose a default that the clamping on reading changes.
    for (int32_t n = 0; n < 43; ++n) {
        EXPECT_EQ(stored[72 + size_t(n)], fresh.m_options[n]) << n;
        EXPECT_EQ(data.m_options[n], fresh.m_options[n]) << n;
    }
    // Zero is a valid value for option 39 even though a stored 10 is raised to 50, so the lower
    // limit must not be applied to 0.
    EXPECT_EQ(data.m_options[39], 0);
}

TEST(SystemDataImage, EveryGalleryWordInMemoryReachesTheFile) {
    CSystemData data;
    // The loop below ends when ViewedWord returns null past the last word. Word n gets the single
    // bit 31 - n % 32, so the 16 words all differ and a swapped or dropped one shows up in the
    // comparison.
    int32_t words = 0;
    while (uint32_t* word = CSystemData::ViewedWord(&data, words)) *word = 0x80000000u >> (words++ % 32);
    EXPECT_GT(words, 0);
    std::vector<uint8_t> image(CSystemData::kImageSize);
    data.WriteImage(image.data());
    CSystemData back;
    ASSERT_TRUE(back.ReadImage(image.data(), image.size()));
    for (int32_t n = 0; n < words; ++n) EXPECT_EQ(*CSystemData::ViewedWord(&back, n), *CSystemData::ViewedWord(&data, n)) << n;
    // The words end where the options begin.
    EXPECT_EQ(words, (72 - 8) / 4);
}

}  // namespace
