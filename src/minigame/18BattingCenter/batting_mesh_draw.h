// The draws of the cage's own stage meshes (the balls, the props and the machine's screen): each binds the
// stage lights nearest the mesh, puts its world matrix through the thread's matrix stack and sets the
// blend, colour-write and shadow-map state of the groups it draws, so that no draw inherits the state the
// previous draw of the pass left behind.
#pragma once

#include <cstdint>

class IStagePartMesh;

// The parts of `mesh` whose material meets `bits` (0: every part) under `world` (16 floats, row vectors),
// with no state of their own: the shadow passes.
void BattingDrawMeshParts(IStagePartMesh* mesh, const float world[16], uint32_t bits);

// The stage's directional light and the point lights nearest `position` (nothing without a light set).
void BattingBindStageLights(const float position[4]);

// The opaque parts (0x01 and 0x10) lit, with blend mode 0 and the default colour-write mode. With
// `receiveShadow` the first-layer parts take shadow values (0, 0) and the cut-out parts (1, 0), as every
// draw into the screen shadow does; without, the values are left as they are.
void BattingDrawLitMesh(IStagePartMesh* mesh, const float world[16], const float position[4], bool receiveShadow);

// The additive and translucent parts (0x100 blend 0, 0x1000 blend 1, 0x2200 blend 1 with colour-write 1,
// 0x8800 blend 1 with colour-write 2), a group without parts setting nothing.
void BattingDrawGlowMesh(IStagePartMesh* mesh, const float world[16]);

// Whether `position` lies in front of the camera of the pass being drawn (true without a render context).
bool BattingInFrontOfCamera(const float position[3]);

// Whether a ball's shadow-caster bound is worth adding: above y = -1, at least 0.0037 across on the screen
// (radius x projection scale / depth), inside the view volume and not hidden behind an occluder.
bool BattingBallCastsShadow(const float position[3], float radius);
