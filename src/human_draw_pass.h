// The human draw passes: the mesh routines each pass runs, the shared mesh draw state they set (routine,
// render mask, detail level, texture variation), the cloth operations they call, the shadow-caster table
// and the services of the per-frame preparation that the passes call into.
#pragma once

#include <cstdint>

#include "src/mesh_human.h"

class CHumanDraw;
class CClothObjChara;

// The mesh routines of a person's parts, in the order the passes name them.
enum HumanMeshRoutine : int32_t {
    kHumanMeshDrawOpaque,
    kHumanMeshDrawTranslucent,
    kHumanMeshDrawFadeFirst,
    kHumanMeshDrawFadeSecond,
    kHumanMeshDrawOverlay,
    kHumanMeshDrawShadowMap,
    kHumanMeshDrawOpaqueLuminance,
    kHumanMeshDrawSortLuminance,
    kHumanMeshDrawDepthPass,
    kHumanMeshDrawEventFadeA,
    kHumanMeshDrawEventFadeB,
    kHumanMeshDrawEventFullA,
    kHumanMeshDrawEventFullB,
    kHumanMeshDrawEditPreview,
    kHumanMeshRoutineCount
};
// The pass body that draws a routine (null outside the table).
HumanPassBody HumanMeshRoutineBody(int32_t routine);

// The cloth operations of the passes (numbered as the cloth objects' draw operations).
enum HumanClothOp : int32_t {
    kClothOpOpaque = 1,
    kClothOpOverlay = 2,
    kClothOpTranslucent = 3,
    kClothOpOpaqueLuminance = 4,
    kClothOpSortLuminance = 5,
    kClothOpShadowMap = 6,
    kClothOpFadeFirst = 7,
    kClothOpFadeSecond = 8,
};

// The drawing thread's base material mask, ORed into every render mask.
inline uint64_t g_HumanBaseMaterialMask = 0;
// The global cloth drawing option: with it, near cloth draws in mode 2.
inline int32_t g_HumanClothDrawOption = 0;
// The render mask of a person's optional material mask: a material group is drawn only when its flag
// word holds every bit of it.
inline uint64_t HumanRenderMask(uint64_t optionalMask) {
    return (~(optionalMask | 0x200) & ~uint64_t(0xC7F)) | g_HumanBaseMaterialMask;
}
// The opacity below which a person is not drawn at all.
constexpr float kHumanMinOpacity = 0.0078125f;

// Global shadow-caster offset and scale for draws with state flag 0x1000 (set by the scene code).
inline float g_HumanShadowOffset[4] = {};
inline float g_HumanShadowScale[4] = {};
// The offset shadow view (rows), rebuilt whenever a shadow pass is set up.
extern float g_HumanOffsetShadowView[16];

// One row of the shadow-caster table: centre offset, half extents and alternative half extents in the
// bone's space.
struct HumanShadowRow {
    float centre[3];
    float half[3];
    float alternative[3];
};
constexpr int32_t kHumanShadowRows = 11;
extern const HumanShadowRow g_HumanShadowRows[kHumanShadowRows];

// The steps of the per-frame preparation that the passes call: wait for the person's skinning jobs,
// upload its shader constants, refresh its ambient light, bind its lights, and give the wind vector to
// the colour constant. The defaults run the draw's own operations where it has them.
struct HumanDrawPassServices {
    void (*waitSkinning)(CHumanDraw* draw);
    void (*uploadConstants)(CHumanDraw* draw);
    void (*updateAmbientLight)(CHumanDraw* draw);
    void (*bindLights)(CHumanDraw* draw);
    void (*windToColour)(CHumanDraw* draw);
};
extern HumanDrawPassServices g_HumanDrawPassServices;
// The defaults above.
HumanDrawPassServices HumanDrawPassDefaultServices();

// The range area of the stage nearest a position for the luminance passes' local light: its number,
// centre and radius; false when none is near. The stage's ranges are boxes, cylinders and plane sets; which
// of them count as range areas with a centre and radius is not given, so the default finds none.
using HumanRangeAreaLookup = bool (*)(const float position[4], int32_t* number, float centre[4], float* radius);
extern HumanRangeAreaLookup g_HumanRangeAreaLookup;
// The shadow map's local light for one draw. What the shadow map does with a local light region is not
// given, so the default does nothing.
using HumanLocalLightSetter = void (*)(int32_t number, const float centre[4], float radius);
extern HumanLocalLightSetter g_HumanLocalLight;

// Runs a cloth operation on the person's cloth objects (those whose draw mask meets its part mask),
// inside its screen rectangle.
void HumanDrawClothOp(CHumanDraw* draw, int32_t operation);

// The pass operations in the form the human render nodes call them (opacity = the owner's alpha times
// its fade); the overlap set-up is the overlay pass.
void HumanPassDrawOpaque(CHumanDraw* draw, float opacity);
void HumanPassDrawSort(CHumanDraw* draw, float opacity);
void HumanPassDrawOpaqueLuminanceMap(CHumanDraw* draw, float opacity);
void HumanPassDrawSortLuminanceMap(CHumanDraw* draw, float opacity);
void HumanPassDrawShadowMap(CHumanDraw* draw, float opacity);
void HumanPassSetUpOverlap(CHumanDraw* draw);
// The shadow-caster entry of a person: its world matrix, bone matrices and shadow layer. With entryFlag
// (outside heat actions) the casters go in unculled for the call, since a limb outside the view can still
// throw its shadow into it; the draw's flags are restored afterwards.
void HumanPassEnterShadowGeometry(CHumanDraw* draw, const float world[16], const float (*bones)[16], uint32_t boneCount,
                                  uint8_t layer, int32_t entryFlag);
// Gives the human render nodes these operations (game start-up).
void HumanDrawPassesInstall();
// One after-image copy: the draw's parts drawn with the opacity in the pose of the palette the trail
// has put in place of the draw's own.
void HumanAfterImageDrawWithOpacity(CHumanDraw* draw, float opacity);
