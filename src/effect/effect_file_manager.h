// The effect-file manager. Minimal for now: there is none, so its frame step is never reached.
#pragma once

class CEffectFileManager {
public:
    void Update() {}
};

inline CEffectFileManager* GetEffectFileManager() { return nullptr; }
