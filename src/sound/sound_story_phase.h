// The story-phase questions the sound layer asks of the scenario state: windows between two named flags
// (the first set, the later one not yet), single flags, their composites, and whether the story lies in
// the phase where music runs on through scenes.
#pragma once

#include <cstdint>

// Named-flag windows and flags.
bool IsStoryWindow863();
bool IsStoryWindow913();
bool IsStoryWindow915();
bool IsStoryWindow917();
bool IsStoryWindow919();
bool IsStoryWindow921();
bool IsStoryWindow1058();
bool IsStoryFlag1106();
bool IsStoryFlag1107();
bool IsStoryWindow1290();
bool IsStoryWindow1292();
bool IsStoryWindow1294();
bool IsStoryWindow1296();
bool IsStoryWindow1426();
bool IsStoryWindow1428();
bool IsStoryWindow1430();
bool IsStoryWindow1432To1436();
bool IsStoryWindow1434();
bool IsStoryWindow1435();
bool IsStoryWindow1437();
bool IsStoryWindow1439();
bool IsStoryWindow1441();
bool IsStoryWindow1443();
bool IsStoryWindow1445();
bool IsStoryWindow1447();
bool IsStoryWindow1448();
bool IsStoryWindow1449();
bool IsStoryWindow1450();
bool IsStoryWindow1452To1440();
bool IsStoryWindow1453To1446();
bool IsStoryFlag1454();
bool IsStoryFlag1455();
bool IsStoryFlag1456();
bool IsStoryFlag1631();
bool IsStoryFlag1632();
bool IsStoryWindow1652();
bool IsStoryWindow1665();
bool IsStoryWindow1696();
bool IsStoryWindow1698();
bool IsStoryWindow1700();
bool IsStoryFlag1702();
bool IsStoryFlag1703();
bool IsStoryFlag1704();

// Windows between two flags named by text.
bool IsStoryWindowP1C3Test();
bool IsStoryWindowP1C3Date();
bool IsStoryWindowP3C4Confront();
bool IsStoryWindowP3C4Talk();
// The flag names of the three by-name windows whose names the game is configured with (a window with an
// empty name is never open).
struct StoryWindowNames {
    const char* first;
    const char* second;
};
extern StoryWindowNames g_StoryWindowP1C3Date;
extern StoryWindowNames g_StoryWindowP3C4Confront;
extern StoryWindowNames g_StoryWindowP3C4Talk;

// The configuration of those names: section "StoryWindow", keys "P1C3DateFirst", "P1C3DateSecond",
// "P3C4ConfrontFirst", "P3C4ConfrontSecond", "P3C4TalkFirst" and "P3C4TalkSecond" (names of at most 95
// bytes). Read when the sound system starts.
constexpr const char* kStoryWindowConfigPath = "data/snda2/story_window.ini";
constexpr const char* kStoryWindowSection = "StoryWindow";
// Reads the names from the file; a window whose two names are not both given stays closed. The number of
// windows configured (0 when the file is missing).
int32_t LoadStoryWindowNames(const char* path = kStoryWindowConfigPath);

// Composites.
bool IsSoundStoryPhase3();
bool IsSoundStoryPhase4();
bool IsSoundStoryPhase5();
bool IsSoundStoryPhase6();
bool IsSoundStoryNoDefer();
bool IsSoundStoryBgmHold();

bool IsMissionType409();
// True inside the chained windows 1437-1451, unless a cut-scene that overrides the window runs.
bool IsStoryPhaseWindow();
