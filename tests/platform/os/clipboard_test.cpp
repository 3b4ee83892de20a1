// The clipboard stand-in: ownership of the blocks handed over and the failing steps tests can ask for.
#include "platform/os/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace plat::os;

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { clipboard_reset(); }
    void TearDown() override { clipboard_reset(); }
    // A block holding the text, unlocked.
    static ClipboardBlock* Block(const char* text) {
        ClipboardBlock* block = clipboard_block_alloc(std::strlen(text) + 1);
        void* bytes = clipboard_block_lock(block);
        std::memcpy(bytes, text, std::strlen(text) + 1);
        clipboard_block_unlock(block);
        return block;
    }
};

TEST_F(Clipboard, TheOpenClipboardTakesTheBlockAndShowsItsText) {
    ClipboardBlock* block = Block("1.00,2.00");
    EXPECT_FALSE(clipboard_set_text(block));  // not open: the caller keeps the block
    ASSERT_TRUE(clipboard_open());
    EXPECT_FALSE(clipboard_open());  // already open
    EXPECT_TRUE(clipboard_empty());
    EXPECT_TRUE(clipboard_set_text(block));
    clipboard_close();
    EXPECT_EQ(clipboard_text(), "1.00,2.00");
    EXPECT_EQ(clipboard_loose_blocks(), 0u);
    clipboard_block_free(block);  // owned by the clipboard: a caller's free is ignored
    EXPECT_EQ(clipboard_text(), "1.00,2.00");
    // A new text replaces the old one and frees its block.
    ASSERT_TRUE(clipboard_open());
    EXPECT_TRUE(clipboard_set_text(Block("next")));
    clipboard_close();
    EXPECT_EQ(clipboard_text(), "next");
    EXPECT_EQ(clipboard_loose_blocks(), 0u);
}

TEST_F(Clipboard, FaultsFailTheirStepUntilCleared) {
    clipboard_set_faults(static_cast<uint32_t>(ClipboardFault::Alloc));
    EXPECT_EQ(clipboard_block_alloc(8), nullptr);
    clipboard_set_faults(static_cast<uint32_t>(ClipboardFault::Lock) | static_cast<uint32_t>(ClipboardFault::Open));
    ClipboardBlock* block = clipboard_block_alloc(8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(clipboard_block_lock(block), nullptr);
    EXPECT_FALSE(clipboard_open());
    clipboard_block_free(block);
    EXPECT_EQ(clipboard_loose_blocks(), 0u);
    clipboard_set_faults(0);
    EXPECT_TRUE(clipboard_open());
    clipboard_close();
}

}  // namespace
