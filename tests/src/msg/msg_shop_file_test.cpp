/*
 * Builds shop files in memory with the writer helpers, runs Convert over them in place and reads
 * the result back through the offset constants and accessors of shop_file. One test covers the
 * three goods layouts, another damages one such file per case and expects refusal, a third does
 * both for the sale, item list, present and judge layouts, and the last checks path formatting.
 * Bytes are big-endian until Convert has succeeded, so damage is written with the put_shop_be
 * helpers beforehand and values are read with U16, U32, F32 and Text afterwards. The path test
 * also changes the global language index and puts it back.
 */
#include "src/msg/msg_shop_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/msg/language_index.h"
#include "tests/support/msg_shop_file_writer.h"

namespace {

using namespace shop_file;
using zelk_test::put_shop_be16;
using zelk_test::put_shop_be32;

// The kind is 0 for shop, 1 for restaurant and 2 for bar, matching the order of the kinds arrays
// in the tests. Fields that a layout lacks are filled in anyway, and the tests check them only for
// the kinds that have them.
zelk_test::ShopGoodsFileSpec GoodsSpec(int kind) {
    zelk_test::ShopGoodsFileSpec s;
    s.kind = kind;
    s.shopKind = kind == 2 ? 12 : 7;
    s.salesCounter = 9;
    // An empty string stands for an absent text: its offset is 0 and Text gives nullptr.
    s.texts = {"leave", "", "checkout", "", "nothing", "money", "buy %s?", "full", "none"};
    zelk_test::ShopGoodsSpec g;
    g.item = 0x0123;
    g.unitAmount = 2;
    g.price = 0x00012345;
    g.flagGroup = 3;
    g.flagBit = 4;
    g.discountItem = 77;
    g.discountPrice = 500;
    g.description = "desc";
    g.stock = 5;
    g.soldCounter = 8;
    g.highlight = 1;
    g.drinkTexts = {"d0", "", "d2", "", "", "d5"};
    // Two records are needed so that reading record 1 depends on the record size of the kind, not
    // just on the start of the array.
    s.goods = {g, g};
    s.seatMotion = "sit_bar_a";
    s.seatPosition = {1.5f, 2.0f, -3.0f};
    s.seatHeading = 0x4000;
    // Two cameras of seven floats each, the seventh being the field of view. The floats start at
    // byte 76, after the position and heading at 60 to 75, so 45 lands at 76 + 6 * 4 = 100 and 60
    // at 76 + 13 * 4 = 128.
    s.cameras = {1, 2, 3, 4, 5, 6, 45.0f, 7, 8, 9, 10, 11, 12, 60.0f};
    s.pouringText = "pour";
    s.pouringSound = 11;
    return s;
}

// Takes the bytes by value because Convert rewrites the buffer it is given; the converted copy is
// returned and the verdict goes to ok.
std::vector<uint8_t> Converted(ShopFileKind kind, std::vector<uint8_t> bytes, bool* ok) {
    *ok = Convert(kind, bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

TEST(ShopFile, GoodsFilesConvertEveryHeaderFieldRecordAndText) {
    const ShopFileKind kinds[3] = {ShopFileKind::Shop, ShopFileKind::Restaurant, ShopFileKind::Bar};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        bool ok = false;
        const std::vector<uint8_t> img = Converted(kinds[k], zelk_test::write_shop_goods_file(GoodsSpec(k)), &ok);
        ASSERT_TRUE(ok);
        const uint8_t* p = img.data();
        EXPECT_EQ(U32(p, kKindAt), k == 2 ? 12u : 7u);
        EXPECT_EQ(U16(p, kSalesCounterAt), 9);
        EXPECT_EQ(U16(p, kGoodsCountAt), 2);
        EXPECT_STREQ(Text(p, kLeaveNameAt), "leave");
        EXPECT_EQ(Text(p, kLeaveDescriptionAt), nullptr);  // offset 0 stays 0
        EXPECT_STREQ(Text(p, kQuestionAt), "buy %s?");
        const uint8_t* rec = GoodsRecord(p, RecordBytes(kinds[k]), 1);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(U16(rec, kRecItemAt), 0x0123);
        EXPECT_EQ(U32(rec, kRecPriceAt), 0x00012345u);
        EXPECT_EQ(U16(rec, kRecFlagGroupAt), 3);
        EXPECT_EQ(U16(rec, kRecDiscountItemAt), 77);
        EXPECT_EQ(U32(rec, kRecDiscountPriceAt), 500u);
        EXPECT_STREQ(Text(rec, kRecDescriptionAt), "desc");
        if (k == 0) {
            EXPECT_EQ(U16(rec, kRecStockAt), 5);
            EXPECT_EQ(U16(rec, kRecSoldCounterAt), 8);
        } else {
            EXPECT_EQ(rec[kRecHighlightAt], 1);
            EXPECT_STREQ(Text(p, kSeatMotionAt), "sit_bar_a");
            // All eighteen 32-bit words from 60 to 128 are swapped: heading, both cameras, both fields of view.
            EXPECT_FLOAT_EQ(F32(p, kSeatPositionAt + 8), -3.0f);
            EXPECT_EQ(int32_t(U32(p, kSeatHeadingAt)), 0x4000);
            EXPECT_FLOAT_EQ(F32(p, 100), 45.0f);
            EXPECT_FLOAT_EQ(F32(p, 128), 60.0f);
        }
        if (k == 2) {
            EXPECT_STREQ(Text(p, kPouringTextAt), "pour");
            EXPECT_EQ(U32(p, kPouringSoundAt), 11u);
            // Drink texts are 4-byte offsets, so +20 is entry 5, "d5", and +4 is entry 1, which is
            // empty.
            EXPECT_STREQ(Text(rec, kRecDrinkTextsAt + 20), "d5");
            EXPECT_EQ(Text(rec, kRecDrinkTextsAt + 4), nullptr);
        }
    }
}

TEST(ShopFile, BadCountsOffsetsTextsAndCountersAreRefused) {
    struct Case {
        const char* what;
        int kind;
        // Edits the file while it is still big-endian, and may also change its length.
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Goods headers hold the shop kind at byte 0, sales counter at 4, goods count at 8, goods
    // offset at 12 and text offsets from 16. Nine texts end a shop header at 16 + 9 * 4 = 52,
    // where the first record starts, so 52 + 26 is its sold counter; the first bar record starts
    // at 140. The value 512 pins the limit for both counters, as it is itself refused.
    const Case cases[] = {
        {"shop kind 35", 0, [](std::vector<uint8_t>& b) { put_shop_be32(b, 0, 35); }},
        {"goods count past the end", 0, [](std::vector<uint8_t>& b) { put_shop_be16(b, 8, 400); }},
        {"goods offset past the end", 1, [](std::vector<uint8_t>& b) { put_shop_be32(b, 12, uint32_t(b.size())); }},
        {"goods overlapping the header", 0, [](std::vector<uint8_t>& b) { put_shop_be32(b, 12, 4); }},
        {"negative goods offset", 2, [](std::vector<uint8_t>& b) { put_shop_be32(b, 12, 0xFFFFFFF0u); }},
        {"header text past the end", 0, [](std::vector<uint8_t>& b) { put_shop_be32(b, 16, uint32_t(b.size()) + 8); }},
        {"text not terminated", 0, [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        {"sales counter 512", 0, [](std::vector<uint8_t>& b) { put_shop_be16(b, 4, 512); }},
        {"sold counter 600 on a stocked record", 0, [](std::vector<uint8_t>& b) { put_shop_be16(b, 52 + 26, 600); }},
        {"sold counter 512 on a stocked record", 0, [](std::vector<uint8_t>& b) { put_shop_be16(b, 52 + 26, 512); }},
        {"goods counted but absent", 0,
         [](std::vector<uint8_t>& b) {
             // A zero offset is accepted for a text, but not for the goods array when the count is
             // above zero.
             put_shop_be16(b, 8, 1);
             put_shop_be32(b, 12, 0);
         }},
        {"short restaurant header", 1, [](std::vector<uint8_t>& b) { b.resize(100); }},
        {"bar drink text past the end", 2,
         [](std::vector<uint8_t>& b) { put_shop_be32(b, 140 + 36, uint32_t(b.size()) + 1); }},
    };
    const ShopFileKind kinds[3] = {ShopFileKind::Shop, ShopFileKind::Restaurant, ShopFileKind::Bar};
    for (const Case& c : cases) {
        zelk_test::ShopGoodsFileSpec spec = GoodsSpec(c.kind);
        spec.texts[8] = c.kind == 0 ? "last" : "";
        std::vector<uint8_t> bytes = zelk_test::write_shop_goods_file(spec);
        // Must run before the size is read below, since the short header case shrinks the vector.
        c.damage(bytes);
        EXPECT_FALSE(Convert(kinds[c.kind], bytes.data(), uint32_t(bytes.size()))) << c.what;
    }
    EXPECT_FALSE(Convert(ShopFileKind::Shop, nullptr, 0));
}

TEST(ShopFile, SaleItemListAndJudgeFilesConvertAndRefuseBadCounts) {
    zelk_test::SaleFileSpec sale;
    sale.salesCounter = 4;
    sale.records = {{0, 0}, {1, 3}, {2, 7}};
    sale.texts = {"l", "ld", "c", "cd", "none", "pick", "sell %s?"};
    bool ok = false;
    std::vector<uint8_t> img = Converted(ShopFileKind::Sale, zelk_test::write_sale_file(sale), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(U16(img.data(), kSaleCountAt), 3);
    // Third record, second 16-bit field: the 7 of {2, 7}.
    EXPECT_EQ(U16(Target(img.data() + kSaleRecordsAt), 2 * kSaleRecordBytes + 2), 7);
    EXPECT_STREQ(Text(img.data(), kSaleTextsAt + 24), "sell %s?");
    std::vector<uint8_t> bad = zelk_test::write_sale_file(sale);
    put_shop_be16(bad, kSaleCountAt, 1000);
    EXPECT_FALSE(Convert(ShopFileKind::Sale, bad.data(), uint32_t(bad.size())));

    // The two layouts differ in their number of texts: the seventh, "g", is at +24 in a present
    // file, while the list is checked at its sixth, "f", at +20.
    for (bool present : {true, false}) {
        zelk_test::ItemListFileSpec list;
        list.present = present;
        list.items = {10, 20};
        list.texts = {"a", "b", "c", "d", "e", "f", "g"};
        img = Converted(present ? ShopFileKind::Present : ShopFileKind::ItemList, zelk_test::write_item_list_file(list),
                        &ok);
        ASSERT_TRUE(ok) << present;
        EXPECT_EQ(U16(Target(img.data() + kListItemsAt), 2), 20);
        EXPECT_STREQ(Text(img.data(), present ? kPresentTextsAt + 24 : kListTextsAt + 20), present ? "g" : "f");
        bad = zelk_test::write_item_list_file(list);
        put_shop_be16(bad, 0, 200);
        EXPECT_FALSE(Convert(present ? ShopFileKind::Present : ShopFileKind::ItemList, bad.data(), uint32_t(bad.size())));
        // The item array over the header's last text offset would swap that offset a second time.
        bad = zelk_test::write_item_list_file(list);
        put_shop_be32(bad, kListItemsAt, (present ? kPresentHeaderBytes : kListHeaderBytes) - 4);
        EXPECT_FALSE(Convert(present ? ShopFileKind::Present : ShopFileKind::ItemList, bad.data(), uint32_t(bad.size())))
            << present;
    }

    zelk_test::JudgeFileSpec judge;
    judge.texts = {"l", "ld", "c", "cd", "none", "%d pieces?", "worth %d"};
    img = Converted(ShopFileKind::Judge, zelk_test::write_judge_file(judge), &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(Text(img.data(), 24), "worth %d");
    bad = zelk_test::write_judge_file(judge);
    // Seven 4-byte text offsets need 28 bytes, so 20 cuts the header after the fifth.
    bad.resize(20);
    EXPECT_FALSE(Convert(ShopFileKind::Judge, bad.data(), uint32_t(bad.size())));
}

TEST(ShopFile, PathsCarryTheLanguageSuffixAndTheShopNumber) {
    // The language index is global, so it is restored for later tests. EXPECT_STREQ does not leave
    // the test on failure, which keeps the restore reachable.
    const int saved = GetLanguageIndex();
    SetLanguageIndex(0);
    char path[kPathBytes];
    // The suffix fills %s and the number is padded to four digits: index 0 and 12 give "_ja" and
    // "0012".
    FormatShopFilePath(path, sizeof path, "data/wdr%s/shop/restaurant%04d.bin", 12);
    EXPECT_STREQ(path, "data/wdr_ja/shop/restaurant0012.bin");
    SetLanguageIndex(saved);
}

}  // namespace
