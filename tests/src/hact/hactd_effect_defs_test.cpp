/*
 * Checks how arrays of 80-byte effect definitions are converted to the host's byte order and read,
 * and how their texts are bounds-checked and copied. ConvertEffectDefinitions has to run before
 * ReadEffectDefinition and refuses the whole array on one bad offset. EffectDefFieldsIn works on a
 * definition that is already loaded and is more lenient: it drops a bad text and keeps the rest.
 * The buffers come from a writer that can produce either byte order.
 */
#include "src/hact/hact_template_effects_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/hact_effect_def_writer.h"

namespace {

using zelk_test::HactEffectDefSpec;

// The first definition gives its fields distinct values, so that a swapped or shifted field shows
// up. The second sets just a name and a type, which covers texts that are absent.
std::vector<HactEffectDefSpec> HactdTwoDefs() {
    HactEffectDefSpec a;
    a.name = "quiz_a";
    a.type = 30;
    a.required = 0x11;
    a.excluded = 0x22;
    a.set1 = 1, a.clear1 = 2, a.set2 = 4, a.clear2 = 8;
    a.s1 = "question?";
    a.s2 = "first";
    a.s3 = "second";
    a.s4 = "third";
    a.params[0] = 2;
    a.params[1] = zelk_test::HactParamFloat(1.5f);
    a.params[2] = 0xFFFF8001u;
    a.anySuccess = 7;
    HactEffectDefSpec b;
    b.name = "b";
    b.type = 5;
    return {a, b};
}

TEST(HactdEffectDefs, ConvertsEitherByteOrderAndReadsEveryField) {
    for (const bool big : {true, false}) {
        std::vector<uint8_t> buf = zelk_test::WriteHactEffectDefs(HactdTwoDefs(), big, 12);
        // 12 is where the array starts in the buffer, 2 the number of records, and the flag tells
        // which byte order the bytes are in. Both orders must read back alike afterwards.
        ASSERT_EQ(ConvertEffectDefinitions(buf.data(), buf.size(), 12, 2, big), 0) << big;
        HActEffectDefFields f;
        ASSERT_TRUE(ReadEffectDefinition(buf.data(), buf.size(), 12, &f));
        EXPECT_STREQ(f.name, "quiz_a");
        EXPECT_EQ(f.type, 30);
        EXPECT_EQ(f.required, 0x11u);
        EXPECT_EQ(f.excluded, 0x22u);
        // Packs the four masks into one number, 4 bits each: 1, 2, 4 and 8 become 0x8421, so two
        // masks read in each other's place would change it.
        EXPECT_EQ(f.set1 | f.clear1 << 4 | f.set2 << 8 | f.clear2 << 12, 0x8421u);
        EXPECT_STREQ(f.s1, "question?");
        EXPECT_STREQ(f.s2, "first");
        EXPECT_STREQ(f.s3, "second");
        EXPECT_STREQ(f.s4, "third");
        EXPECT_EQ(f.ParamInt(1), 2);
        EXPECT_FLOAT_EQ(f.ParamFloat(2), 1.5f);
        // ParamShort counts from 1, like the other readers, and takes the low 16 bits as signed:
        // 0xFFFF8001 gives 0x8001, which is -32767.
        EXPECT_EQ(f.ParamShort(3), -32767);
        EXPECT_EQ(f.anySuccess, 7);
        ASSERT_TRUE(ReadEffectDefinition(buf.data(), buf.size(), 12 + 80, &f));
        EXPECT_STREQ(f.name, "b");
        EXPECT_EQ(f.s1, nullptr);  // offset 0: no text
        EXPECT_EQ(f.type, 5);
    }
}

// Each row breaks one thing; the conversion must refuse and leave the bytes as they were.
struct HactdBadDefCase {
    const char* what;
    uint32_t def, field;
    // 64 bits wide so that INT64_MIN can't be mistaken for a raw word. -1 is a marker too: it
    // stands for an offset worked out from the buffer's size.
    int64_t value;  // new raw word; INT64_MIN: cut the buffer instead
    size_t keep;    // bytes kept when cutting
};

TEST(HactdEffectDefs, RefusesArraysAndStringsOutsideTheBuffer) {
    for (const bool big : {true, false}) {
        const std::vector<uint8_t> good = zelk_test::WriteHactEffectDefs(HactdTwoDefs(), big, 12);
        // A text offset counts from the position of its own field. For the first record at byte
        // 12, -11 in the name field leads to byte 1, and 48 in the field at 32 leads to 12 + 32 +
        // 48 = 92, the start of the second record.
        const HactdBadDefCase cases[] = {
            {"name points before the buffer", 0, 0, -100, 0},
            {"s1 points past the end", 0, 32, 100000, 0},
            {"s1 points into the records themselves", 0, 32, 48, 0},
            {"a text before the records runs into them", 0, 0, -11, 0},
            {"answer text at the last byte without terminator", 1, 44, -1, 0},
            {"array cut short", 0, 0, INT64_MIN, 12 + 80 + 40},
        };
        for (const HactdBadDefCase& c : cases) {
            std::vector<uint8_t> buf = good;
            if (c.value == INT64_MIN) {
                buf.resize(c.keep);
            } else if (c.value == -1) {
                // Point the field at the final byte and make that byte non-zero.
                buf.back() = 'x';
                const size_t pos = zelk_test::HactEffectDefFieldPos(12, c.def, c.field);
                // Subtracting the field's own position turns the last byte's index into the
                // relative offset the format stores.
                zelk_test::HactPutWord(buf, pos, uint32_t(int32_t(buf.size() - 1 - pos)), big);
            } else {
                zelk_test::HactPutWord(buf, zelk_test::HactEffectDefFieldPos(12, c.def, c.field),
                                       uint32_t(int32_t(c.value)), big);
            }
            const std::vector<uint8_t> before = buf;
            EXPECT_EQ(ConvertEffectDefinitions(buf.data(), buf.size(), 12, 2, big), -1) << c.what << " " << big;
            // Some cases break only the second record, so the bytes stay unchanged only if no swap
            // of the first one is left behind when the conversion refuses.
            EXPECT_EQ(buf, before) << c.what;
        }
    }
    // A count whose byte size overflows is refused, as is an array position past the end.
    std::vector<uint8_t> buf = zelk_test::WriteHactEffectDefs(HactdTwoDefs(), true, 0);
    EXPECT_EQ(ConvertEffectDefinitions(buf.data(), buf.size(), 0, 0xFFFFFFFFu, true), -1);
    EXPECT_EQ(ConvertEffectDefinitions(buf.data(), buf.size(), buf.size() + 1, 1, true), -1);
    HActEffectDefFields f;
    // A record takes 80 bytes, so 79 are one too few.
    EXPECT_FALSE(ReadEffectDefinition(buf.data(), 79, 0, &f));
}

TEST(HactdEffectDefs, CopiesTextsCutAndZeroFilled) {
    char out[8];
    std::memset(out, 'z', sizeof out);
    // Room for 8 characters holds 7 and the terminator, so the text is cut after g.
    CopyEffectDefText(out, sizeof out, "abcdefghij");
    EXPECT_STREQ(out, "abcdefg");
    CopyEffectDefText(out, sizeof out, "ab");
    EXPECT_STREQ(out, "ab");
    // The shorter text was written over a longer one, so the old characters after it must be gone,
    // not just hidden behind the terminator.
    for (size_t i = 2; i < sizeof out; ++i) EXPECT_EQ(out[i], 0);
    CopyEffectDefText(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
}

}  // namespace

namespace {

TEST(HactdEffectDefs, ReadsALoadedDefinitionWithItsStringsCheckedAgainstTheTable) {
    std::vector<uint8_t> buf = zelk_test::WriteHactEffectDefs(HactdTwoDefs(), false, 8);
    // s1 of the first definition points far outside the table, s2 to its last byte without a terminator.
    zelk_test::HactPutWord(buf, zelk_test::HactEffectDefFieldPos(8, 0, 32), 0x7FFFFF00u, false);
    buf.back() = 'x';
    const size_t s4 = zelk_test::HactEffectDefFieldPos(8, 0, 44);
    // Field 44 holds s4, and the last byte it now leads to is no longer zero, so reading that text
    // would run off the end of the table.
    zelk_test::HactPutWord(buf, s4, uint32_t(int32_t(buf.size() - 1 - s4)), false);
    // The table was written little-endian and is read without a conversion. Each text is judged
    // alone: s1 and s4 become null while the name, s2 and the type survive.
    const HActEffectDefFields f = EffectDefFieldsIn(buf.data() + 8, buf.data(), buf.size());
    EXPECT_STREQ(f.name, "quiz_a");
    EXPECT_EQ(f.s1, nullptr);
    EXPECT_STREQ(f.s2, "first");
    EXPECT_EQ(f.s4, nullptr);
    EXPECT_EQ(f.type, 30);
    // A definition that does not lie wholly in the table reads as empty.
    EXPECT_EQ(EffectDefFieldsIn(buf.data() + buf.size() - 40, buf.data(), buf.size()).type, -1);
    EXPECT_EQ(EffectDefFieldsIn(buf.data(), buf.data() + 8, buf.size() - 8).type, -1);
}

}  // namespace
