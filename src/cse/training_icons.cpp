#include "src/cse/training_icons.h"

#include <algorithm>

#include "src/cse/layout.h"

namespace {
constexpr int32_t kTiCodes = 9;
constexpr int32_t kTiDoneAnim = 1;
constexpr int32_t kTiCloseAnim = 2;

// A regular menu's icon carries one mark per facility level, numbered 1-3 under its top-level group.
constexpr int32_t kTiMark0 = int32_t(CseNodeId(0, 0, 1));
constexpr int32_t kTiMark1 = int32_t(CseNodeId(0, 0, 2));
constexpr int32_t kTiMark2 = int32_t(CseNodeId(0, 0, 3));
constexpr TrainingIconParts kTiMarked = {{kTiMark0, kTiMark1, kTiMark2}, {kTiMark0, kTiMark1, kTiMark2}};
// Special menus have no facility, so nothing on their icons switches with a level.
constexpr TrainingIconParts kTiPlain = {{kTrainingIconNoNode, kTrainingIconNoNode, kTrainingIconNoNode},
                                        {kTrainingIconNoNode, kTrainingIconNoNode, kTrainingIconNoNode}};

// Per variant (slot, list), per kind (regular, special), per menu code.
constexpr TrainingIconParts kTiParts[2][2][kTiCodes] = {
    {{kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked},
     {kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain}},
    {{kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked, kTiMarked},
     {kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain, kTiPlain}},
};

// The parts of the menu whose icon is project object `object` (the inverse of TrainingMenuIconObject).
const TrainingIconParts* TiPartsOfObject(int32_t object) {
    if (object < 0 || object >= 4 * kTiCodes) return nullptr;
    const int32_t group = object / kTiCodes;
    return TrainingMenuIconParts(group % 2, object % kTiCodes, group / 2);
}
}  // namespace

int32_t TrainingMenuIconObject(int32_t kind, int32_t code, int32_t variant) {
    if (code < 0 || code >= kTiCodes) return -1;
    if (kind != kTrainingIconRegular && kind != kTrainingIconSpecial) return -1;
    if (variant != kTrainingIconSlot && variant != kTrainingIconList) return -1;
    return (variant * 2 + kind) * kTiCodes + code;
}

const TrainingIconParts* TrainingMenuIconParts(int32_t kind, int32_t code, int32_t variant) {
    if (TrainingMenuIconObject(kind, code, variant) < 0) return nullptr;
    return &kTiParts[variant][kind][code];
}

CSEObj* MakeTrainingMenuIcon(const CCSEObjAll* icons, int32_t kind, int32_t code, int32_t variant) {
    const int32_t index = TrainingMenuIconObject(kind, code, variant);
    if (icons == nullptr || !icons->IsBuilt() || index < 0 || index >= icons->GetObjCount()) return nullptr;
    CSEObj* icon = new CSEObj(icons->GetSlot(), index, 1);
    for (int32_t node : TrainingMenuIconParts(kind, code, variant)->hidden)
        if (node != kTrainingIconNoNode) icon->SetNodeHidden(uint32_t(node), 1);
    return icon;
}

int32_t TrainingMenuIconAnim(int32_t look) {
    if (look == kTrainingIconDone) return kTiDoneAnim;
    if (look == kTrainingIconClose) return kTiCloseAnim;
    return 0;
}

int32_t TrainingIconLevelLook(int32_t level) { return std::clamp(level, int32_t(kTrainingIconLevel0), int32_t(kTrainingIconLevel2)); }

void SetTrainingMenuIconLook(CSEObj* icon, int32_t look) {
    if (icon == nullptr) return;
    icon->SetHidden(0);
    if (look == kTrainingIconDone || look == kTrainingIconClose) {
        icon->SetAnim(TrainingMenuIconAnim(look), 0);
        return;
    }
    const TrainingIconParts* parts = TiPartsOfObject(icon->GetIndex());
    if (parts == nullptr) return;
    const int32_t level = TrainingIconLevelLook(look);
    // Several levels may share a node: hide the others first, then show this level's.
    for (int32_t l = 0; l < 3; ++l)
        if (parts->level[l] != kTrainingIconNoNode && l != level) icon->SetNodeHidden(uint32_t(parts->level[l]), 1);
    if (parts->level[level] != kTrainingIconNoNode) icon->SetNodeHidden(uint32_t(parts->level[level]), 0);
}
