#include "src/fighter/name_key.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Key = std::array<uint8_t, 32>;

Key KeyOf(const char* name) {
    Key k;
    MakeNameKey(k.data(), name);
    return k;
}

TEST(NameKey, TwoLetterNameGivesItsSumThenTheFoldedBytes) {
    const Key k = KeyOf("Ab");
    Key want{};
    want[0] = 0xC3;
    want[2] = 0x61;
    want[3] = 0x62;
    EXPECT_EQ(k, want);
    EXPECT_EQ(KeyOf(""), Key{});
    EXPECT_EQ(KeyOf(nullptr), Key{});
}

TEST(NameKey, CapitalsFoldUnlessTheByteBeforeIsALeadByte) {
    struct Case {
        const char* name;
        uint8_t third;  // key byte of the name's second byte
    };
    const Case cases[] = {
        {"\x82" "A", 'A'},   // second byte of a double-byte character stays
        {"\x7F" "A", 'a'},   // a byte below 0x80 does not protect it
        {"\xFF" "Z", 'Z'},
        {"\x82\x82" "A", 0x82},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyOf(c.name)[3], c.third) << int(uint8_t(c.name[0]));
    EXPECT_EQ(KeyOf("\x82\x82" "A")[4], 'A');  // the test looks at the raw byte before
    EXPECT_EQ(KeyOf("C_EM_DEFAULT"), KeyOf("c_em_default"));
}

TEST(NameKey, OnlyTheFirstThirtyBytesCountAndNothingPastTheTerminatorIsRead) {
    const char* a = "abcdefghijklmnopqrstuvwxyz0123XYZ";
    const char* b = "abcdefghijklmnopqrstuvwxyz0123---";
    EXPECT_EQ(KeyOf(a), KeyOf(b));
    // A name at the end of a buffer with no readable byte after its terminator (ASan checks the read).
    char* tight = new char[3];
    std::memcpy(tight, "Hi", 3);
    const Key k = KeyOf(tight);
    delete[] tight;
    EXPECT_EQ(k[2], 'h');
    EXPECT_EQ(k[3], 'i');
    EXPECT_EQ(k[0], uint8_t('h' + 'i'));
}

TEST(NameKey, KeysOrderBySumFirstThenByBytes) {
    const Key b = KeyOf("b"), aa = KeyOf("aa"), ab = KeyOf("ab"), ba = KeyOf("ba");
    EXPECT_LT(CompareNameKeys(b.data(), aa.data()), 0);  // sum 0x62 before 0xC2 although 'b' > 'a'
    EXPECT_GT(CompareNameKeys(aa.data(), b.data()), 0);
    EXPECT_LT(CompareNameKeys(ab.data(), ba.data()), 0);  // equal sums: the bytes decide
    EXPECT_EQ(CompareNameKeys(ab.data(), KeyOf("AB").data()), 0);
}

}  // namespace
