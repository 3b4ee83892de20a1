// Effect updaters: objects the effect update manager (action 58) runs in update groups, and the
// singleton base of the one-instance updaters. Minimal for now: the interface and the group number.
#pragma once

#include <cstdint>

class EffectUpdaterTypes {
public:
    virtual ~EffectUpdaterTypes() = default;
};

class EffectUpdater : public EffectUpdaterTypes {
public:
    virtual void Release() {}
    virtual int32_t Setup() { return 1; }
    virtual int32_t IsActive() { return 1; }
    virtual void RunPass(int32_t /*pass*/) {}

    int32_t m_kind = 0;
    int32_t m_group = -1;
    bool m_registered = false;
};

template <class T>
class Singleton {
public:
    static T*& Instance() {
        static T* instance = nullptr;
        return instance;
    }
};
