// The 2-D toolkit's resident pieces that the boot load of the common game data holds for the whole game:
// the common layout textures, the current protagonist's common texture and the colour-animation layout
// "pjs_color_anm". Minimal for now: each load or create marks the piece held and its release clears it;
// the toolkit's texture slots and animated colours come with the toolkit itself.
#pragma once

#include <cstdint>

struct CseResidentStandIn {
    int32_t commonTexture = 0;
    int32_t protagonistTexture = 0;
    int32_t colorAnimLayout = 0;
};
inline CseResidentStandIn g_CseResident;

inline void CseLoadCommonTexture() { g_CseResident.commonTexture = 1; }
inline void CseReleaseCommonTexture() { g_CseResident.commonTexture = 0; }
inline void CseLoadProtagonistTexture() { g_CseResident.protagonistTexture = 1; }
inline void CseReleaseProtagonistTexture() { g_CseResident.protagonistTexture = 0; }
inline void ColorAnimLayoutCreate() { g_CseResident.colorAnimLayout = 1; }
inline void ColorAnimLayoutRelease() { g_CseResident.colorAnimLayout = 0; }
