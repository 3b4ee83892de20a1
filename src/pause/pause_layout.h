// Layout helpers the pause pages share: node ids within an object, where a node of an object stands this
// frame, the pause root's layout objects, and an object put at a node of another.
#pragma once

#include <cstdint>

class CSEObj;

// (object index x 65,536) + node number.
constexpr uint32_t PauseNodeId(int32_t object, uint32_t node) { return uint32_t(object) << 16 | node; }
// Evaluates the object and writes the node's screen position; false (out untouched in meaning) for a missing
// object or node.
bool PauseNodePosition(CSEObj* o, uint32_t node, float out[2]);
// The node's scaled size; false for a missing object or node.
bool PauseNodeSize(CSEObj* o, uint32_t node, float out[2]);
// Object n of the pause root's layout once it is built, else null.
CSEObj* PauseRootObj(int32_t n);
// Puts `o` at node `node` of `frame`'s object `object`; nothing when either is missing.
void PausePlaceAt(CSEObj* frame, int32_t object, uint32_t node, CSEObj* o);
