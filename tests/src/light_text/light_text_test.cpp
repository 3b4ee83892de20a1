/*
 * Feeds light files, as text and in binary form, to CLightText and checks the records that come
 * out. Read takes a pointer and a length, collects up to a thousand records with the help of the
 * engine's shared work area, and runs the upgrade steps that the file's version calls for. The
 * steps depend on the file kind, the file number and the kind of each record, so many tests are
 * tables of those inputs with the values expected back. A failed read returns 0 and a successful
 * one 1, even when the file holds no records. The fixture's work area has to exist before any
 * read.
 */
#include "src/light_text/light_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/src/light_text/light_text_fixture.h"
#include "tests/support/light_file_writer.h"

namespace {

using light_text_test::ReadText;
using zelk_test::LightTextWriter;

// The area is declared before the reader, so it is built first and destroyed last, and the reader
// lives entirely within its lifetime.
class LightTextRead : public ::testing::Test {
protected:
    light_text_test::WorkArea area;
    CLightText reader;
};

// Success with nothing to store: the result is 1, but records and work stay null, so a caller must
// look at count before touching records. A file number of -1 means that the text gave none.
TEST_F(LightTextRead, ATextWithoutRecordsOrFileNumberReadsEmpty) {
    for (const std::string& text : {std::string(), std::string("FILE_LIGHT_KIND\tLIGHT_POINT\r\n")}) {
        CLightText r;
        ASSERT_EQ(ReadText(r, text), 1u);
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r.fileNo, -1);
        EXPECT_EQ(r.records, nullptr);
        EXPECT_EQ(r.work, nullptr);
    }
}

TEST_F(LightTextRead, AThousandRecordsReadAndTheNextFails) {
    LightTextWriter w;
    w.header("LIGHT_POINT", "1.16", 4);
    // Each record gets its own index as its id, so finding 999 in the last slot shows that none
    // was dropped or shifted.
    for (int i = 0; i < 1000; ++i) w.line("LIGHT_DATA {").line("\tLIGHTID\t" + std::to_string(i)).line("}");
    ASSERT_EQ(ReadText(reader, w.text()), 1u);
    ASSERT_EQ(reader.count, 1000u);
    EXPECT_EQ(reader.records[999].lightId, 999u);
    EXPECT_EQ(reader.fileNo, 4);

    // The writer still holds the first thousand records, so this line opens number 1001. That
    // fails the whole read; the thousand good records are not handed out.
    w.line("LIGHT_DATA {");
    CLightText over;
    EXPECT_EQ(ReadText(over, w.text()), 0u);
    EXPECT_EQ(over.records, nullptr);
}

TEST_F(LightTextRead, ValuesAreStoredAsTheirKeysSay) {
    struct Case {
        const char* line;
        // The getters widen each field to uint32_t, so byte fields and full words fit one table;
        // lambdas without captures convert to this pointer type.
        uint32_t (*get)(const SLightData&);
        uint32_t want;
    };
    // Byte fields keep the low eight bits: 300 - 256 = 44 and 511 - 256 = 255. Flag names are
    // combined, CHARA as 1 and STAGE as 2, split at a comma or a space, and an unknown name adds
    // nothing. SPOTFLAG, AREAFLAG and SPOT_ANGLE are read as hexadecimal, and AREAFLAG lands in
    // the same field as SPOTFLAG. Unknown kind names are not errors: they give 2 for PLIGHT_KIND
    // and 7 for LIGHT_KIND.
    const Case cases[] = {
        {"\tRED\t300", [](const SLightData& d) { return uint32_t(d.red); }, 44},
        {"\tAMBIENT_BLUE\t511", [](const SLightData& d) { return uint32_t(d.ambientBlue); }, 255},
        {"\tACTIVEFLAG\tCHARA,STAGE", [](const SLightData& d) { return d.activeFlag; }, 3},
        {"\tACTIVEFLAG\tSTAGE", [](const SLightData& d) { return d.activeFlag; }, 2},
        {"\tACTIVEFLAG\tCHARA STAGE", [](const SLightData& d) { return d.activeFlag; }, 3},
        {"\tACTIVEFLAG\tSUN", [](const SLightData& d) { return d.activeFlag; }, 0},
        {"\tSPOTFLAG\t8000000a", [](const SLightData& d) { return d.spotFlag; }, 0x8000000A},
        {"\tAREAFLAG\tff", [](const SLightData& d) { return d.spotFlag; }, 0xFF},
        {"\tSPOT_ANGLE\t2000", [](const SLightData& d) { return d.spotAngle; }, 0x2000},
        {"\tPLIGHT_KIND\tPRE_LIGHT", [](const SLightData& d) { return d.plightKind; }, 1},
        {"\tPLIGHT_KIND\tSOMETHING", [](const SLightData& d) { return d.plightKind; }, 2},
        {"\tLIGHTID\t5001", [](const SLightData& d) { return d.lightId; }, 5001},
        {"\tLIGHTID", [](const SLightData& d) { return d.lightId; }, 0},  // a missing value reads as empty
        {"\tLIGHT_KIND\tWHATEVER", [](const SLightData& d) { return d.lightKind; }, 7},
        {"\tAMBIENT_MAX\t300 \t ", [](const SLightData& d) { return d.ambientMax; }, 300},
    };
    for (const Case& c : cases) {
        LightTextWriter w;
        w.line("LIGHT_DATA {").line(c.line).line("}");
        CLightText r;
        ASSERT_EQ(ReadText(r, w.text()), 1u) << c.line;
        ASSERT_EQ(r.count, 1u);
        EXPECT_EQ(c.get(r.records[0]), c.want) << c.line;
    }
}

TEST_F(LightTextRead, VersionsRunTheStepsFromTheirIndexOn) {
    struct Case {
        const char* version;
        float intensity, intensity2;  // step 0 sets the first, step 5 the second
    };
    // The digits after the point are the index of the first step to run. Version 1.05 starts at
    // step 5, so INTENSITY keeps its 3 while INTENSITY2 becomes 1.2; 1.00 runs both steps and 1.16
    // neither. 1.2 is not in the expected form, and such a version leaves the values as read.
    const Case cases[] = {{"1.16", 3.0f, 3.0f}, {"1.05", 3.0f, 1.2f}, {"1.00", 1.2f, 1.2f}, {"1.2", 3.0f, 3.0f}};
    for (const Case& c : cases) {
        LightTextWriter w;
        w.header("LIGHT_AMBIENT", c.version, 1);
        // The record is not closed: the end of the text ends it just as well.
        w.line("LIGHT_DATA {").line("\tLIGHT_KIND\tLIGHT_DIRECT").line("\tINTENSITY\t3").line("\tINTENSITY2\t3");
        CLightText r;
        ASSERT_EQ(ReadText(r, w.text()), 1u);
        EXPECT_EQ(r.records[0].intensity, c.intensity) << c.version;
        EXPECT_EQ(r.records[0].intensity2, c.intensity2) << c.version;
    }
    EXPECT_EQ(CLightText::ParseVersion("1.16"), 16u);
    EXPECT_EQ(CLightText::ParseVersion("1.17"), kLightVersionUnknown);
    EXPECT_EQ(CLightText::ParseVersion("1.000"), kLightVersionUnknown);
    // The characters '/' and ':' stand directly before '0' and after '9', so they catch a digit
    // test that is off by one at either end.
    for (const char* text : {"1.1/", "1.1:", "1./9", "1.:0", "2.00", "1,00", "1.0 "})
        EXPECT_EQ(CLightText::ParseVersion(text), kLightVersionUnknown) << text;
    // The fixture's own reader has read nothing here, so it shows the starting value, which is
    // distinct from that of an unreadable version.
    EXPECT_EQ(reader.version, kLightVersionNone);
}

TEST_F(LightTextRead, RecordKindsAreFilteredByTheFileKind) {
    struct Case {
        const char* fileKind;  // null: no FILE_LIGHT_KIND line
        const char* recordKind;
        uint32_t result;
        uint32_t kind;
    };
    // A record kind that the file kind does not admit fails the whole read; without a file kind
    // line even an unknown name passes, as 7. The accepted spelling depends on the file too: a
    // direct-light file takes LIGHT_HEMISPHERE but refuses HEMISPHERE, while a capsule file takes
    // HEMISPHERE, and both give kind 4.
    const Case cases[] = {
        {"LIGHT_POINT", "LIGHT_DIRECT", 0, 0},         {nullptr, "LIGHT_DIRECT", 1, 0},
        {nullptr, "NONSENSE", 1, 7},                   {"LIGHT_DIRECT", "HEMISPHERE", 0, 0},
        {"LIGHT_CAPSULE", "HEMISPHERE", 1, 4},         {"LIGHT_DIRECT", "LIGHT_HEMISPHERE", 1, 4},
        {"LIGHT_SCATTER", "LIGHT_SCATTER", 1, 2},      {"LIGHT_AMBIENT", "LIGHT_POINT", 0, 0},
        {"ANIM_LIGHT", "ANIM_LIGHT", 1, 5},
    };
    for (const Case& c : cases) {
        LightTextWriter w;
        if (c.fileKind != nullptr) w.line(std::string("FILE_LIGHT_KIND\t") + c.fileKind);
        w.line("LIGHT_DATA {").line(std::string("\tLIGHT_KIND\t") + c.recordKind).line("}");
        CLightText r;
        ASSERT_EQ(ReadText(r, w.text()), c.result) << c.recordKind;
        if (c.result == 1) {
            EXPECT_EQ(r.records[0].lightKind, c.kind) << c.recordKind;
        } else {
            EXPECT_EQ(r.count, 0u);  // the index of the record being read
            EXPECT_EQ(r.records, nullptr);
        }
    }
}

TEST_F(LightTextRead, DirectionsOfADirectLightFileAreNormalised) {
    LightTextWriter w;
    w.header("LIGHT_DIRECT", "1.16", 3);
    // (0,0,2) is scaled to (0,0,1). The zero POS1 does not stay zero: it comes out pointing along
    // -z, opposite to POS.
    w.line("LIGHT_DATA {").line("\tLIGHT_KIND\tLIGHT_DIRECT").line("\tPOS\t0,0,2").line("\tPOS1\t0,0,0");
    w.line("LIGHT_DATA {").line("\tLIGHT_KIND\tLIGHT_AMBIENT").line("\tPOS\t0,3,0").line("\tPOS1\t0,0,4");
    w.line("LIGHT_DATA {").line("\tLIGHT_KIND\tLIGHT_DIRECT").line("\tPOS\t0,0,0");
    ASSERT_EQ(ReadText(reader, w.text()), 1u);
    const SLightData* r = reader.records;
    EXPECT_NEAR(r[0].pos[2], 1.0f, 1e-6f);
    EXPECT_EQ(r[0].pos[3], 0.0f);
    EXPECT_NEAR(r[0].pos1[2], -1.0f, 1e-6f);
    EXPECT_EQ(r[1].pos[1], 3.0f);             // not a kind-0 record: as given
    EXPECT_NEAR(r[1].pos1[2], 1.0f, 1e-6f);   // POS1 whatever the kind
    // Not-a-number compares unequal to everything, so this equality would also catch a division by
    // a zero length.
    for (float v : r[2].pos) EXPECT_EQ(v, 0.0f);  // a zero direction stays zero, never not-a-number
}

TEST_F(LightTextRead, LineEndsSeparatorsAndLongTokensReadAlike) {
    const std::string lf = "LIGHT_DATA {\n\tINTENSITY\t2.5\n\tLIGHT_NAME\tlamp\n}\n";
    const std::string crlf = "LIGHT_DATA {\r\n\tINTENSITY\t2.5\r\n\tLIGHT_NAME\tlamp\r\n}\r\n";
    // Trailing tabs, blanks and a stray comma must not become part of a value, and the last line
    // has no line end at all.
    const std::string trailing = "LIGHT_DATA {\n\tINTENSITY\t2.5\t\t  \n\tLIGHT_NAME\tlamp , \n}";
    for (const std::string& text : {lf, crlf, trailing}) {
        CLightText r;
        ASSERT_EQ(ReadText(r, text), 1u);
        ASSERT_EQ(r.count, 1u);
        EXPECT_EQ(r.records[0].intensity, 2.5f);
        EXPECT_STREQ(r.records[0].lightName, "lamp");
    }
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(ReadText(reader, "LIGHT_DATA\nLIGHT_NAME\t" + name40 + "\n"), 1u);
    // A name field holds 31 characters and its terminating zero, so the 40-character name is cut
    // there.
    EXPECT_EQ(std::string(reader.records[0].lightName), name40.substr(0, 31));

    SLightLine line;
    // A token also holds at most 31 characters, and the rest goes on as the next token: "KEY",
    // then 'a' to '4', then the remaining nine. The string passed in is a temporary that is gone
    // after this statement, so the tokens read below have to be copies.
    CLightText::SplitLine(("KEY " + name40).c_str(), &line);
    ASSERT_EQ(line.count, 3u);
    EXPECT_STREQ(line.tokens[2], "56789ABCD");
}

TEST_F(LightTextRead, EveryRecordIsReadWithinItsOwnLineAndRecord) {
    LightTextWriter w;
    w.line("RED\t9");  // before any record: has no record to go to
    w.line("LIGHT_DATA {");
    // The first value counts and the surplus is dropped.
    w.line("\tRED\t1\t2\t3\t4\t5\t6\t7");  // more values than a line keeps
    // The run of x is not a number, so GREEN reads as 0. The cut-off end, with its 12, must not be
    // taken for a line of its own, and BLUE on the next line must still be found.
    w.line("\tGREEN " + std::string(400, 'x') + " 12");  // longer than a line: the rest is cut
    w.line("\tBLUE\t7");
    w.line("LIGHT_DATA {");
    ASSERT_EQ(ReadText(reader, w.text()), 1u);
    ASSERT_EQ(reader.count, 2u);
    EXPECT_EQ(reader.records[0].red, 1);
    EXPECT_EQ(reader.records[0].green, 0);
    EXPECT_EQ(reader.records[0].blue, 7);
    // The second record holds nothing of the first, nor of the work area's earlier contents.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&reader.records[1]);
    // The fixture fills the work area with 0xA5 beforehand, so a record that was not cleared
    // before use would show here.
    for (uint32_t i = 0; i < sizeof(SLightData); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(LightTextRead, TheTextEndsAtItsLength) {
    const std::string text = "FILE_NO\t12\nLIGHT_DATA {\n\tRED\t5\n";
    CLightText none;
    ASSERT_EQ(none.Read(text.c_str(), 0), 1u);
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.fileNo, -1);
    CLightText part;  // only the first line lies within the length
    // "FILE_NO", a tab, "12" and the line end make 11 bytes, so the record that follows in memory
    // must not be seen.
    ASSERT_EQ(part.Read(text.c_str(), 11), 1u);
    EXPECT_EQ(part.fileNo, 12);
    EXPECT_EQ(part.count, 0u);
}

TEST_F(LightTextRead, WithoutAWorkAreaNothingIsRead) {
    // The block and its size are saved because they belong to the global context: later tests use
    // them, and the fixture releases the block when it made it. The checks are EXPECT and not
    // ASSERT so that a failure cannot return before they are put back.
    void* block = vqd::g_library_context->scratch_block;
    const uint64_t size = vqd::g_library_context->scratch_size;
    vqd::g_library_context->scratch_block = nullptr;
    EXPECT_EQ(ReadText(reader, "LIGHT_DATA\n"), 0u);
    // The block returns before the size is changed, so the second failure can come from the size
    // alone.
    vqd::g_library_context->scratch_block = block;
    vqd::g_library_context->scratch_size = 1000;  // too small for a thousand records
    EXPECT_EQ(ReadText(reader, "LIGHT_DATA\n"), 0u);
    vqd::g_library_context->scratch_size = size;
    EXPECT_EQ(ReadText(reader, "LIGHT_DATA\n"), 1u);
}

// A second read replaces the first result: one record, not three, and nothing left of the earlier
// two.
TEST_F(LightTextRead, AReaderUsedTwiceKeepsTheSecondFile) {
    ASSERT_EQ(ReadText(reader, "LIGHT_DATA\nLIGHT_DATA\n"), 1u);
    ASSERT_EQ(ReadText(reader, "LIGHT_DATA\nRED 3\n"), 1u);
    ASSERT_EQ(reader.count, 1u);
    EXPECT_EQ(reader.records[0].red, 3);
}

// ---- binary form

SLightData Sample(uint32_t id) {
    // The fields get differing values, so a record copied from a wrong offset would not compare
    // equal, and the id tells one sample from another.
    SLightData d = zelk_test::light_record();
    d.pos[0] = 1.5f;
    d.pos[3] = 2.0f;
    d.red = 10;
    d.alpha = 40;
    d.activeFlag = 2;
    d.lightId = id;
    d.intensity = 0.75f;
    d.spotFlag = 0x80000000u;
    d.pos1[2] = -4.0f;
    d.rotateY = 0x1234;
    std::strcpy(d.animLightName, "lamp.anm");
    d.userData = 77;
    return d;
}

TEST_F(LightTextRead, ABinaryFileReadsItsHeaderAndRecords) {
    zelk_test::LightBinaryHeader h;
    h.kind = 1;
    h.file_no = 100004;
    const std::string file = zelk_test::light_binary_file(h, {Sample(1), Sample(2)});
    ASSERT_EQ(reader.Read(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(reader.count, 2u);
    EXPECT_EQ(reader.fileNo, 100004);
    // The header's default version is the newest, so no upgrade step changes the records and the
    // byte comparison below can hold.
    EXPECT_EQ(reader.version, 16u);
    EXPECT_EQ(reader.fileKind, kLightUnknown);  // the binary reader leaves it
    const SLightData want = Sample(2);
    EXPECT_EQ(std::memcmp(&reader.records[1], &want, sizeof want), 0);
}

TEST_F(LightTextRead, ABinaryFileOfAnOlderVersionIsUpgradedWithItsHeaderKind) {
    zelk_test::LightBinaryHeader h;
    h.kind = 0;
    h.version = 5;
    h.file_no = 7;
    SLightData d = zelk_test::light_record();
    d.intensity2 = 9.0f;
    const std::string file = zelk_test::light_binary_file(h, {d});
    ASSERT_EQ(reader.Read(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(reader.version, 5u);
    EXPECT_EQ(reader.fileKind, kLightUnknown);
    // One record was written and three come back, so the steps add records as well as change them,
    // and count may exceed the number in the file. The steps go by the kind in the header, even
    // though fileKind stays unknown.
    ASSERT_EQ(reader.count, 3u);               // step 6: a direct-light file has three records
    EXPECT_EQ(reader.records[0].intensity2, 1.2f);  // step 5
    EXPECT_EQ(reader.records[2].lightKind, 4u);
    EXPECT_EQ(reader.records[2].red, 255);
    EXPECT_EQ(reader.records[2].ambientMax, 128u);
    // File number 7 lies in the character range, which is what lets step 14 apply.
    EXPECT_EQ(reader.records[2].shadowDeep, -1.0f);  // step 14: a character file
    const auto* added = reinterpret_cast<const uint8_t*>(&reader.records[1]);
    for (uint32_t i = 0; i < sizeof(SLightData); ++i) ASSERT_EQ(added[i], 0) << i;  // added empty
}

TEST_F(LightTextRead, BinaryHeadersThatDoNotFitTheDataAreRefused) {
    struct Case {
        int64_t count;
        uint32_t recordSize;
        size_t cut;  // bytes taken off the end
        uint32_t result;
    };
    // The file holds two records of 240 bytes. Three records, or two with one byte cut off, ask
    // for more than is there. 1001 is over the record limit even at size 0, where 1000 still
    // passes. 241 is larger than a record. 0x7FFFFFFF times 240 wraps to -240 in 32 bits, so a
    // size check on a wrapped product could let it through. A size below 240 is accepted.
    const Case cases[] = {
        {2, 240, 0, 1},    {3, 240, 0, 0},      {1001, 0, 0, 0}, {1000, 0, 0, 1}, {2, 241, 0, 0},
        {2, 240, 1, 0},    {0x7FFFFFFF, 240, 0, 0}, {2, 100, 0, 1},
    };
    for (const Case& c : cases) {
        zelk_test::LightBinaryHeader h;
        h.count = c.count;
        h.record_size = c.recordSize;
        std::string file = zelk_test::light_binary_file(h, {Sample(1), Sample(2)});
        file.resize(file.size() - c.cut);
        // A vector of exactly the file's length, so that a read past its end shows under the
        // address sanitizer.
        std::vector<uint8_t> exact(file.begin(), file.end());
        CLightText r;
        EXPECT_EQ(r.Read(exact.data(), uint32_t(exact.size())), c.result) << c.count << " " << c.recordSize;
    }
    // A short record size fills the front of each record; the rest is zero.
    zelk_test::LightBinaryHeader h;
    // Eight bytes cover the first two floats of pos. The sample's red of 10 and userData of 77 lie
    // beyond them and must read as 0.
    h.record_size = 8;
    const std::string file = zelk_test::light_binary_file(h, {Sample(1)});
    ASSERT_EQ(reader.Read(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(reader.records[0].pos[0], 1.5f);
    EXPECT_EQ(reader.records[0].red, 0);
    EXPECT_EQ(reader.records[0].userData, 0u);
    // A binary file cut inside its header fails; cut before its signature, it is text without records.
    CLightText cut;
    // At 20 bytes the data is already recognised as binary, so the incomplete header is an error;
    // at 12 bytes it is still treated as text.
    EXPECT_EQ(cut.Read(file.data(), 20), 0u);
    CLightText tiny;
    EXPECT_EQ(tiny.Read(file.data(), 12), 1u);
    EXPECT_EQ(tiny.count, 0u);
}

TEST_F(LightTextRead, UpgradeStepsChangeOnlyTheirKindsAndNumbers) {
    struct Case {
        uint32_t kind;
        int32_t fileNo;
        uint32_t version;
        uint32_t count;
        float rayleigh, mie, shadow2, decrease;
    };
    // Record 0: SHADOW_DEEP 2, RADIUS 6; record 2: SHADOW_DEEP 5.
    const Case cases[] = {
        {0, 100001, 12, 3, 0.8f, 2.0f, 5.0f, 0.0f},   // stage file: step 12, not step 14
        {0, 100000, 12, 3, 0.8f, 2.0f, 5.0f, 0.0f},   // the first stage number
        {0, 99999, 12, 3, 0.0f, 0.0f, -1.0f, 0.0f},   // the last character number
        {0, 1, 12, 3, 0.0f, 0.0f, -1.0f, 0.0f},       // character file: step 14
        {0, -1, 12, 3, 0.8f, 2.0f, 5.0f, 0.0f},       // -1 counts as large
        {6, 1, 15, 3, 0.0f, 0.0f, 5.0f, 6.0f},        // capsule: step 15
        {2, 1, 8, 2, 0.0f, 0.0f, 0.0f, 0.0f},         // scatter: step 8 keeps two records
    };
    for (const Case& c : cases) {
        zelk_test::LightBinaryHeader h;
        h.kind = c.kind;
        h.file_no = c.fileNo;
        h.version = c.version;
        std::vector<SLightData> recs(3, zelk_test::light_record());
        recs[0].shadowDeep = 2.0f;
        recs[0].radius = 6.0f;
        recs[0].intensity = 3.0f;
        recs[2].shadowDeep = 5.0f;
        // Set to 1 so that the scatter step's switching off is visible as a change.
        recs[1].enable = 1;
        const std::string file = zelk_test::light_binary_file(h, recs);
        CLightText r;
        ASSERT_EQ(r.Read(file.data(), uint32_t(file.size())), 1u);
        ASSERT_EQ(r.count, c.count) << c.kind << " " << c.fileNo;
        EXPECT_FLOAT_EQ(r.records[0].rayleighDecrease, c.rayleigh) << c.kind << " " << c.fileNo;
        EXPECT_EQ(r.records[0].mieDecrease, c.mie) << c.kind << " " << c.fileNo;
        EXPECT_EQ(r.records[0].decrease, c.decrease) << c.kind;
        // The scatter case ends with two records, so there is no third one to look at.
        if (c.count == 3) {
            EXPECT_EQ(r.records[2].shadowDeep, c.shadow2) << c.kind << " " << c.fileNo;
        }
        if (c.kind == 2) {
            // Record 0 was given intensity 3, and after step 8 record 1 has it too.
            EXPECT_EQ(r.records[1].intensity, 3.0f);
            EXPECT_EQ(r.records[1].ambientMax, 300u);
            EXPECT_EQ(r.records[1].flag, 300u);
            EXPECT_EQ(r.records[1].enable, 0u);  // the animation target starts switched off
        }
    }
}

TEST_F(LightTextRead, RecordStepsChangeOnlyTheRecordsOfTheirKind) {
    // A file of version 1.00 whose kind adds no record: steps 0 to 5 change kind-0 records, step 7 kind-1
    // records, and a record of another kind comes through them all as it was read.
    zelk_test::LightBinaryHeader h;
    h.kind = 3;
    h.version = 0;
    SLightData base = zelk_test::light_record();
    // Every value here differs from the one a step writes over it, such as 3 against 1.2 or 9
    // against 128, so a step that fails to run, or runs on the wrong record, shows up.
    base.intensity = base.intensity2 = 3.0f;
    base.ambientRed = base.ambientGreen = base.ambientBlue = base.ambientAlpha = 9;
    base.albedo = 0.5f;
    base.shadowDeep = 0.5f;
    base.plightKind = 1;
    const float pos[4] = {1, 2, 3, 0}, pos1[4] = {4, 5, 6, 0};
    std::memcpy(base.pos, pos, sizeof pos);
    std::memcpy(base.pos1, pos1, sizeof pos1);
    std::vector<SLightData> recs(3, base);
    recs[0].lightKind = 0;
    recs[1].lightKind = 1;
    recs[2].lightKind = 3;
    const std::string file = zelk_test::light_binary_file(h, recs);
    ASSERT_EQ(reader.Read(file.data(), uint32_t(file.size())), 1u);
    ASSERT_EQ(reader.count, 3u);
    const SLightData& direct = reader.records[0];
    EXPECT_EQ(direct.intensity, 1.2f);
    EXPECT_EQ(direct.intensity2, 1.2f);
    EXPECT_EQ(direct.ambientRed, 128);
    EXPECT_EQ(direct.ambientAlpha, 255);
    EXPECT_EQ(direct.albedo, 0.0f);
    EXPECT_EQ(direct.shadowDeep, 0.8f);
    // pos1 was (4,5,6); its z becomes the negated z of pos, which is 3, and is not scaled to unit
    // length.
    EXPECT_EQ(direct.pos1[2], -3.0f);
    EXPECT_EQ(direct.plightKind, 1u);  // step 7 is for kind-1 records only
    // Comparing whole records also catches changes to fields not named here. Record 1 may differ
    // from the input in plightKind alone, which step 7 sets from 1 to 0, and record 2 in nothing.
    for (uint32_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        SLightData want = base;
        want.lightKind = recs[i].lightKind;
        if (i == 1) want.plightKind = 0;
        EXPECT_EQ(std::memcmp(&reader.records[i], &want, sizeof want), 0);
    }
}

}  // namespace
