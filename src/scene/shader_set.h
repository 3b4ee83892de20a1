// The program's shader set: the shader archive and the particle archive loaded at game start, and the
// shadow map. Minimal for now: the load succeeds only when the shader archive exists, calls the loading
// callback once between its steps, and keeps no shaders.
#pragma once

#include <cstdint>

#include "engine/system/file_request.h"

constexpr const char* kShaderSetArchive = "data/shader/sh_vosk_w64.par";
constexpr const char* kShaderArchiveName = "vosk_shader_w64.par";
constexpr const char* kShaderArchiveFormat = "data/shader/%s";

class CShaderSet {
public:
    // Loads the set, calling the callback between the steps; true when it loaded.
    bool Load(void (*loadingCallback)()) {
        if (loadingCallback != nullptr) loadingCallback();
        m_loaded = vqd::file_exists(kShaderSetArchive);
        return m_loaded;
    }
    bool m_loaded = false;
};
