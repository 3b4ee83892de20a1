/*
 * Checks how signed 32-bit amounts become display text in two styles: Japanese, with groups of
 * four digits marked 億 and 万, and western, with a comma at every third digit. The kind argument
 * picks the unit, such as 円 or 枚 after the number or a backslash before it. Two helpers give the
 * formatters a roomy buffer and return a string, so tables of cases compare by value. Other tests
 * call the functions directly to check returned lengths and cut-off output.
 */
#include "src/util/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string Japanese(int32_t amount, int32_t kind, bool omit, bool padded = true) {
    char buffer[64];
    FormatLargeNumberJapanese(buffer, sizeof buffer, amount, kind, omit, padded);
    return buffer;
}

std::string Western(int32_t amount, int32_t kind) {
    char buffer[64];
    FormatLargeNumberWestern(buffer, sizeof buffer, amount, kind, false);
    return buffer;
}

}  // namespace

TEST(FormatLargeNumber, JapaneseStyle) {
    struct Case {
        int32_t amount;
        int32_t kind;
        bool omit;
        const char* want;
    };
    // Zero groups are left out from the end only: 100000001 keeps its 0000万 because the group
    // after it is not zero, while 123450000 loses its last group. INT_MIN is here because its
    // magnitude, 2147483648, does not fit in int32_t.
    const Case cases[] = {
        {12345, 0, false, "1万2345円"},
        {10000, 0, true, "1万円"},
        {10000, 0, false, "1万0000円"},
        {123456789, 0, false, "1億2345万6789円"},
        {100000000, 0, true, "1億円"},
        {123450000, 0, true, "1億2345万円"},
        {100000001, 0, true, "1億0000万0001円"},
        {9999, 5, false, "9999円"},
        {50000, 2, false, "5万0000点"},
        {50000, 2, true, "5万0000点"},        // only money drops zero groups
        {9999, 11, false, "9999発"},
        {123456789, 1, false, "12345万6789枚"},  // no hundred-million form outside money
        {0, 0, false, "0円"},
        {-12345, 0, false, "-1万2345円"},
        {INT_MIN, 0, false, "-21億4748万3648円"},
    };
    for (const Case& c : cases) EXPECT_EQ(Japanese(c.amount, c.kind, c.omit), c.want) << c.amount << " " << c.kind;
}

TEST(FormatLargeNumber, JapaneseUnpaddedGroups) {
    // 100010001 splits into 1, 0001 and 0001, and each group loses its leading zeros.
    EXPECT_EQ(Japanese(100010001, 0, false, false), "1億1万1円");
    EXPECT_EQ(Japanese(100010000, 0, true, false), "1億1万円");
    EXPECT_EQ(Japanese(50007, 2, false, false), "5万7点");
}

TEST(FormatLargeNumber, WesternStyle) {
    struct Case {
        int32_t amount;
        int32_t kind;
        const char* want;
    };
    const Case cases[] = {
        {1234567, 0, "\\1,234,567"},
        {1234567, 5, "\\1,234,567"},
        {1000, 7, "1,000"},
        {-1000, 1, "-1,000 枚"},
        {999, 9, "999 枚"},
        {12, 2, "12 点"},
        {12, 3, "12 点"},
        {12, 6, "12 点"},
        {100, 11, "100 発"},
        {-5, 0, "-\\5"},
        {INT_MIN, 7, "-2,147,483,648"},
    };
    for (const Case& c : cases) EXPECT_EQ(Western(c.amount, c.kind), c.want) << c.amount << " " << c.kind;
}

TEST(FormatLargeNumber, OtherLanguagesUseTheWesternStyle) {
    // The language setting reads "other" until the message system sets it.
    char buffer[32];
    // The result counts bytes without the terminator: one backslash plus the six characters of
    // 12,345.
    EXPECT_EQ(FormatLargeNumber(buffer, sizeof buffer, 12345, 0, false), 7);
    EXPECT_STREQ(buffer, "\\12,345");
    FormatLargeNumberUnpadded(buffer, sizeof buffer, 12345, 2, false);
    EXPECT_STREQ(buffer, "12,345 点");
}

TEST(FormatLargeNumber, TruncatesToTheBuffer) {
    char buffer[6];
    EXPECT_EQ(FormatLargeNumberJapanese(buffer, sizeof buffer, 123456789, 0, false, true), 5);
    // 億 takes three bytes, so 1, 億 and 2 fill the five available. The literal is split because the
    // hex escape would otherwise take the 2 as another digit.
    EXPECT_STREQ(buffer, "1\xE5\x84\x84" "2");  // the bytes that fit, terminated
    EXPECT_EQ(FormatLargeNumberWestern(buffer, sizeof buffer, -1234567, 0, false), 5);
    EXPECT_STREQ(buffer, "-\\1,2");
}

TEST(FormatWithCommas, GroupsByThree) {
    struct Case {
        int32_t value;
        const char* want;
    };
    const Case cases[] = {
        {-1234567, "-1,234,567"}, {999, "999"}, {1000, "1,000"}, {0, "0"},
        {-999, "-999"}, {INT_MIN, "-2,147,483,648"}, {INT_MAX, "2,147,483,647"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FormatWithCommas(c.value), c.want) << c.value;
}
