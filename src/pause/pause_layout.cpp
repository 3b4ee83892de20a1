/*
 * Reads node positions and sizes out of layout objects by attaching output variables and then
 * evaluating the object, which fills them in. Impossible start values reveal which nodes were
 * missing. The wrapped text keeps its last result together with the inputs that produced it.
 */
#include "src/pause/pause_layout.h"

#include <vector>

#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"

namespace {
namespace pause_layout {
// Lies far below screen coordinates, so a value still equal to it means the evaluation wrote
// nothing.
constexpr float kUnset = -1.0e9f;
}  // namespace pause_layout
}  // namespace

bool PauseNodePosition(CSEObj* o, uint32_t node, float out[2]) {
    if (o == nullptr) return false;
    bool placed = false;
    float at[1][2];
    PauseNodePositions(o, &node, 1, at, &placed);
    out[0] = at[0][0];
    out[1] = at[0][1];
    return placed;
}

void PauseNodePositions(CSEObj* o, const uint32_t* nodes, int32_t count, float (*out)[2], bool* placed) {
    for (int32_t i = 0; i < count; ++i) placed[i] = false;
    if (o == nullptr || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        out[i][0] = out[i][1] = pause_layout::kUnset;
        o->AttachNodePosition(nodes[i], out[i], 1);
    }
    // All outputs are attached first so that one evaluation serves the whole set.
    o->Evaluate();
    for (int32_t i = 0; i < count; ++i) placed[i] = out[i][0] > pause_layout::kUnset;
}

bool PauseNodeSize(CSEObj* o, uint32_t node, float out[2]) {
    if (o == nullptr) return false;
    // A size is not negative, so -1 left in place marks a missing node.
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

const char* PauseWrappedText::Get(const char* text, int32_t width) {
    if (g_pFont == nullptr || text == nullptr || m_capacity <= 0) return "";
    // The wrap reads the whole draw state (size, scales, spacing) and the face in use.
    const CFontDrawState& state = *g_pFont;
    const void* face = g_pFont->MeasuringFace();
    // The source is compared by content, not by pointer, so a caller may reuse its buffer for
    // another text. The returned pointer holds until the next wrap.
    if (m_valid && m_width == width && m_state == state && m_face == face && m_source == text) return m_wrapped.c_str();
    std::vector<char> out(static_cast<size_t>(m_capacity));
    g_pFont->WordWrap(out.data(), text, width, "\n", m_capacity);
    m_wrapped = out.data();
    m_source = text;
    m_width = width;
    m_state = state;
    m_face = face;
    m_valid = true;
    return m_wrapped.c_str();
}
