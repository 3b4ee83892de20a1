// The effect-file manager. Minimal for now: there is none, so its frame step is never reached.
#pragma once

#include <cstdint>

class CEffectFileManager {
public:
    virtual ~CEffectFileManager() = default;
    void Update() {}
    // Whether the resource of a table cell is loaded and usable. Minimal for now: nothing is.
    virtual bool IsLoaded(int32_t row, int32_t column) const {
        (void)row;
        (void)column;
        return false;
    }
};

// The one manager; null until there is one (tests may install their own).
inline CEffectFileManager*& EffectFileManagerSlot() {
    static CEffectFileManager* manager = nullptr;
    return manager;
}
inline CEffectFileManager* GetEffectFileManager() { return EffectFileManagerSlot(); }

// The boot load's manager: made when there is none and taken down only if it was made here, so a manager
// a test installed stays its own.
inline bool& EffectFileManagerMadeHere() {
    static bool made = false;
    return made;
}
inline void EffectFileManagerCreate() {
    if (EffectFileManagerSlot() != nullptr) return;
    EffectFileManagerSlot() = new CEffectFileManager();
    EffectFileManagerMadeHere() = true;
}
inline void EffectFileManagerDestroy() {
    if (!EffectFileManagerMadeHere()) return;
    delete EffectFileManagerSlot();
    EffectFileManagerSlot() = nullptr;
    EffectFileManagerMadeHere() = false;
}
