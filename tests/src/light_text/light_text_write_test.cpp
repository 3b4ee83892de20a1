/*
 * Round-trip and failure tests for the light file writers. Lights() builds four records, WriteText
 * or WriteBinary puts them in a file in the temporary directory, and a CLightText loads that file
 * again. Whole records are then compared with memcmp against a copy of the input, patched first
 * where the format drops or alters a field. The other tests look at raw file contents or at return
 * values, where 1 means success and 0 failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/light_text/light_text.h"
#include "tests/src/light_text/light_text_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/light_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

class LightTextWrite : public zelk_test::FileSystemTest {
protected:
    light_text_test::WorkArea area;
    zelk_test::TempDir dir;
};

// Lights of every kind with every field set, as the tools would hand them to a writer.
std::vector<SLightData> Lights() {
    std::vector<SLightData> out;
    for (uint32_t i = 0; i < 4; ++i) {
        // The round trips compare every byte of a record, so fields not assigned below keep what
        // light_record() gave them and must survive the file as well.
        SLightData d = zelk_test::light_record();
        // The fractions used here and below are sums of powers of two, which decimal text can
        // carry exactly. A value such as 0.1 could make the byte comparison depend on rounding.
        d.pos[0] = 1.25f + float(i);
        d.pos[1] = -2.5f;
        d.pos[2] = 0.125f;
        d.pos[3] = 7.0f;
        d.lightKind = i == 3 ? kLightCapsule : i;
        d.red = uint8_t(10 + i);
        d.green = 200;
        d.blue = 255;
        d.alpha = 1;
        d.activeFlag = i % 3;  // 0, 1, 2, 0
        d.lightId = 5000 + i;
        d.enable = 1;
        d.ambientRed = 1;
        d.ambientGreen = 2;
        d.ambientBlue = 3;
        d.ambientAlpha = 4;
        d.intensity = 1.5f;
        d.decrease = 0.25f;
        d.radius = 12.0f;
        d.ambientMax = 300;
        d.plightKind = i;  // 0, 1, 2, 3
        d.flag = 9;
        d.priority = 3;
        d.spotFlag = 0x8000000A;
        d.rayleighDecrease = 0.75f;
        d.mieDecrease = 0.25f;
        d.hg = 0.0625f;
        d.albedo = 0.5f;
        d.shadowDeep = 0.875f;
        d.intensity2 = 2.0f;
        d.pos1[0] = 3.0f;
        d.pos1[3] = 5.0f;
        d.spotAngle = 0x2000;
        d.rotateY = 0xC000;
        std::strcpy(d.animLightName, "neon_a.anm");
        std::strcpy(d.lightName, "sign");
        d.userData = 99;
        out.push_back(d);
    }
    return out;
}

TEST_F(LightTextWrite, ATextFileReadsBackWithTheKnownDifferences) {
    const std::vector<SLightData> lights = Lights();
    const std::string path = dir.file("lights.txt");
    // The file kind is an argument of its own and need not match the records, whose kinds here are
    // 0, 1, 2 and capsule.
    ASSERT_EQ(CLightText::WriteText(kLightCapsule, path.c_str(), lights.data(), uint32_t(lights.size()), 42), 1u);
    CLightText r;
    ASSERT_EQ(r.Load(path.c_str()), 1u);
    EXPECT_EQ(r.fileKind, kLightCapsule);
    EXPECT_EQ(r.version, 16u);
    EXPECT_EQ(r.fileNo, 42);
    ASSERT_EQ(r.count, lights.size());
    for (uint32_t i = 0; i < r.count; ++i) {
        SLightData want = lights[i];
        // The known differences of the text form: no w components, no USERDATA, ACTIVEFLAG 0 written as
        // both bits, and every PLIGHT_KIND above 1 read back as 2.
        want.pos[3] = 0.0f;
        want.pos1[3] = 0.0f;
        want.userData = 0;
        // Records 0 and 3 have ACTIVEFLAG 0 and so come back as 3. Record 3 also has PLIGHT_KIND
        // 3, which comes back as 2, while record 2 already holds 2.
        if (want.activeFlag == 0) want.activeFlag = 3;
        if (want.plightKind > 1) want.plightKind = 2;
        EXPECT_EQ(std::memcmp(&r.records[i], &want, sizeof want), 0) << "record " << i;
    }
}

TEST_F(LightTextWrite, NamesThatFillTheirFieldAreWrittenWhole) {
    // Both name fields hold 32 characters and no terminator: the text form writes all 32, nothing more.
    std::vector<SLightData> lights = Lights();
    std::memset(lights[0].animLightName, 'N', sizeof lights[0].animLightName);
    std::memset(lights[0].lightName, 'L', sizeof lights[0].lightName);
    ASSERT_EQ(CLightText::WriteText(kLightPoint, dir.file("names.txt").c_str(), lights.data(), 1, 3), 1u);
    const std::string text = dir.read("names.txt");
    // The line end directly after the 32nd character is what shows that the writer stops at the
    // field size; looking for a terminator would run on into the bytes behind the field.
    EXPECT_NE(text.find("\tANIM_LIGHT_NAME\t" + std::string(32, 'N') + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tLIGHT_NAME\t" + std::string(32, 'L') + "\r\n"), std::string::npos);
}

TEST_F(LightTextWrite, ADirectLightTextFileComesBackNormalised) {
    std::vector<SLightData> lights(1, zelk_test::light_record());
    // The length along y is 4, so POS y is expected back as -4 / 4 = -1, and POS1 y as +1.
    lights[0].pos[1] = -4.0f;  // POS1 left zero
    const std::string path = dir.file("direct.txt");
    ASSERT_EQ(CLightText::WriteText(kLightDirect, path.c_str(), lights.data(), 1, 100003), 1u);
    CLightText r;
    ASSERT_EQ(r.Load(path.c_str()), 1u);
    EXPECT_NEAR(r.records[0].pos[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r.records[0].pos1[1], 1.0f, 1e-6f);  // a zero POS1 becomes the opposite of POS
}

TEST_F(LightTextWrite, ABinaryFileReadsBackWithTheKnownDifferences) {
    const std::vector<SLightData> lights = Lights();
    const std::string path = dir.file("lights.lgt");
    ASSERT_EQ(CLightText::WriteBinary(kLightPoint, path.c_str(), lights.data(), uint32_t(lights.size()), -5), 1u);
    CLightText r;
    ASSERT_EQ(r.Load(path.c_str()), 1u);
    EXPECT_EQ(r.fileNo, -5);
    EXPECT_EQ(r.version, 16u);
    ASSERT_EQ(r.count, lights.size());
    for (uint32_t i = 0; i < r.count; ++i) {
        // The binary form keeps the w components, USERDATA, ACTIVEFLAG and PLIGHT_KIND as they
        // were, so just the kind and the light name are patched.
        SLightData want = lights[i];
        want.lightKind = 0;  // not stored
        std::memset(want.lightName, 0, sizeof want.lightName);
        EXPECT_EQ(std::memcmp(&r.records[i], &want, sizeof want), 0) << "record " << i;
    }
}

TEST_F(LightTextWrite, ZeroRecordsWriteTheFileLinesOrTheHeaderAlone) {
    const std::string text = dir.file("empty.txt");
    const std::string bin = dir.file("empty.lgt");
    // A null record pointer is accepted as long as the count is 0.
    ASSERT_EQ(CLightText::WriteText(kLightScatter, text.c_str(), nullptr, 0, 3), 1u);
    ASSERT_EQ(CLightText::WriteBinary(kLightScatter, bin.c_str(), nullptr, 0, 3), 1u);
    EXPECT_EQ(dir.read("empty.txt"), "FILE_LIGHT_KIND\tLIGHT_SCATTER\r\nLightVersion 1.16\r\nFILE_NO\t3\r\n");
    const std::string header = dir.read("empty.lgt");
    ASSERT_EQ(header.size(), 28u);
    // The name has seven letters; length 8 takes in the closing zero byte. The explicit lengths
    // below matter too, since a string built from a plain literal would end at its first zero.
    // Numbers are stored most significant byte first, so 00 00 00 10 is version 16.
    EXPECT_EQ(header.substr(8, 8), std::string("lgt_bin", 8));
    EXPECT_EQ(header.substr(0, 8), std::string("\0\0\0\2\0\0\0\x10", 8));
    EXPECT_EQ(header.substr(16, 12), std::string("\0\0\0\3\0\0\0\0\0\0\0\xF0", 12));
}

TEST_F(LightTextWrite, KindsAboveSixStopTheTextWrite) {
    const std::string path = dir.file("bad.txt");
    EXPECT_EQ(CLightText::WriteText(7, path.c_str(), nullptr, 0, 1), 0u);
    EXPECT_EQ(dir.read("bad.txt"), "");

    std::vector<SLightData> lights = Lights();
    lights[1].lightKind = 9;
    // Records are checked as they are written, not beforehand, so a 0 return can leave a partial
    // file behind. Record 1 fails after record 0 is complete, and record 2 is never reached.
    ASSERT_EQ(CLightText::WriteText(kLightCapsule, path.c_str(), lights.data(), 3, 1), 0u);
    const std::string written = dir.read("bad.txt");
    const std::string tail = "}\r\nLIGHT_DATA {\r\n";
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);  // the first record, then the second's opening
}

TEST_F(LightTextWrite, FilesThatCannotBeCreatedOrWrittenFail) {
    const std::vector<SLightData> lights = Lights();
    const std::string missing = dir.file("no/such/folder/x.txt");
    EXPECT_EQ(CLightText::WriteText(0, missing.c_str(), lights.data(), 1, 1), 0u);
    EXPECT_EQ(CLightText::WriteBinary(0, missing.c_str(), lights.data(), 1, 1), 0u);
    // A device that refuses every byte: the writers see that the writes failed.
    EXPECT_EQ(CLightText::WriteText(0, "/dev/full", lights.data(), 1, 1), 0u);
    // Opening this Linux device succeeds and the error appears only when bytes reach it, so a
    // writer that checked the open alone would return 1 here.
    EXPECT_EQ(CLightText::WriteBinary(0, "/dev/full", lights.data(), 1, 1), 0u);
}

TEST_F(LightTextWrite, LoadingAMissingOrBrokenPathFails) {
    CLightText r;
    // A marker value: a failed Load resets the file kind but leaves the count alone, so callers
    // must go by the return value and not by the count.
    r.count = 5;
    EXPECT_EQ(r.Load(dir.file("absent.txt").c_str()), 0u);
    EXPECT_EQ(r.fileKind, 0u);
    EXPECT_EQ(r.count, 5u);  // unchanged

    zelk_test::LightBinaryHeader h;
    h.count = 3;  // more than the file holds
    dir.write("short.lgt", zelk_test::light_binary_file(h, {zelk_test::light_record()}));
    CLightText s;
    EXPECT_EQ(s.Load(dir.file("short.lgt").c_str()), 0u);
    EXPECT_EQ(s.records, nullptr);
}

}  // namespace
