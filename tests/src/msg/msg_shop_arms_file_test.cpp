/*
 * Builds arms shop files in memory from a spec and checks the conversion that makes them readable
 * through the header, category and entry accessors. Most tests start from one shared two-category
 * spec, then either read the converted bytes back or spoil the spec or the bytes and expect a
 * refusal that leaves the buffer as it was. Conversion works on the buffer itself, so a string has
 * to be converted before it is viewed as a header, and that view lasts only while the string is
 * neither resized nor destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/msg/msg_shop_arms_file.h"
#include "tests/support/arms_shop_writer.h"

namespace {

using zelk_test::ArmsShopSpec;
using zelk_test::write_arms_shop_file;

// An entry lists product, materials, fee, flag group and flag bit, in that order. The tests below
// rely on these exact counts: two categories, the first with two entries.
ArmsShopSpec TwoCategories() {
    ArmsShopSpec spec;
    spec.texts[2] = "money short";
    spec.texts[5] = "make %s?";
    spec.categories.push_back({"\x8F\x65\x89\xCE\x8A\xED", {{301, {200, 910, 911}, 5000, 0xFFFF, 0}, {302, {201}, 800, 12, 7}}});
    spec.categories.push_back({"other", {{400, {401, 402, 402, 403}, 100000, 3, 1}}});
    return spec;
}

TEST(ArmsShopFile, ConvertsCategoriesEntriesMaterialsAndTexts) {
    std::string bytes = write_arms_shop_file(TwoCategories());
    ASSERT_TRUE(ConvertArmsShopFile(bytes.data(), bytes.size()));
    const auto* file = reinterpret_cast<const SArmsShopHeader*>(bytes.data());
    ASSERT_EQ(file->categoryCount, 2);
    EXPECT_STREQ(file->Text(2), "money short");
    EXPECT_STREQ(file->Text(5), "make %s?");
    // A text the spec does not set reads back as null, not as an empty string.
    EXPECT_EQ(file->Text(3), nullptr);
    const SArmsShopCategory* weapons = file->Category(0);
    ASSERT_NE(weapons, nullptr);
    EXPECT_STREQ(weapons->Keyword(), "\x8F\x65\x89\xCE\x8A\xED");
    ASSERT_EQ(weapons->entryCount, 2);
    const SArmsShopEntry& first = weapons->Entries()[0];
    EXPECT_EQ(first.product, 301);
    EXPECT_EQ(first.materialCount, 3);
    EXPECT_EQ(first.Material(0), 200);
    EXPECT_EQ(first.Material(2), 911);
    EXPECT_EQ(first.Material(3), 0);
    EXPECT_EQ(first.fee, 5000);
    EXPECT_EQ(first.flagGroup, 0xFFFF);
    EXPECT_EQ(weapons->Entries()[1].flagGroup, 12);
    EXPECT_EQ(weapons->Entries()[1].flagBit, 7);
    const SArmsShopEntry& big = file->Category(1)->Entries()[0];
    EXPECT_EQ(big.fee, 100000);
    // Material 402 is listed twice and both places are kept, so 403 stays at index 3.
    EXPECT_EQ(big.Material(3), 403);
    EXPECT_EQ(file->Category(2), nullptr);
}

TEST(ArmsShopFile, RefusesBadDataAndLeavesItUntouched) {
    struct Case {
        const char* name;
        void (*spoil)(ArmsShopSpec&);
    };
    const Case cases[] = {
        {"eleven categories",
         [](ArmsShopSpec& s) {
             s.categories.resize(11);
         }},
        {"five materials", [](ArmsShopSpec& s) { s.categories[1].entries[0].materials.push_back(404); }},
        {"material count past its array",
         [](ArmsShopSpec& s) { s.categories[0].entries[1].materialCountOverride = 4; }},
        {"category count past the table", [](ArmsShopSpec& s) { s.categoryCountOverride = 9; }},
        {"entry count past the file", [](ArmsShopSpec& s) { s.categories[1].entryCountOverride = 4000; }},
        {"category table outside", [](ArmsShopSpec& s) { s.categoryOffsetOverride = 0x7FFFFFF0; }},
        {"category table inside the header", [](ArmsShopSpec& s) { s.categoryOffsetOverride = 4; }},
        {"cut short", [](ArmsShopSpec& s) { s.truncateTo = 60; }},
        {"cut inside a text", [](ArmsShopSpec& s) { s.texts[6] = "materials missing"; }},
    };
    for (const Case& c : cases) {
        ArmsShopSpec spec = TwoCategories();
        c.spoil(spec);
        std::string bytes = write_arms_shop_file(spec);
        // This case is cut in the bytes, not in the spec: the file ends after "mater", so the text
        // runs out without its terminator. The search needs the text to occur in the file, hence
        // the spoil step above.
        if (std::string(c.name) == "cut inside a text") bytes.resize(bytes.find("materials missing") + 5);
        // Conversion writes in place, so this copy is what shows a refusal that came after part of
        // the work was done.
        const std::string before = bytes;
        EXPECT_FALSE(ConvertArmsShopFile(bytes.data(), bytes.size())) << c.name;
        EXPECT_EQ(bytes, before) << c.name;
    }
    EXPECT_FALSE(ConvertArmsShopFile(nullptr, 0));
    std::string header(35, '\0');
    EXPECT_FALSE(ConvertArmsShopFile(header.data(), header.size()));
}

// Reads a big-endian word: bytes 00 00 01 2C give 300. The casts to uint8_t keep bytes from 0x80
// up from being sign-extended. The caller must leave four bytes from the given position.
uint32_t ArmsWord(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// The category table and each entry array must lie whole inside the file. Each in turn is copied to the
// file's end: the file then converts, and handed over without the array's last 4 bytes it is refused
// untouched (the buffer stays whole, so nothing outside the test's memory is read either way).
TEST(ArmsShopFile, RefusesATableCutByTheEndOfTheFile) {
    const std::string good = write_arms_shop_file(TwoCategories());
    // Word 0 holds the offset of the category table, and the word 4 bytes into a category holds
    // the offset of its entries. The sizes below are two categories of 12 bytes and two entries of
    // 20.
    const size_t categories = ArmsWord(good, 0);
    const struct {
        const char* name;
        size_t field;
        size_t bytes;
    } cases[] = {{"category table", 0, 2 * 12}, {"entry array", categories + 4, 2 * 20}};
    for (const auto& c : cases) {
        std::string moved = good;
        // Rounds the length up to a multiple of four, 61 to 64 for example, so the copied array
        // starts on a word boundary.
        moved.resize((moved.size() + 3) / 4 * 4, '\0');
        const size_t copyAt = moved.size();
        moved += good.substr(ArmsWord(good, c.field), c.bytes);
        for (int i = 0; i < 4; ++i) moved[c.field + i] = char(copyAt >> (24 - 8 * i));
        // The refusal is tried on a copy because the last check converts the moved file itself,
        // after which its bytes could no longer be compared.
        std::string cut = moved;
        EXPECT_FALSE(ConvertArmsShopFile(cut.data(), cut.size() - 4)) << c.name;
        EXPECT_EQ(cut, moved) << c.name;
        EXPECT_TRUE(ConvertArmsShopFile(moved.data(), moved.size())) << c.name;
    }
}

TEST(ArmsShopFile, TakesTenCategories) {
    ArmsShopSpec spec = TwoCategories();
    spec.categories.resize(10);
    std::string bytes = write_arms_shop_file(spec);
    ASSERT_TRUE(ConvertArmsShopFile(bytes.data(), bytes.size()));
    const auto* file = reinterpret_cast<const SArmsShopHeader*>(bytes.data());
    EXPECT_EQ(file->categoryCount, 10);
    EXPECT_NE(file->Category(9), nullptr);
}

TEST(ArmsShopFile, TakesAnEmptyCatalogueAndNamesItsFiles) {
    std::string bytes = write_arms_shop_file(ArmsShopSpec{});
    ASSERT_TRUE(ConvertArmsShopFile(bytes.data(), bytes.size()));
    EXPECT_EQ(reinterpret_cast<const SArmsShopHeader*>(bytes.data())->Category(0), nullptr);
    // Variants 1 and 7 share a file: a variant other than 0 gives the arms catalogue and is not
    // refused.
    const struct {
        int32_t variant;
        const char* tail;
    } paths[] = {{0, "armsshop_item.bin"}, {1, "armsshop_arms.bin"}, {7, "armsshop_arms.bin"}};
    for (const auto& p : paths) {
        char path[256];
        FormatArmsShopPath(path, sizeof path, p.variant);
        const std::string s = path;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(s.rfind("data/wdr", 0), 0u) << p.variant;
        EXPECT_NE(s.find("/common/shop/"), std::string::npos);
        EXPECT_EQ(s.substr(s.size() - std::strlen(p.tail)), p.tail) << p.variant;
    }
}

}  // namespace
