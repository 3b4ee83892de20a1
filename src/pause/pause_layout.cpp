#include "src/pause/pause_layout.h"

#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"

namespace {
namespace pause_layout {
constexpr float kUnset = -1.0e9f;
}  // namespace pause_layout
}  // namespace

bool PauseNodePosition(CSEObj* o, uint32_t node, float out[2]) {
    if (o == nullptr) return false;
    out[0] = out[1] = pause_layout::kUnset;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
    return out[0] > pause_layout::kUnset;
}

bool PauseNodeSize(CSEObj* o, uint32_t node, float out[2]) {
    if (o == nullptr) return false;
    out[0] = out[1] = -1.0f;
    o->AttachNodeSize(node, out, 1);
    o->Evaluate();
    return out[0] >= 0.0f;
}

CSEObj* PauseRootObj(int32_t n) {
    CCSEObjAll* root = GetPauseRootLayout();
    return root != nullptr && root->IsBuilt() ? root->GetObj(n) : nullptr;
}

void PausePlaceAt(CSEObj* frame, int32_t object, uint32_t node, CSEObj* o) {
    float at[2];
    if (o != nullptr && PauseNodePosition(frame, PauseNodeId(object, node), at)) o->SetPosition(at[0], at[1]);
}
