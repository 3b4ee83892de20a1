#include "src/cse/training_icons.h"

#include <algorithm>

#include "src/cse/layout.h"

namespace {
constexpr int32_t kTiCodes = 9;
}  // namespace

int32_t TrainingMenuIconObject(int32_t kind, int32_t code, int32_t variant) {
    if (code < 0 || code >= kTiCodes) return -1;
    if (kind != kTrainingIconRegular && kind != kTrainingIconSpecial) return -1;
    if (variant != kTrainingIconSlot && variant != kTrainingIconList) return -1;
    return (variant * 2 + kind) * kTiCodes + code;
}

CSEObj* MakeTrainingMenuIcon(const CCSEObjAll* icons, int32_t kind, int32_t code, int32_t variant) {
    const int32_t index = TrainingMenuIconObject(kind, code, variant);
    if (icons == nullptr || !icons->IsBuilt() || index < 0 || index >= icons->GetObjCount()) return nullptr;
    return new CSEObj(icons->GetSlot(), index, 0);
}

int32_t TrainingMenuIconAnim(int32_t look) {
    // Animation 0 is the object's rest pose; the looks follow it.
    return std::clamp(look, int32_t(kTrainingIconLevel0), int32_t(kTrainingIconClose)) + 1;
}

int32_t TrainingIconLevelLook(int32_t level) { return std::clamp(level, int32_t(kTrainingIconLevel0), int32_t(kTrainingIconLevel2)); }

void SetTrainingMenuIconLook(CSEObj* icon, int32_t look) {
    if (icon == nullptr) return;
    icon->SetHidden(0);
    icon->SetAnim(TrainingMenuIconAnim(look), 0);
}
