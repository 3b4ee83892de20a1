// The layout projects the HUD actions load, and the parts of them they address. The project data that ships
// with the game must use these names and numbers; tests build matching projects in code.
#pragma once

#include <cstdint>

#include "src/cse/layout.h"

class CActionBase;

constexpr const char* kHudGaugeLayout = "pjs_hud_gauge";          // objects 0-2: the three gauges' frames
constexpr const char* kHudEnemyGaugeLayout = "pjs_hud_enemy";     // objects 0-3: the four panel slots
constexpr const char* kHudBoardLayout = "pjs_hud_money";          // objects 0-5: the six counter rows
constexpr const char* kHudCaptionLayout = "pjs_hud_caption";      // object 0: the caption
constexpr const char* kHudChapterLayout = "pjs_hud_chapter";      // object 0: the chapter card
constexpr const char* kHudStreetLayout = "pjs_hud_street";        // object 0: the street name
constexpr const char* kHudButtonLayout = "pjs_hud_button";        // objects 0-11: the prompt parts
constexpr const char* kHudPressLayout = "pjs_hud_press";          // objects 0-9: the notice slots
constexpr const char* kHudCursorLayout = "pjs_hud_cursor";        // the first-person cursor
constexpr const char* kHudTimeLimitLayout = "pjs_timer";          // object 0: the time limit

// Every object that prints a text prints it at its text node: top-level sibling 0, node number 1.
constexpr uint32_t kHudTextNode = CseNodeId(0, 0, 1);

// The HUD actions draw in the 2-D foreground pass (pass 22) through a draw node each.
constexpr uint32_t kHudDrawPassMask = 1u << 22;
void AddHudDrawNode(CActionBase* owner);

// Opens a layout project under the 2-D heap category (null when it cannot be made).
CCSEObjAll* OpenHudLayout(const char* name);
// Builds the objects once the project has loaded (hidden and held); true once built.
bool HudLayoutReady(CCSEObjAll* layout);
// Prints a text at an object's text node, in the node's own colour, at a 2-D priority.
void HudPrintAtNode(CSEObj* object, uint32_t node, float priority, const char* text);
