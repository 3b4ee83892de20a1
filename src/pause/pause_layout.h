// Layout helpers the pause pages share: node ids within an object, where a node of an object stands this
// frame, the pause root's layout objects, an object put at a node of another, and a text kept wrapped.
#pragma once

#include <cstdint>
#include <string>

#include "src/cse/font.h"
#include "src/cse/layout.h"

// A node of an object's first top-level sibling.
constexpr uint32_t PauseNodeId(int32_t object, uint32_t node) { return CseNodeId(uint32_t(object), 0, node); }
// Evaluates the object and writes the node's screen position; false (out untouched in meaning) for a missing
// object or node.
bool PauseNodePosition(CSEObj* o, uint32_t node, float out[2]);
// The positions of several nodes of one object from a single evaluation; placed[i] is false for a missing
// node (all false for a missing object).
void PauseNodePositions(CSEObj* o, const uint32_t* nodes, int32_t count, float (*out)[2], bool* placed);
// The node's scaled size; false for a missing object or node.
bool PauseNodeSize(CSEObj* o, uint32_t node, float out[2]);
// Object n of the pause root's layout once it is built, else null.
CSEObj* PauseRootObj(int32_t n);
// Puts `o` at node `node` of `frame`'s object `object`; nothing when either is missing.
void PausePlaceAt(CSEObj* frame, int32_t object, uint32_t node, CSEObj* o);

// A text broken into lines of `width` with the font's current draw state, wrapped again only when the
// text, the width, the draw state (size, scales, spacing) or the face in use differ from the last call's:
// a page drawing the same text every frame wraps it once. The output holds at most capacity - 1 bytes.
class PauseWrappedText {
public:
    explicit PauseWrappedText(int32_t capacity) : m_capacity(capacity) {}
    // Empty without the font or a text.
    const char* Get(const char* text, int32_t width);

private:
    int32_t m_capacity;
    bool m_valid = false;
    std::string m_source;
    std::string m_wrapped;
    int32_t m_width = 0;
    CFontDrawState m_state;
    const void* m_face = nullptr;
};
