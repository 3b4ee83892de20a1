/*
 * Builds small table images in memory and checks which ones TagTable accepts and what it reads
 * from them. The images come from tag_table_image, some are then damaged by hand, and MakeView
 * must succeed before cells are read by column and row index. The vector holding the bytes stays
 * alive for as long as the table is used.
 */
#include "src/file/tag_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/tag_table_writer.h"

namespace {
namespace tag_table_test {

using zelk_test::tag_column;
using zelk_test::tag_table_image;

std::vector<tag_column> NamesAndHeights() {
    // The middle name, a single \x01 byte, is the row that reads back as an empty string.
    tag_column names{"NAME", true, {}, {"alpha", "\x01", "gamma"}};
    tag_column heights{"HGHT", false, {1.8f, 1.7f, 1.9f}, {}};
    return {names, heights};
}

TEST(TagTable, ReadsFloatsStringsAndTheEmptyCell) {
    const std::vector<uint8_t> image = tag_table_image(NamesAndHeights());
    TagTable t;
    ASSERT_TRUE(t.MakeView(image.data(), image.size()));
    EXPECT_EQ(t.columnCount, 2u);
    EXPECT_EQ(t.rowCount, 3u);
    EXPECT_STREQ(t.ReadString(0, 0), "alpha");
    EXPECT_STREQ(t.ReadString(0, 1), "");  // the cell -1 holds no text
    EXPECT_STREQ(t.ReadString(0, 2), "gamma");
    EXPECT_FLOAT_EQ(t.ReadFloat(1, 2), 1.9f);
    EXPECT_EQ(t.FindRow(0, "gamma"), 2);
}

// Every damaged image gives no view at all, so no read can reach past it.
TEST(TagTable, RefusesImagesWhoseWordsOrTextsLieOutside) {
    const tag_column floats{"HGHT", false, {1.0f, 2.0f}, {}};
    std::vector<uint8_t> unterminated = tag_table_image({tag_column{"NAME", true, {}, {"alpha"}}});
    // The image ends with the text's terminator, so overwriting the last byte leaves "alpha" with
    // no end.
    unterminated.back() = 'x';
    std::vector<uint8_t> textOutside = tag_table_image({tag_column{"NAME", true, {}, {"alpha"}}});
    const uint32_t past = uint32_t(textOutside.size());
    // The stored value is the image's size, one more than its last byte index.
    std::memcpy(textOutside.data() + 20 + 8, &past, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // 0 stands for the image's full size; other values cut it short.
        size_t size;
    };
    const std::vector<uint8_t> good = tag_table_image({floats});
    // The writer's last two arguments shift the stated column and row counts without adding data:
    // -1 on this one-column table states 0 columns.
    const Case cases[] = {
        {"header cut short", good, kTagTableHeaderBytes - 1},
        {"one row more than the cells", tag_table_image({floats}, 0, 1), 0},
        {"one column more than the words", tag_table_image({floats}, 1, 0), 0},
        {"no column", tag_table_image({floats}, -1, 0), 0},
        {"the last cell cut by a byte", good, good.size() - 1},
        {"text without its end", unterminated, 0},
        {"text past the end", textOutside, 0},
    };
    for (const Case& c : cases) {
        TagTable t;
        EXPECT_FALSE(t.MakeView(c.image.data(), c.size != 0 ? c.size : c.image.size())) << c.what;
        EXPECT_EQ(t.image, nullptr) << c.what;
        EXPECT_EQ(t.rowCount, 0u) << c.what;
        EXPECT_STREQ(t.ReadString(0, 0), "") << c.what;
    }
}

// The words are read in place, so an image must start on a word boundary.
TEST(TagTable, RefusesAnImageOffItsWordBoundary) {
    const std::vector<uint8_t> image = tag_table_image(NamesAndHeights());
    // Word storage gives an aligned start, and the two extra words cover the rounded-down division
    // plus the shift: 41 bytes need 45 at offset 4, and 12 words give 48.
    std::vector<uint32_t> words(image.size() / 4 + 2);
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    std::memcpy(bytes + 1, image.data(), image.size());
    TagTable t;
    EXPECT_FALSE(t.MakeView(bytes + 1, image.size()));
    // The same bytes on a boundary are accepted, so only the offset caused the refusal, and a
    // refused table can be used again.
    std::memcpy(bytes + 4, image.data(), image.size());
    EXPECT_TRUE(t.MakeView(bytes + 4, image.size()));
}

}  // namespace tag_table_test
}  // namespace
