/*
 * Builds section images with ChaseSectionWriter in both byte orders and runs
 * PrepareChaseSectionImage over them, which either turns the bytes to host order in place or
 * refuses them unchanged. Once an image is prepared, ChaseSectionRecord finds a record by its
 * table index, so the tests prepare first and read afterwards. The offsets they compute rest on
 * one layout: 96 bytes of head, a table of 4-byte offsets, then the records. The last tests cover
 * the name derived from a path and whole sections loaded from disk, where the result can be read
 * only after Pump.
 */
#include "src/chase/chase_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/chase_section_writer.h"

namespace {

using zelk_test::ChaseSectionWriter;

// The order of the calls fixes the record indexes other tests use. Link fills a text in the head
// and takes no table entry, so the path point is record 0, the chaser 6, the path link 14 and the
// walker setting 15. Inserting a call in the middle shifts the later indexes.
ChaseSectionWriter EveryKind() {
    ChaseSectionWriter w;
    w.Link("other_script.bin")
        .PathPoint(11, {1, 2, 3, 0.5f}, 1, 0x08000005)
        .Area(12, {4, 5, 6, 0}, {1, 2, 3, 0}, 30)
        .Shutter(13, {7, 8, 9, 0}, 2.5f, 90)
        .Arm(14, {1, 1, 1, 0}, "bottle", 1, {0, 0.5f, 0, 0.5f})
        .Bare(5, 16)
        .PathDefinition(17, 2, 11)
        .Chaser(18, {3, 0, 3, 0}, "runner", "c_am_runner", 175, 2, 9, 0x12344000, 0x36000018, "tail name")
        .VoiceLine(19, 3, 7)
        .FlagToken("group_a", 1)
        .Operator(21)
        .Number(-5)
        .String("player")
        .Name("intersect")
        .FreePathPoint(20, {9, 9, 9, 1}, 0x101, 0x10042)
        .PathLink(21, 0x08000001, 0x08000002, 3, 0x10, 0x20)
        .WalkerSetting(22, {2, 0, 2, 0}, 0x01020304, 1, 0x07000042)
        .Walker(23, {5, 0, 5, 0}, "walker_a");
    return w;
}

TEST(ChaseSectionImage, BigAndLittleEndianFilesPrepareToTheSameRecords) {
    const ChaseSectionWriter w = EveryKind();
    // Both images come from the same writer, so they may differ in byte order but not in length or
    // in where a record lies.
    std::vector<uint8_t> big = w.Build(true), little = w.Build(false);
    ASSERT_EQ(big.size(), little.size());
    // The header words the system does not read are still turned to host order.
    for (const size_t at : {size_t(8), size_t(12), size_t(20), size_t(24), size_t(28)})
        for (size_t k = 0; k < 4; ++k) {
            // At offset 8 the little image gets 33, 34, 35, 36 and the big one the same four
            // mirrored, so both words mean 0x24232221. A word left unswapped would show up in the
            // final comparison.
            const uint8_t byte = uint8_t(at * 4 + k + 1);  // no word reads the same both ways
            little[at + k] = byte;
            big[at + 3 - k] = byte;
        }
    ASSERT_TRUE(PrepareChaseSectionImage(big.data(), big.size()));
    ASSERT_TRUE(PrepareChaseSectionImage(little.data(), little.size()));
    // This byte tells the two files apart on disk, so it is levelled before the comparison. After
    // that a single differing byte means a field that was swapped wrongly or not at all.
    big[5] = little[5];  // the byte-order flag itself
    EXPECT_EQ(big, little);

    // The comparison above cannot notice a mistake made alike in both images, so a few fields are
    // also checked against the values given to the writer.
    const auto* chaser = reinterpret_cast<const ChaserRecord*>(ChaseSectionRecord(little.data(), 6));
    ASSERT_NE(chaser, nullptr);
    EXPECT_EQ(chaser->head.type, uint32_t(kChaseChaserRecord));
    EXPECT_EQ(chaser->head.word3, -1);  // the file's 7 is replaced at load
    EXPECT_EQ(chaser->value80, 175);
    EXPECT_EQ(chaser->byte83, 9);
    EXPECT_EQ(chaser->heading, 0x12344000u);
    EXPECT_EQ(chaser->controlEntityId, 0x36000018u);
    EXPECT_STREQ(chaser->name, "tail name");
    // This record is taken from the image that was built big-endian, the chaser above from the
    // little-endian one, so named fields are read from both.
    const auto* link = reinterpret_cast<const PathLinkRecord*>(ChaseSectionRecord(big.data(), 14));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->masks[0], 0x10);
    EXPECT_EQ(link->masks[1], 0x20);
    const auto* area = reinterpret_cast<const AreaRecord*>(ChaseSectionRecord(big.data(), 1));
    // The writer was given the yaw as 30 and the record holds it as a float, so a swap of the
    // wrong width would spoil it.
    EXPECT_EQ(area->yawDegrees, 30.0f);
    EXPECT_EQ(area->head.position[2], 6.0f);
    const auto* setting = reinterpret_cast<const WalkerSettingRecord*>(ChaseSectionRecord(big.data(), 15));
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->seed, 0x01020304u);
    EXPECT_EQ(setting->flags, 1u);
    EXPECT_EQ(setting->entityId, 0x07000042u);
}

TEST(ChaseSectionImage, ZeroEntriesYieldNoRecordAndLaterOnesStillResolve) {
    ChaseSectionWriter w;
    // Entry 1 is a zero offset between two real ones. It keeps its index, so the point with id 3
    // stays at index 2 instead of moving up.
    w.PathPoint(1, {}).Empty().PathPoint(3, {}, 1);
    for (bool big : {true, false}) {
        std::vector<uint8_t> image = w.Build(big);
        ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        EXPECT_NE(ChaseSectionRecord(image.data(), 0), nullptr);
        EXPECT_EQ(ChaseSectionRecord(image.data(), 1), nullptr);
        ASSERT_NE(ChaseSectionRecord(image.data(), 2), nullptr);
        EXPECT_EQ(ChaseSectionRecord(image.data(), 2)->id, 3u);
        EXPECT_EQ(ChaseSectionRecord(image.data(), 3), nullptr);  // past the count
    }
}

// Every malformed image is refused whole and left as it was.
TEST(ChaseSectionImage, RefusesBadImagesUntouched) {
    // The sound image the cases below spoil one at a time: a path point of 48 bytes at offset 104
    // and a string token at 152, whose text starts after its 32-byte header.
    ChaseSectionWriter good;
    good.PathPoint(1, {}).String("abc");
    const size_t table = 96 + 2 * 4;
    const size_t second = table + 48;  // the string token's record
    // The options hold, in order, a count to claim, pairs of table index and offset to write
    // there, and a length to cut the image to. A -1 keeps what the writer worked out itself.
    struct Case {
        const char* what;
        ChaseSectionWriter::Options options;
    };
    // Traced with the table ending at 104: offset 96 is the table's own first entry, 154 is off
    // the 4-byte grid, and 120 lies inside the path point at 104 to 151. A cut at 144 takes the
    // path point's last 8 bytes, and one at 187 keeps "abc" but loses its terminator.
    const Case cases[] = {
        {"short header", {-1, {}, 95}},
        {"count past the end", {1000, {}, -1}},
        {"offset past the end", {-1, {{1, 100000}}, -1}},
        {"offset into the table", {-1, {{1, 96}}, -1}},
        {"offset not aligned", {-1, {{1, uint32_t(second + 2)}}, -1}},
        {"records overlap", {-1, {{1, uint32_t(table + 16)}}, -1}},
        {"record cut", {-1, {}, int64_t(table + 40)}},
        {"text without end", {-1, {}, int64_t(second + 32 + 3)}},
    };
    for (bool big : {true, false})
        for (const Case& c : cases) {
            std::vector<uint8_t> image = good.Build(big, c.options);
            // The copy is compared after the refusal. It catches a preparation that swaps some
            // words first and finds the error later, which would leave an image half in each byte
            // order.
            const std::vector<uint8_t> before = image;
            EXPECT_FALSE(PrepareChaseSectionImage(image.data(), image.size())) << c.what << " big " << big;
            EXPECT_EQ(image, before) << c.what;
        }
    ChaseSectionWriter unknown;
    // The record is otherwise whole, so its type number, 17, is what gets it refused.
    unknown.Bare(17, 1);
    std::vector<uint8_t> image = unknown.Build(false);
    EXPECT_FALSE(PrepareChaseSectionImage(image.data(), image.size()));
    ChaseSectionWriter longLink;
    longLink.Link(std::string(63, 'x'));
    image = longLink.Build(false);
    // The link text fills bytes 32 to 95 of the head. The writer got 63 letters and so had room
    // for a terminator; overwriting all 64 bytes removes it, and the text would run on into the
    // table.
    std::memset(image.data() + 32, 'x', 64);
    EXPECT_FALSE(PrepareChaseSectionImage(image.data(), image.size()));
    // A null image of length 0 has to be refused by its size before a header byte is read.
    EXPECT_FALSE(PrepareChaseSectionImage(nullptr, 0));
}

// A record of every type cut one byte short of its fixed part (the texts at the end excluded) is refused; the
// whole record is taken.
TEST(ChaseSectionImage, EveryRecordTypeNeedsItsWholeFixedPart) {
    struct Case {
        const char* what;
        uint32_t fixed;  // the header and the fields of the type's layout
        // A plain function pointer is enough because the lambdas below capture nothing; each adds
        // exactly one record to the writer it is given.
        void (*add)(ChaseSectionWriter&);
    };
    // The sizes count from the start of the record's header. For the string and name tokens that
    // is the 32-byte header alone, as their text is the open-ended part; the chaser's 112 likewise
    // leave out its closing name.
    const Case cases[] = {
        {"path point", 48, [](ChaseSectionWriter& w) { w.PathPoint(1, {1, 2, 3, 1}, 1); }},
        {"area", 48, [](ChaseSectionWriter& w) { w.Area(2, {}, {1, 1, 1, 0}, 10); }},
        {"shutter", 48, [](ChaseSectionWriter& w) { w.Shutter(3, {}, 2, 90); }},
        {"arm", 68, [](ChaseSectionWriter& w) { w.Arm(4, {}, "bottle", 1); }},
        {"walker setting", 44, [](ChaseSectionWriter& w) { w.WalkerSetting(5, {}, 9, 0); }},
        {"header only", 32, [](ChaseSectionWriter& w) { w.Bare(5, 6); }},
        {"walker", 68, [](ChaseSectionWriter& w) { w.Walker(7, {}, "walker_a"); }},
        {"path definition", 40, [](ChaseSectionWriter& w) { w.PathDefinition(8, 0, 0); }},
        {"chaser", 112, [](ChaseSectionWriter& w) { w.Chaser(9, {}, "a", "b", 1, 2, 3, 4, 5, "c"); }},
        {"voice line", 40, [](ChaseSectionWriter& w) { w.VoiceLine(10, 0, 1); }},
        {"flag token", 108, [](ChaseSectionWriter& w) { w.FlagToken("group_a", 1); }},
        {"operator token", 36, [](ChaseSectionWriter& w) { w.Operator(3); }},
        {"number token", 36, [](ChaseSectionWriter& w) { w.Number(7); }},
        {"string token", 32, [](ChaseSectionWriter& w) { w.String("abc"); }},
        {"name token", 32, [](ChaseSectionWriter& w) { w.Name("difficulty"); }},
        {"free path point", 40, [](ChaseSectionWriter& w) { w.FreePathPoint(11, {}, 1); }},
        {"path link", 48, [](ChaseSectionWriter& w) { w.PathLink(12, 1, 2, 0, 1, 1); }},
    };
    for (bool big : {true, false})
        for (const Case& c : cases) {
            ChaseSectionWriter w;
            c.add(w);
            std::vector<uint8_t> whole = w.Build(big);
            // One record means one table entry, so the record starts at 96 + 4 = 100.
            const size_t recordAt = 96 + 4;
            // Guards the iterator arithmetic below, which would run past the vector if the writer
            // made a shorter record than the table states.
            ASSERT_GE(whole.size(), recordAt + c.fixed) << c.what;
            // For the path point this keeps 100 + 48 - 1 = 147 bytes, so just the last byte of its
            // last field is gone.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(recordAt + c.fixed - 1));
            const std::vector<uint8_t> before = cut;
            EXPECT_FALSE(PrepareChaseSectionImage(cut.data(), cut.size())) << c.what << " big " << big;
            EXPECT_EQ(cut, before) << c.what;
            // Accepting the uncut image shows that the missing byte caused the refusal and not
            // something else in the record.
            EXPECT_TRUE(PrepareChaseSectionImage(whole.data(), whole.size())) << c.what << " big " << big;
        }
}

// Tables and records that would make the preparation read or swap bytes it does not own.
TEST(ChaseSectionImage, RefusesRecordsOutsideTheirOwnBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> (*make)(bool big);
    };
    const Case cases[] = {
        // The bytes past the image are zero: a table running into them would read as empty entries.
        {"table one entry past the image",
         [](bool big) {
             ChaseSectionWriter w;
             w.Empty();
             // One empty entry makes an image of 100 bytes, while the claimed count of 2 needs a
             // table up to 104.
             return w.Build(big, {2, {}, -1});
         }},
        // The last table entry is zero, so it reads as a path point record.
        {"record on the table's last entry",
         [](bool big) {
             ChaseSectionWriter w;
             w.PathPoint(1, {}).Empty();
             // Entry 0 is pointed at offset 100, the table's second and last entry. The table ends
             // at 104, so the record would begin inside it.
             return w.Build(big, {-1, {{0, 96 + 4}}, -1});
         }},
        {"record off the 4-byte grid",
         [](bool big) {
             ChaseSectionWriter w;
             w.PathPoint(1, {}).PathPoint(2, {}, 1);
             const uint32_t second = 96 + 8 + 48;
             // The entry names 154 instead of 152, and the insertion below moves the record there
             // too. The record is therefore complete where the entry says, which leaves its
             // alignment as the reason to refuse it.
             std::vector<uint8_t> image = w.Build(big, {-1, {{1, second + 2}}, -1});
             image.insert(image.begin() + second, 2, 0);  // the second record, whole, two bytes later
             return image;
         }},
        // The string's terminator is the first byte of the record the second entry names.
        {"text ending inside the next record",
         [](bool big) {
             ChaseSectionWriter w;
             w.String("abcd").PathPoint(1, {});
             // The string starts at 104 and its text at 136, so "abcd" ends with a terminator at
             // 140, the very offset written into entry 1. The two records share that byte.
             return w.Build(big, {-1, {{1, 96 + 8 + 36}}, -1});
         }},
    };
    for (bool big : {true, false})
        for (const Case& c : cases) {
            std::vector<uint8_t> image = c.make(big);
            // The size is taken before the vector grows, so the eight zero bytes are readable
            // memory but not part of the image handed over.
            const size_t size = image.size();
            image.resize(size + 8, 0);
            const std::vector<uint8_t> before = image;
            EXPECT_FALSE(PrepareChaseSectionImage(image.data(), size)) << c.what << " big " << big;
            EXPECT_EQ(image, before) << c.what;
        }
}

TEST(ChaseSectionImage, AnIndexAtTheCountYieldsNoRecord) {
    // The word after the table is the first record's type, which must not be taken for an entry.
    ChaseSectionWriter w;
    // A string is used because a path point's type word is zero: read as a table entry it would
    // pass for an empty one and hide a missing check of the index.
    w.String("abc");
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    ASSERT_NE(ChaseSectionRecord(image.data(), 0), nullptr);
    EXPECT_EQ(ChaseSectionRecord(image.data(), 1), nullptr);
}

TEST(ChaseSectionName, DropsTheProjectsFolderLowerCasesAndBounds) {
    struct Case {
        std::string path, want;
    };
    // A path shorter than the folder prefix and one from another folder both keep their folders.
    // In the last case 80 letters are cut to 63, which leaves the last byte for the terminator.
    const Case cases[] = {
        {"data/chase/projects/Chase01_PATH_easy.bin", "chase01_path_easy.bin"},
        {"data/chase/proj", "data/chase/proj"},
        {"other/X.bin", "other/x.bin"},
        {"data/chase/projects/" + std::string(80, 'A'), std::string(63, 'a')},
    };
    for (const Case& c : cases) {
        char name[kChaseSectionNameBytes];
        ChaseSectionNameFromPath(name, c.path.c_str());
        EXPECT_EQ(std::string(name), c.want) << c.path;
    }
}

// The base fixture supplies the temporary folder and Pump, which carries pending loads through.
class ChaseSectionLoad : public file_test::Loaders {};

TEST_F(ChaseSectionLoad, ALoadedSectionReadsItsRecordsAndAFailedOneRunsEmpty) {
    ChaseSectionWriter w;
    // The empty entry counts as one of the four records but not as a path point, although both
    // would read as zero. The free path point has a type of its own, so one path point is counted.
    w.Link("a_script.bin").PathPoint(1, {}, 1).Empty().FreePathPoint(2, {}, 1).Bare(5, 3);
    const std::string path = dir.write("c_path_easy.bin", std::string(reinterpret_cast<const char*>(w.Build(true).data()),
                                                                   w.Build(true).size()));
    std::unique_ptr<CFileChaseProject> section(CreateChaseProjectSection(kChaseSectionPath, path.c_str()));
    ASSERT_NE(section, nullptr);
    Pump();
    ASSERT_TRUE(section->IsLoaded());
    EXPECT_EQ(section->GetRecordCount(), 4u);
    EXPECT_EQ(section->CountRecordsOfType(kChasePathPointRecord), 1u);
    EXPECT_EQ(section->CountRecordsOfType(kChaseUnnamedRecord), 1u);
    EXPECT_STREQ(section->GetLinkName(), "a_script.bin");
    EXPECT_EQ(section->GetFirstStartNodeId(), 1u);

    std::unique_ptr<CFileChaseProject> missing(CreateChaseProjectSection(kChaseSectionArm, dir.file("none.bin").c_str()));
    Pump();
    EXPECT_TRUE(missing->IsLoaded());  // the mission does not wait for ever
    EXPECT_EQ(missing->GetRecordCount(), 0u);
    EXPECT_EQ(missing->GetRecord(0), nullptr);
    EXPECT_EQ(missing->IsReady(), 1);

    // The file exists and is read, but its count of 1000 gets it refused. The section then ends up
    // like the missing one: loaded, without records and with an empty link name.
    const std::vector<uint8_t> bad = w.Build(false, {1000, {}, -1});
    const std::string badPath = dir.write("bad_path.bin", std::string(bad.begin(), bad.end()));
    std::unique_ptr<CFileChaseProject> refused(CreateChaseProjectSection(kChaseSectionPath, badPath.c_str()));
    Pump();
    EXPECT_TRUE(refused->IsLoaded());
    EXPECT_EQ(refused->GetRecordCount(), 0u);
    EXPECT_STREQ(refused->GetLinkName(), "");

    // Kinds outside the known range give no section at all, even though the file at this path is
    // good.
    EXPECT_EQ(CreateChaseProjectSection(7, path.c_str()), nullptr);
    EXPECT_EQ(CreateChaseProjectSection(-1, path.c_str()), nullptr);
}

}  // namespace
