/*
 * Checks how CAccessoryList turns accessory parameter files into entries: which files it picks, in
 * what order, and how id, name, mesh path and attachment bits come out of the XML. A test writes
 * its files below middle_file/reactive_obj/parameters in a temporary working folder and then
 * builds the list, whose constructor does the reading. Entries are looked up by kind and position,
 * where kind 4 takes in all entries and kinds 0 to 3 pick one attachment bit. The files have to be
 * on disk before the list is constructed.
 */
#include "src/itool_src/dispose/accessory_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"
#include "tests/support/accessory_xml_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::AccessoryXml;
using zelk_test::WriteAccessoryXml;

// The tool reads its source folder relative to the working directory: each test works in a folder of its own.
class AccessoryListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(saved); }
    // Turns the description into XML text and hands it to the overload below. Raw text, such as a
    // document that breaks off, can be passed to that one directly.
    void Write(const std::string& name, const AccessoryXml& a) { Write(name, WriteAccessoryXml(a)); }
    void Write(const std::string& name, const std::string& bytes) {
        dir.write("middle_file/reactive_obj/parameters/" + name, bytes);
    }
    // The default explanation "x" holds no place label, so such an entry gets both hands, bits
    // 0x3.
    static AccessoryXml Named(const std::string& id, const std::string& explanation = "x") {
        AccessoryXml a;
        a.id = id;
        a.name = "name of " + id;
        a.explanation = explanation;
        return a;
    }

    zelk_test::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(AccessoryListTest, OnlyFilesStartingWithUpperCaseACAndHoldingDotXmlAreReadAtAnyDepth) {
    Write("AC_hat.xml.bak", Named("hat"));    // a backup copy still counts
    Write("ac_cap.xml", Named("cap"));        // lower-case prefix: not an accessory
    Write("AC_note.txt", Named("note"));      // no ".xml"
    Write("ACfolder/deep/AC_ring.xml", Named("ring"));
    Write("other/AC_bag.xml", Named("bag"));
    CAccessoryList list(1);
    ASSERT_EQ(list.CountByKind(CAccessoryList::kAnyKind), 3u);
    // Depth first, folders and files in name order ("AC_hat" before "ACfolder", whose file comes before "other").
    EXPECT_STREQ(list.GetEntryByKind(4, 0)->id, "hat");
    // The name of the file decides, not that of its folder: "other" does not start with AC, yet
    // its AC_bag.xml is read. In name order '_' (0x5F) comes before 'f' (0x66), which puts AC_hat
    // ahead of ACfolder.
    EXPECT_STREQ(list.GetEntryByKind(4, 1)->id, "ring");
    EXPECT_STREQ(list.GetEntryByKind(4, 2)->id, "bag");
    EXPECT_STREQ(list.GetEntryByKind(4, 0)->name, "name of hat");
    // Building the list measures nothing; -1 marks a cost that is still unknown.
    EXPECT_EQ(list.GetEntryByKind(4, 0)->memoryCost, -1);
    EXPECT_EQ(list.GetEntryByKind(4, 3), nullptr);
    EXPECT_FALSE(list.ExportDone());
    EXPECT_TRUE(CAccessoryList(0).ExportDone()) << "a zero ask switches the export off";
}

TEST_F(AccessoryListTest, PlaceLabelsAndTheAttachHandGiveTheAttachmentBits) {
    // The right hand is bit 1, the left hand 2, the head 4 and the chest 8. Labels for right hand
    // and head give 1 + 4 = 5, and no label gives 1 + 2 = 3. An attachHand of "2" leaves the right
    // hand out and puts the left one in: 3 becomes 2, and a head label alone becomes 4 + 2 = 6.
    struct Case {
        const char* explanation;
        const char* attachHand;
        uint32_t bits;
    };
    const Case cases[] = {
        {"持つ[右手]かぶる[頭]", "", 0x5},
        {"[胸]", "", 0x8},
        {"[左手][右手][頭][胸]", "", 0xF},
        {"どこにも", "", 0x3},   // no label: both hands
        {"どこにも", "2", 0x2},  // left hand only
        {"どこにも", "1", 0x3},  // any other text changes nothing
        {"[頭]", "2", 0x6},
    };
    int i = 0;
    for (const Case& c : cases) {
        AccessoryXml a = Named("id" + std::to_string(i), c.explanation);
        a.attachHand = c.attachHand;
        // Counting from 10 keeps the numbers at two digits, so name order matches the order of the
        // table and slot k belongs to cases[k].
        Write("AC" + std::to_string(10 + i++) + ".xml", a);
    }
    CAccessoryList list(1);
    // GetEntryByKind gives null past the last match, so the count is asserted before the pointers
    // are used.
    ASSERT_EQ(list.EntryCount(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(list.GetEntryByKind(4, uint32_t(k))->attachment, cases[k].bits) << cases[k].explanation;
    // Kind queries walk the slots in order.
    EXPECT_EQ(list.CountByKind(0), 4u);  // right hand: bits 5, F, 3 and 3
    // Left hand: bits F, 3, 2, 3 and 6. Kind k matches bit 1 << k, and the position counts
    // matches, not slots: the head is set in id0, id2 and id6, so position 1 of kind 2 is id2.
    EXPECT_EQ(list.CountByKind(1), 5u);
    EXPECT_STREQ(list.GetEntryByKind(1, 0)->id, "id2");
    EXPECT_STREQ(list.GetEntryByKind(2, 1)->id, "id2");
    EXPECT_STREQ(list.GetEntryByKind(3, 1)->id, "id2");
    EXPECT_EQ(list.GetEntryByKind(3, 2), nullptr) << "only two chest entries";
}

// A parameter file written in Shift_JIS: its texts and place labels are read as the same characters.
TEST_F(AccessoryListTest, AShiftJisFileGivesTheSameTextsAndPlaces) {
    // The labels for head and left hand give 4 + 2 = 6. They have other bytes in Shift_JIS than in
    // UTF-8, so they match only if the text is converted before the labels are searched.
    AccessoryXml a = Named("sj", "頭に[頭]、手に[左手]");
    a.name = "帽子";
    a.shiftJis = true;
    Write("AC_sj.xml", a);
    CAccessoryList list(1);
    ASSERT_EQ(list.EntryCount(), 1u);
    EXPECT_STREQ(list.GetEntryByKind(4, 0)->name, "帽子");
    EXPECT_EQ(list.GetEntryByKind(4, 0)->attachment, 0x6u);
}

TEST_F(AccessoryListTest, AUtf16FileIsReadByItsByteOrderMark) {
    AccessoryXml a = Named("wide", "[胸]");
    a.utf16 = true;
    Write("AC_wide.xml", a);
    CAccessoryList list(1);
    ASSERT_EQ(list.EntryCount(), 1u);
    EXPECT_STREQ(list.GetEntryByKind(4, 0)->id, "wide");
    EXPECT_EQ(list.GetEntryByKind(4, 0)->attachment, 0x8u);
}

TEST_F(AccessoryListTest, TheModelPathMovesToTheGameDataFolder) {
    struct Case {
        const char* mesh;
        const char* game;
    };
    // Two separate replacements are at work: middle_file becomes data even in the middle of a
    // path, and .avt with whatever follows it becomes .gmd. A path holding neither, as in the last
    // row, stays as it is.
    const Case cases[] = {
        {"middle_file/chara/acc/ac001.avt", "data/chara/acc/ac001.gmd"},
        {"middle_file/chara/ac002.avt.old", "data/chara/ac002.gmd"},  // anything after ".avt" goes
        {"tools/middle_file/x.avt", "tools/data/x.gmd"},
        {"chara/ac003.gmd", "chara/ac003.gmd"},
    };
    int i = 0;
    for (const Case& c : cases) {
        AccessoryXml a = Named("m" + std::to_string(i));
        a.mesh = c.mesh;
        Write("AC" + std::to_string(10 + i++) + ".xml", a);
    }
    CAccessoryList list(1);
    ASSERT_EQ(list.EntryCount(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_STREQ(list.GetEntryByKind(4, uint32_t(k))->mesh, cases[k].game);
}

TEST_F(AccessoryListTest, BrokenFilesAndMissingElementsAreSkippedAndTheFirstIdWins) {
    // AC1 and AC6 are the two that survive. The files between them lack a direct id, a mesh, an
    // explanation or a proper end; they take no slot, so AC6 lands at position 1.
    AccessoryXml twoIds = Named("second");
    twoIds.extra = "  <id>first</id>\n";
    Write("AC1.xml", twoIds);
    AccessoryXml nested = Named("nested");
    nested.withId = false;
    nested.extra = "  <group><id>nested</id></group>\n";
    Write("AC2.xml", nested);  // the id is not a direct child
    AccessoryXml noMesh = Named("nomesh");
    noMesh.withMesh = false;
    Write("AC3.xml", noMesh);
    AccessoryXml noExplanation = Named("noexpl");
    noExplanation.withExplanation = false;
    Write("AC4.xml", noExplanation);
    Write("AC5.xml", "<param><id>cut</id><name>");  // not well-formed
    AccessoryXml longName = Named("averyveryverylongid");
    longName.name = std::string(400, 'n');
    Write("AC6.xml", longName);
    CAccessoryList list(1);
    ASSERT_EQ(list.EntryCount(), 2u);
    EXPECT_STREQ(list.GetEntryByKind(4, 0)->id, "first");
    EXPECT_STREQ(list.GetEntryByKind(4, 1)->id, "averyveryverylo") << "cut to its 15 bytes";
    // The 400 characters are cut to 259, and the stored text still ends in a terminator, which the
    // std::string made from it relies on.
    EXPECT_EQ(std::string(list.GetEntryByKind(4, 1)->name).size(), 259u);
}

TEST_F(AccessoryListTest, AnEmptyOrMissingFolderGivesAnEmptyListAndThe513thFileIsLeftOut) {
    // Nothing has been written yet, so the source folder does not exist; the result is a list of
    // zero entries, not a failure.
    EXPECT_EQ(CAccessoryList(1).EntryCount(), 0u);
    for (int i = 0; i < 513; ++i) {
        char name[32];
        // Leading zeros make name order equal number order: 0000 to 0511 fill the 512 slots, and
        // 0512 is the one too many.
        std::snprintf(name, sizeof name, "AC%04d.xml", i);
        Write(name, Named(std::to_string(i)));
    }
    // The debug flag belongs to the shared library context, so its value is kept and set back. The
    // left-out file is reported while the list is being built, so debug output and the capture
    // both have to be on before the constructor runs.
    const uint32_t savedFlag = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    testing::internal::CaptureStderr();
    CAccessoryList list(1);
    const std::string out = testing::internal::GetCapturedStderr();
    vqd::debug_set_enabled(savedFlag);
    EXPECT_EQ(list.EntryCount(), CAccessoryList::kSlots);
    EXPECT_NE(out.find("AC0512.xml left out"), std::string::npos) << "the file past the 512th is reported: " << out;
    EXPECT_STREQ(list.GetEntryByKind(4, 511)->id, "511");
}

}  // namespace
