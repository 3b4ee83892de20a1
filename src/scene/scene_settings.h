// The scene settings that message scripts change while they run: the scale of the scene (a script sets it
// to 0.2 and back); a world reset and the adventure take-down return it to 1.0.
#pragma once

struct SceneSettings {
    float scale = 1.0f;
};

inline SceneSettings g_SceneSettings;
