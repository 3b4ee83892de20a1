/*
 * Checks how the texture holder fills and empties itself: the order of its preload requests, what
 * its destructor deletes, and the global pointer around creation and destruction. The first two
 * tests load no files, using a holder that only records what is asked of it and textures that log
 * their id when deleted.
 */
#include "port/input_guide/glyph_texture_holder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct CountedTexture {
    explicit CountedTexture(std::vector<int>* log, int id) : log(log), id(id) {}
    // The log must outlive the texture, since deletion writes to it.
    ~CountedTexture() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

// Records the requests the preload makes and answers nothing.
class RecordingHolder : public IBGuideTextureHolder<uint32_t, CountedTexture*> {
public:
    bool RequestTexture(uint32_t kind, uint32_t index) override {
        requests.emplace_back(kind, index);
        return false;
    }
    bool GetTextureId(CountedTexture* texture, uint32_t*) override { return texture != nullptr; }
    std::vector<std::pair<uint32_t, uint32_t>> requests;
};

TEST(GlyphTextureHolder, PreloadAsksPadsFirstThenKeyboardCodesAndNeverKindSix) {
    RecordingHolder holder;
    EXPECT_TRUE(holder.PreloadTextures());
    // The three pad kinds take turns at each index, so kind 5, index 39 is request 3 * 39 + 2 =
    // 119. Codes 8 to 226 are the next 219, up to request 338, and 257 to 265 are the last 9.
    ASSERT_EQ(holder.requests.size(), 40u * 3 + 219 + 9);
    EXPECT_EQ(holder.requests[0], std::make_pair(3u, 0u));  // the request that loads the atlases
    EXPECT_EQ(holder.requests[1], std::make_pair(4u, 0u));
    EXPECT_EQ(holder.requests[2], std::make_pair(5u, 0u));
    EXPECT_EQ(holder.requests[119], std::make_pair(5u, 39u));
    EXPECT_EQ(holder.requests[120], std::make_pair(1u, 8u));
    EXPECT_EQ(holder.requests[338], std::make_pair(1u, 226u));
    EXPECT_EQ(holder.requests[339], std::make_pair(1u, 257u));
    EXPECT_EQ(holder.requests.back(), std::make_pair(1u, 265u));
    for (const auto& r : holder.requests) EXPECT_NE(r.first, 6u);
}

TEST(GlyphTextureHolder, DestructionDeletesEveryTextureOnceAndSkipsNullEntries) {
    std::vector<int> deleted;
    {
        auto* holder = new RecordingHolder();
        holder->m_buttonTextures[3][0] = new CountedTexture(&deleted, 1);
        holder->m_buttonTextures[3][7] = nullptr;
        holder->m_buttonTextures[5][2] = new CountedTexture(&deleted, 2);
        holder->m_atlases[24] = new CountedTexture(&deleted, 3);
        holder->m_atlases[84] = nullptr;
        holder->m_atlases[48] = new CountedTexture(&deleted, 4);
        IBGuideTextureHolder<uint32_t, CountedTexture*>* base = holder;
        delete base;
    }
    // Button textures go before the atlases, and the two null entries leave no id.
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GlyphTextureHolder, TheHolderIsCreatedPreloadedAndDestroyed) {
    ASSERT_EQ(g_pGuideTextureHolder, nullptr);
    BGuideTextureHolder* holder = create_guide_texture_holder();
    EXPECT_EQ(g_pGuideTextureHolder, holder);
    // Holds while the working directory has no pad glyph files, since only those found on the disk
    // get an entry.
    EXPECT_TRUE(holder->m_buttonTextures.empty());
    destroy_guide_texture_holder();
    EXPECT_EQ(g_pGuideTextureHolder, nullptr);
}

}  // namespace
