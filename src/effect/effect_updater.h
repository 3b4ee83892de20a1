// Effect updaters: the effect-manager singletons that the effect update manager (action 58) sets up,
// advances in one of its three update groups and calls once for each draw list they entered.
#pragma once

#include <cstdint>

#include "src/otl/link.h"

class EffectUpdater;

// The intrusive link of the effect update manager's lists; its owner is the updater whose operations run.
using UpdaterLink = otl::link<EffectUpdater>;

// The empty base shared by the effect update manager and the updaters.
class EffectUpdaterTypes {
public:
    virtual ~EffectUpdaterTypes() = default;
};

class EffectUpdater : public EffectUpdaterTypes {
public:
    EffectUpdater() : m_registration(this) {}
    // The registration link and every draw link that is a member leave their lists on destruction.
    ~EffectUpdater() override = default;

    EffectUpdater(const EffectUpdater&) = delete;
    EffectUpdater& operator=(const EffectUpdater&) = delete;

    // Deletes the updater.
    virtual void Release() { delete this; }
    // Non-zero when the updater is ready; it enters its draw links here.
    virtual int32_t Setup() { return 1; }
    // Advances the effect one frame; zero when it is finished and may be released.
    virtual int32_t IsActive() { return 1; }
    // Draws for one draw list (0..11).
    virtual void RunPass(int32_t /*drawList*/) {}

    int32_t m_group = 0;          // update group 0, 1 or 2
    UpdaterLink m_registration;   // pending or group list
};

// Releases an updater; nothing on null.
inline void ReleaseEffectUpdater(EffectUpdater* updater) {
    if (updater != nullptr) updater->Release();
}

// The intrusive links of the managers' draw lists and element lists: owner, next owner, previous and next
// link; a list head is a link without owner. Pushing links at the front, so lists run newest first.
template <class T>
using EffectListLink = otl::link<T>;
template <class T>
using EffectList = otl::link<T>;

// The one instance of a manager kind: set by the code that makes it (CreateEffectManager), cleared when the
// instance goes. The object is not yet (or no longer) a T while this base runs, so only the stored
// pointer is kept as seen from this base.
template <class T>
class Singleton {
public:
    static T*& Instance() {
        static T* instance = nullptr;
        return instance;
    }
    static T* GetInstance() { return Instance(); }
    // Makes a fully built object the instance.
    static void SetInstance(T* instance) {
        Instance() = instance;
        InstanceBase() = instance;
    }

protected:
    Singleton() = default;
    ~Singleton() {
        if (InstanceBase() != this) return;
        InstanceBase() = nullptr;
        Instance() = nullptr;
    }

private:
    // The instance seen as this base, so the destructor can recognise it without converting a T pointer
    // while the object is no longer a T.
    static Singleton*& InstanceBase() {
        static Singleton* instance = nullptr;
        return instance;
    }
};
