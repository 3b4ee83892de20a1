// The second gallery's shadow manager: fits the shadow map to its casters and renders them.
// Minimal for now: the two calls of the game core's draw do nothing until the shadows are built.
#pragma once

class IStagePartMesh;

namespace MGShooting {

class MGShooting2ShadowMngr {
public:
    void Fit() {}
    void Render() {}
};

}  // namespace MGShooting
