// The gallery's game objects and the one list they live in: updated once a frame in creation order,
// destroyed as soon as their update says they are finished, and drawn in six numbered passes.
#pragma once

#include <cstdint>

class EffectSolarCycle;

namespace MGShooting {

class MGShootingObj;

// A list link that also caches the owner of the next link, so that a walk goes object to object; both
// galleries' object lists are made of them.
template <class Owner>
struct MGShootingOwnerLink {
    Owner* owner = nullptr;
    Owner* nextOwner = nullptr;
    MGShootingOwnerLink* prev = nullptr;
    MGShootingOwnerLink* next = nullptr;

    void Clear() { owner = nextOwner = nullptr, prev = next = nullptr; }
    // Puts this link right after `at`.
    void InsertAfter(MGShootingOwnerLink* at) {
        MGShootingOwnerLink* n = at->next;
        prev = at;
        next = n;
        at->next = this;
        at->nextOwner = owner;
        nextOwner = n != nullptr ? n->owner : nullptr;
        if (n != nullptr) n->prev = this;
    }
    void Unlink() {
        if (prev != nullptr) {
            prev->next = next;
            prev->nextOwner = next != nullptr ? next->owner : nullptr;
        }
        if (next != nullptr) next->prev = prev;
        nextOwner = nullptr;
        prev = next = nullptr;
    }
    bool Linked() const { return prev != nullptr || next != nullptr; }
};

using OwnerLink = MGShootingOwnerLink<MGShootingObj>;

// The update pass of either gallery's list: every object from `first` on, in list order, updated with the
// context; an object whose update returns 0 is destroyed at once. The next object is read after the update,
// so an object appended by it is updated in this pass too.
template <class Obj, class Context>
void MGShootingUpdateObjects(Obj* first, const Context& context) {
    for (Obj* o = first; o != nullptr;) {
        if (o->Update(context) != 0) {
            o = o->m_link.nextOwner;
            continue;
        }
        Obj* next = o->m_link.nextOwner;
        o->Destroy(1);
        o = next;
    }
}

// Appends a factory's object to the current list of its gallery, or deletes it when there is no list.
template <class Obj>
Obj* MGShootingRegisterOrDestroy(Obj* object) {
    if (object == nullptr) return nullptr;
    if (Obj::Register(object)) return object;
    object->Destroy(1);
    return nullptr;
}

struct MGShootingUpdateContext {
    float dt = 0.0f;
    float drift[4] = {};
};

class MGShootingObj {
public:
    MGShootingObj() { m_link.owner = this; }
    MGShootingObj(const MGShootingObj&) = delete;
    MGShootingObj& operator=(const MGShootingObj&) = delete;
    // The root destructor takes the object out of its list.
    virtual ~MGShootingObj() { m_link.Unlink(); }
    // Ends the object; bit 0 of flags also gives its memory back (every object the factories make).
    void Destroy(uint32_t flags);
    // 0: the object is finished and is destroyed now.
    virtual int32_t Update(const MGShootingUpdateContext& context);
    virtual void Draw(int32_t pass);

    // Appends the object to the current list; false (nothing linked) when there is no list, and the
    // factory then destroys the object.
    static bool Register(MGShootingObj* object);
    // Deletes an object a factory made when it cannot be registered; the object no longer exists after.
    static MGShootingObj* RegisterOrDestroy(MGShootingObj* object) { return MGShootingRegisterOrDestroy(object); }

    uint32_t m_passMask = 0;
    OwnerLink m_link;
};

class MGShootingObjList {
public:
    MGShootingObjList();
    ~MGShootingObjList();
    MGShootingObjList(const MGShootingObjList&) = delete;
    MGShootingObjList& operator=(const MGShootingObjList&) = delete;

    static MGShootingObjList* Current();

    void Append(MGShootingObj* object);
    void DestroyAll();
    void Update(float dt, const float* drift = nullptr);
    void UpdatePassMask();
    void Draw();
    MGShootingObj* First() const { return m_head.nextOwner; }
    bool IsEmpty() const { return m_head.nextOwner == nullptr; }

    uint32_t m_passMask = 0;
    OwnerLink m_head;
    OwnerLink m_tail;

    // Pass 1 drawn into target 42 and laid over the frame lit by the sun; pass 4 the same with the shots'
    // filter; passes 2 and 3 drawn into target 4 and laid over the frame with their blurred glow.
    void DrawSunlitPass();
    void DrawOverlayPass();
    void DrawGlowPasses();

private:
    void DrawPass(int32_t pass);
    void DrawOffscreenPass(int32_t pass, const char* pixelProgram);
};

// The glow chain: `texture` blurred down into `vertical` (taps up and down), then across into `horizontal`;
// then softened into `soft`.
void MGShootingGlowBlur(int32_t horizontal, int32_t vertical, int32_t texture);
void MGShootingGlowSoften(int32_t soft, int32_t texture);

// The composites both galleries' lists draw with.
// One quad over the whole screen, texture coordinates 0 to 1.
void MGShootingDrawScreenQuad(uint32_t colour);
// Makes target 42 current and clears it for an offscreen pass; the previous target.
int32_t MGShootingBeginOffscreen();
// Back to the previous target, and target 42 laid over it with the pixel program; the sun-lit pass also
// hands its three sun rows to the program (null for none).
void MGShootingEndOffscreen(int32_t previous, const char* pixelProgram, const float (*sunRows)[4]);
// The frame copied into target 11 (with that blend flag), then target 4 made current and cleared for the
// glow passes; the previous target.
int32_t MGShootingBeginGlow(int32_t copyBlend);
// Blurs and softens target 4, goes back to the previous target and lays the glow over the frame.
void MGShootingEndGlow(int32_t previous);
// The smoke's sun rows: its direction turned into view space by the three rows `view` points at, `stride`
// floats apart (the world direction when null), the constant (0.05, 0.05, 0.1, 0) and its colour, from a
// solar cycle at that year and day fraction (straight up and white without one).
void MGShootingSunRows(float (*rows)[4], const EffectSolarCycle* cycle, float yearFraction, float dayFraction,
                       const float* view, int32_t stride);
// The same from a gallery's environment (its solar cycle, day of year and hour), or without one.
template <class Environment>
void MGShootingSunRowsOf(float (*rows)[4], const Environment* env, const float* view, int32_t stride) {
    if (env == nullptr) MGShootingSunRows(rows, nullptr, 0.0f, 0.0f, view, stride);
    else MGShootingSunRows(rows, &env->m_sunCycle, env->m_dayOfYear / 365.0f, env->m_hour / 24.0f, view, stride);
}

}  // namespace MGShooting
