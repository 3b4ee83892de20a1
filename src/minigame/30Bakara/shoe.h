// The shoe the baccarat cards come out of.
// Minimal for now: no model; its world matrix is counted.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CShoe {
public:
    void UpdateWorldMatrix() { ++matrixUpdates; }
    int32_t matrixUpdates = 0;
};

}  // namespace mng_bakara
