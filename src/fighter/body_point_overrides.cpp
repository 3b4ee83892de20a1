#include "src/fighter/body_point_overrides.h"

#include <cstring>

const BodyPointOffset kDefaultBodyPointOffsets[kBodyPointCount] = {
    {0.0f, -0.14f, 0.0f, 0.27f}, {0.0f, -0.32f, 0.0f, 0.12f}, {0.0f, -0.32f, 0.0f, 0.12f},
    {0.0f, 0.14f, 0.0f, 0.32f},  {0.0f, -0.21f, 0.0f, 0.15f}, {0.0f, -0.21f, 0.0f, 0.15f},
    {0.0f, 0.08f, 0.0f, 0.16f},  {0.12f, 0.0f, 0.0f, 0.12f},  {0.0f, -0.06f, 0.0f, 0.18f},
    {-0.12f, 0.0f, 0.0f, 0.12f}, {0.0f, -0.06f, 0.0f, 0.18f}, {-0.16f, 0.0f, 0.0f, 0.12f},
    {0.16f, 0.0f, 0.0f, 0.12f},  {-0.07f, 0.0f, 0.0f, 0.16f}, {0.07f, 0.0f, 0.0f, 0.16f},
};

namespace {
namespace body_point_overrides {

constexpr uint8_t kEndOfPoints = 255;

// The override pool, in model-row order.
constexpr BodyPointOffset kPool[35] = {
    {0.0f, 0.135f, 0.0f, 0.31f},   {0.0f, -0.14f, 0.0f, 0.27f},  {0.0f, 0.13f, 0.015f, 0.16f},
    {0.0f, 0.07f, 0.0f, 0.325f},   {0.0f, -0.14f, 0.0f, 0.27f},  {-0.005f, 0.12f, 0.015f, 0.16f},
    {0.0f, 0.12f, 0.0f, 0.29f},    {0.0f, -0.14f, 0.0f, 0.27f},  {0.0f, 0.125f, 0.015f, 0.16f},
    {0.0f, -0.14f, 0.0f, 0.25f},   {0.0f, 0.125f, 0.0f, 0.31f},  {0.0f, 0.12f, 0.045f, 0.16f},
    {0.0f, -0.06f, 0.04f, 0.18f},  {0.0f, -0.06f, 0.04f, 0.18f}, {0.0f, 0.14f, 0.0f, 0.305f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {0.0f, 0.145f, 0.03f, 0.16f}, {0.0f, 0.12f, 0.0f, 0.285f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {-0.005f, 0.145f, 0.035f, 0.16f}, {0.0f, 0.12f, 0.0f, 0.295f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {0.0f, 0.155f, 0.025f, 0.16f}, {0.0f, 0.105f, 0.0f, 0.285f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {0.0f, 0.13f, 0.03f, 0.16f},  {0.0f, 0.12f, 0.0f, 0.295f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {0.0f, 0.11f, 0.025f, 0.16f}, {0.0f, 0.14f, 0.0f, 0.32f},
    {0.0f, -0.14f, 0.0f, 0.27f},   {0.01f, 0.16f, 0.025f, 0.16f}, {0.0f, 0.14f, 0.0f, 0.32f},
    {0.0f, -0.14f, 0.0f, 0.275f},  {0.0f, 0.08f, 0.0f, 0.195f},
};

struct ModelRow {
    const char* model;
    uint8_t points[kBodyPointCount];
    uint8_t firstVector;
};

// The torso rows list their vectors head-first: the larger upper-torso sphere belongs to point 3 and the
// lower one (the default's own shape) to point 0, so those rows name their points 3, 0, 6. Only the fourth
// row lists point 0 first, and its vectors are in that order.
constexpr ModelRow kRows[] = {
    {"body_model_01", {3, 0, 6, kEndOfPoints}, 0},
    {"body_model_02", {3, 0, 6, kEndOfPoints}, 3},
    {"body_model_03", {3, 0, 6, kEndOfPoints}, 6},
    {"body_model_04", {0, 3, 6, 8, 10, kEndOfPoints}, 9},
    {"body_model_05", {3, 0, 6, kEndOfPoints}, 14},
    {"body_model_06", {3, 0, 6, kEndOfPoints}, 17},
    {"body_model_07", {3, 0, 6, kEndOfPoints}, 20},
    {"body_model_08", {3, 0, 6, kEndOfPoints}, 23},
    {"body_model_09", {3, 0, 6, kEndOfPoints}, 26},
    {"body_model_10", {3, 0, 6, kEndOfPoints}, 29},
    {"body_model_11", {3, 0, 6, kEndOfPoints}, 32},
};
constexpr int32_t kRowCount = int32_t(sizeof kRows / sizeof kRows[0]);

struct AliasRow {
    const char* model;
    const char* replacement;
};
// Two costume models of the first protagonist, chained to his base model.
constexpr AliasRow kAliases[] = {
    {"body_model_01_costume_b", "body_model_01_costume_a"},
    {"body_model_01_costume_a", "body_model_01"},
};
constexpr int32_t kAliasCount = int32_t(sizeof kAliases / sizeof kAliases[0]);

}  // namespace body_point_overrides
}  // namespace

const char* ResolveBodyPointModel(const char* modelName) {
    using namespace body_point_overrides;
    if (modelName == nullptr) return nullptr;
    // Every step moves along the chain; a table with a cycle would otherwise never stop, so the walk ends
    // after as many replacements as there are aliases.
    for (int32_t steps = 0; steps <= kAliasCount; ++steps) {
        int32_t i = 0;
        while (i < kAliasCount && std::strcmp(modelName, kAliases[i].model) != 0) ++i;
        if (i == kAliasCount) break;
        modelName = kAliases[i].replacement;
    }
    return modelName;
}

void GetBodyPointOffsets(const Human* /*human*/, BodyPointOffset out[kBodyPointCount], const char* modelName) {
    using namespace body_point_overrides;
    if (out == nullptr) return;
    for (int32_t i = 0; i < kBodyPointCount; ++i) out[i] = kDefaultBodyPointOffsets[i];
    const char* resolved = ResolveBodyPointModel(modelName);
    if (resolved == nullptr) return;
    for (const ModelRow& row : kRows) {
        if (std::strcmp(row.model, resolved) != 0) continue;
        for (int32_t n = 0; n < kBodyPointCount && row.points[n] != kEndOfPoints; ++n) {
            const int32_t vector = row.firstVector + n;
            if (row.points[n] < kBodyPointCount && vector < int32_t(sizeof kPool / sizeof kPool[0]))
                out[row.points[n]] = kPool[vector];
        }
        return;
    }
}

int32_t GetBodyPointModelCount() { return body_point_overrides::kRowCount; }
const char* GetBodyPointModelName(int32_t row) {
    return row >= 0 && row < body_point_overrides::kRowCount ? body_point_overrides::kRows[row].model : nullptr;
}
int32_t GetBodyPointAliasCount() { return body_point_overrides::kAliasCount; }
const char* GetBodyPointAliasName(int32_t row) {
    return row >= 0 && row < body_point_overrides::kAliasCount ? body_point_overrides::kAliases[row].model : nullptr;
}
