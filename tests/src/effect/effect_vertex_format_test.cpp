#include "src/effect/effect_vertex_format.h"

#include <gtest/gtest.h>

#include "engine/gs/vertex_format_handles.h"
#include "engine/model/vertex_decl.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {
namespace effect_vertex_format_test {

class EffectVertexFormatTest : public gs_test::Graphics {};

// Without a graphics layer nothing can be built: the slot stays empty and the next call tries again.
TEST(EffectVertexFormatNoGraphicsTest, AFailedBuildLeavesTheSlotEmptyForTheNextCall) {
    EffectVertexFormatRef hold;
    EXPECT_EQ(GetVertexFormatAdapter(0), nullptr);
}

// Holders in the order the managers take and drop them: the adapters outlive every holder but the last.
TEST_F(EffectVertexFormatTest, AdaptersLiveUntilTheLastHolderGoes) {
    const int32_t before = VertexFormatAdapterHolders();
    const uint32_t cached = vqd::cgs_vertex_decl_cached();
    int a = 0, b = 0;
    EXPECT_EQ(AcquireVertexFormatAdapters(&a), &a);
    AcquireVertexFormatAdapters(&b);
    vqd::cgs_vertex_decl* adapter = GetVertexFormatAdapter(1);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(GetVertexFormatAdapter(1), adapter);  // built once
    ReleaseVertexFormatAdapters(&a);
    EXPECT_EQ(GetVertexFormatAdapter(1), adapter);  // one holder left: kept
    ReleaseVertexFormatAdapters(&b);
    EXPECT_EQ(VertexFormatAdapterHolders(), before);
    if (before == 0) {
        EXPECT_EQ(vqd::cgs_vertex_decl_cached(), cached);  // released with the last holder
    }
    EXPECT_EQ(GetVertexFormatAdapter(7), nullptr);
    EXPECT_EQ(GetVertexFormatAdapter(-1), nullptr);
}

TEST_F(EffectVertexFormatTest, ReleasingWithoutAdaptersOnlyLowersTheCountAndNeverBelowZero) {
    const int32_t before = VertexFormatAdapterHolders();
    {
        EffectVertexFormatRef hold;
        EXPECT_EQ(VertexFormatAdapterHolders(), before + 1);
    }
    EXPECT_EQ(VertexFormatAdapterHolders(), before);
    if (before == 0) {
        ReleaseVertexFormatAdapters(nullptr);
        EXPECT_EQ(VertexFormatAdapterHolders(), 0);
    }
}

// Each adapter keeps the buffer format's elements that the shader format also has, in the buffer's order.
TEST_F(EffectVertexFormatTest, EachAdapterHoldsTheBufferElementsTheShaderReads) {
    EffectVertexFormatRef hold;
    for (int32_t entry = 0; entry < kVertexFormatAdapterCount; ++entry) {
        const VertexFormatPair& pair = kVertexFormatAdapterPairs[entry];
        vqd::gs_vertex_element_record buffer[vqd::kGsVertexDecodeRecords], shader[vqd::kGsVertexDecodeRecords];
        const uint32_t nb = vqd::gs_decode_vertex_format(buffer, nullptr, pair.buffer);
        const uint32_t ns = vqd::gs_decode_vertex_format(shader, nullptr, pair.shader);
        ASSERT_GT(nb, 0u) << entry;
        ASSERT_GT(ns, 0u) << entry;
        vqd::gs_vertex_element_record kept[vqd::kGsVertexDecodeRecords];
        uint32_t nk = 0;
        for (uint32_t i = 0; i < nb; ++i)
            for (uint32_t j = 0; j < ns; ++j)
                if (buffer[i].semantic == shader[j].semantic) {
                    kept[nk++] = buffer[i];
                    break;
                }
        kept[nk].semantic = vqd::kGsVertexRecordEnd;
        vqd::cgs_vertex_decl* expected = vqd::gs_create_vertex_layout(kept);
        vqd::cgs_vertex_decl* adapter = GetVertexFormatAdapter(entry);
        EXPECT_NE(adapter, nullptr) << entry;
        EXPECT_EQ(adapter, expected) << entry;  // the declaration cache shares equal element lists
        if (expected != nullptr) vqd::cgs_vertex_decl_release(expected);
    }
}

}  // namespace effect_vertex_format_test
}  // namespace
