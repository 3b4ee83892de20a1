// The gallery's game objects and the one list they live in: updated once a frame in creation order,
// destroyed as soon as their update says they are finished, and drawn in six numbered passes.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShootingObj;

// A list link that also caches the owner of the next link, so that a walk goes object to object.
struct OwnerLink {
    MGShootingObj* owner = nullptr;
    MGShootingObj* nextOwner = nullptr;
    OwnerLink* prev = nullptr;
    OwnerLink* next = nullptr;

    void Clear() { owner = nextOwner = nullptr, prev = next = nullptr; }
    void Unlink();
};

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
    static MGShootingObj* RegisterOrDestroy(MGShootingObj* object);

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

}  // namespace MGShooting
