/*
 * Checks the body point offsets that GetBodyPointOffsets writes for a model name, against the
 * default table and hand-written rows. Each lookup fills a caller-owned array of kBodyPointCount
 * entries, which is then compared with literal values, the defaults or the result for another
 * model. The last test also covers ResolveBodyPointModel, which maps a costume model's name to the
 * base model whose offsets it shares.
 */
#include "src/fighter/body_point_overrides.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void ExpectOffset(const BodyPointOffset& got, const BodyPointOffset& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_FLOAT_EQ(got.radius, want.radius) << what;
}

TEST(BodyPointOverrides, UnknownAndMissingModelsKeepEveryDefault) {
    for (const char* model : {"no_such_model", "", static_cast<const char*>(nullptr), "BODY_MODEL_01"}) {
        BodyPointOffset out[kBodyPointCount];
        // As a float the fill pattern 0x7F7F7F7F is about 3.4e38, so an entry that the call leaves
        // unwritten cannot pass for a default.
        std::memset(out, 0x7F, sizeof out);
        GetBodyPointOffsets(nullptr, out, model);
        for (int32_t i = 0; i < kBodyPointCount; ++i) ExpectOffset(out[i], kDefaultBodyPointOffsets[i], "default");
    }
}

// The upper-torso sphere goes to point 3 and the lower one to point 0 in every row, so a model's torso is
// never turned upside down; the untouched points keep their defaults.
TEST(BodyPointOverrides, RowsPutTheUpperTorsoSphereOnPointThree) {
    struct Case {
        const char* model;
        BodyPointOffset point0, point3, point6;
    };
    const Case cases[] = {
        {"body_model_01", {0, -0.14f, 0, 0.27f}, {0, 0.135f, 0, 0.31f}, {0, 0.13f, 0.015f, 0.16f}},
        {"body_model_03", {0, -0.14f, 0, 0.27f}, {0, 0.12f, 0, 0.29f}, {0, 0.125f, 0.015f, 0.16f}},
        {"body_model_04", {0, -0.14f, 0, 0.25f}, {0, 0.125f, 0, 0.31f}, {0, 0.12f, 0.045f, 0.16f}},
        {"body_model_11", {0, -0.14f, 0, 0.275f}, {0, 0.14f, 0, 0.32f}, {0, 0.08f, 0, 0.195f}},
    };
    for (const Case& c : cases) {
        BodyPointOffset out[kBodyPointCount];
        GetBodyPointOffsets(nullptr, out, c.model);
        ExpectOffset(out[0], c.point0, c.model);
        ExpectOffset(out[3], c.point3, c.model);
        ExpectOffset(out[6], c.point6, c.model);
        EXPECT_GT(out[3].y, out[0].y) << c.model;
        // Points 8 and 10 are left out because body_model_04 replaces them too; the next test
        // covers those.
        for (int32_t i : {1, 2, 4, 5, 7, 9, 11, 12, 13, 14}) ExpectOffset(out[i], kDefaultBodyPointOffsets[i], c.model);
    }
}

TEST(BodyPointOverrides, TheFourthRowAlsoReplacesBothThighs) {
    BodyPointOffset out[kBodyPointCount];
    GetBodyPointOffsets(nullptr, out, "body_model_04");
    ExpectOffset(out[8], {0, -0.06f, 0.04f, 0.18f}, "point 8");
    ExpectOffset(out[10], {0, -0.06f, 0.04f, 0.18f}, "point 10");
    // The array still holds row 4's values, so the call has to write point 8 back to its default
    // and not merely skip it.
    GetBodyPointOffsets(nullptr, out, "body_model_05");
    ExpectOffset(out[8], kDefaultBodyPointOffsets[8], "row 5 keeps point 8");
    ExpectOffset(out[3], {0, 0.14f, 0, 0.305f}, "row 5 takes its own vectors, not row 4's tail");
}

TEST(BodyPointOverrides, CostumeModelsResolveThroughTheChainToTheBaseModel) {
    EXPECT_STREQ(ResolveBodyPointModel("body_model_01_costume_b"), "body_model_01");
    EXPECT_STREQ(ResolveBodyPointModel("body_model_01_costume_a"), "body_model_01");
    EXPECT_STREQ(ResolveBodyPointModel("body_model_02"), "body_model_02");
    BodyPointOffset base[kBodyPointCount], costume[kBodyPointCount];
    GetBodyPointOffsets(nullptr, base, "body_model_01");
    GetBodyPointOffsets(nullptr, costume, "body_model_01_costume_b");
    // A byte comparison of two uninitialised arrays holds only if both calls write every entry,
    // and it allows no rounding difference.
    EXPECT_EQ(std::memcmp(base, costume, sizeof base), 0);
}

}  // namespace
