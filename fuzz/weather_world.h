// The world the weather fuzz targets run their actions in: an action manager, the camera manager with its
// static camera and an effect-file table, made once for the whole run.
#pragma once

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"

inline CEffectFileManager* WeatherFuzzWorld() {
    static CEffectFileManager* files = [] {
        g_pActionManager = new CActionManager();
        CreateAction(kCameraManagerActionId, nullptr);
        auto* f = new CEffectFileManager();
        EffectFileManagerSlot() = f;
        return f;
    }();
    return files;
}
