// The 2-D toolkit's resident pieces, made by the boot load of the common game data and kept for the whole
// game: the common layout texture and the sprite pictures of the common pack, the current protagonist's
// common texture, and the colour-animation layout "pjs_color_anm" whose objects animate the UI colours
// numbered from 1000.
#pragma once

#include <cstdint>

class CCSEObjAll;

// The common pack's files the toolkit loads: the common layout texture and the sprite pictures with their
// sprite-manager ids ("%s" is the language suffix).
constexpr const char* kCseCommonTexturePath = "data/2d/tex_common%s/2d_cse_common.dds";
constexpr const char* kCseProtagonistTexturePath = "data/2d/tex_common%s/2d_cse_player%02d.dds";
constexpr const char* kColorAnimLayoutName = "pjs_color_anm";

// The page curl's shadow gradient, made in code by CseLoadCommonTexture: its sprite-manager id and width.
constexpr uint32_t kPageShadowSpriteId = 48;
constexpr uint32_t kPageShadowWidth = 64;

// Starts loading the common files and makes the page-curl shadow (registered as kPageShadowSpriteId when
// the sprite manager exists); the release undoes both.
void CseLoadCommonTexture();
void CseReleaseCommonTexture();
void CseLoadProtagonistTexture();
void CseReleaseProtagonistTexture();
// Once the common texture files have loaded, records their textures (each once): the common layout
// texture's id and the sprite manager's slots.
void UpdateCommonTextures();
// The common layout texture's id, -1 until loaded.
int32_t CseGetCommonTextureId();
// The current protagonist's common texture, -1 until loaded.
int32_t CseGetProtagonistTextureId();
// Whether the common and the protagonist's texture loaders exist.
bool CseCommonTexturesRequested();
bool CseProtagonistTextureRequested();

// The HUD's icon set: the layout of a protagonist ("pjs_hud_icon%02d", loaded hidden). Selecting the
// protagonist whose set is there already does nothing.
constexpr const char* kHudIconLayoutName = "pjs_hud_icon%02d";
void SelectHudIconSet(int32_t protagonist);
void ReleaseHudIconSet();
// True once the selected set's project has loaded and built (or could not be read, so that nothing waits
// on it for ever); false when none was selected.
bool IsProtagonistHudLoaded();
CCSEObjAll* GetHudIconLayout();

void ColorAnimLayoutCreate();
void ColorAnimLayoutRelease();
CCSEObjAll* GetColorAnimLayout();

// The menus' resident layouts, made by the boot load of the common game data and kept for the whole game:
// the menu background "pjs_bg_menu" and the pause menu's "pjs_pause" (the pause pages use its objects 0-3).
// Making one that exists, or releasing one that does not, does nothing.
constexpr const char* kMenuBgLayoutName = "pjs_bg_menu";
constexpr const char* kPauseLayoutName = "pjs_pause";
void MenuBgLayoutCreate();
void MenuBgLayoutRelease();
void PauseLayoutCreate();
void PauseLayoutRelease();
CCSEObjAll* GetMenuBgLayout();
CCSEObjAll* GetPauseRootLayout();
