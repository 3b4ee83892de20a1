// The input-binding object's layout flag (set when the confirm and cancel bindings are swapped).
// Minimal for now: the bindings are never swapped.
#pragma once

inline bool InputBindingLayoutFlag() { return false; }
