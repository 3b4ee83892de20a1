// What every quiz screen shares: the base with its ready flag, the 1024 x 768 design canvas mapped onto the
// screen, the layout helpers and the frame stamp that fixes a digit or a pose onto an object's nodes.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CSEPlayState;

namespace mng_quelbo {

constexpr float kDesignScale = 201.0f / 256.0f;
constexpr float kDesignOffsetX = 238.0f;
constexpr float kDesignOffsetY = 58.5f;
// The font's alignment bits: left, centre or right, each centred vertically (16).
constexpr int32_t kAlignLeft = 17, kAlignCentre = 18, kAlignRight = 20;

inline float DesignToScreenX(float x) { return x * kDesignScale + kDesignOffsetX; }
inline float DesignToScreenY(float y) { return y * kDesignScale + kDesignOffsetY; }

class CQuelbo2DBase {
public:
    virtual ~CQuelbo2DBase() = default;
    virtual bool IsReady() { return true; }

    // A scoped pose of one object: the animation at a frame applied to its nodes, undone when it goes.
    class CReflect {
    public:
        CReflect(CSEObj* object, int32_t anim, float frame);
        virtual ~CReflect();
        CReflect(const CReflect&) = delete;
        CReflect& operator=(const CReflect&) = delete;

    private:
        CSEObj* Object;
        bool WasVisible = false;
        int32_t SavedAnim = -1;
        float SavedTime = 0.0f;
    };

protected:
    // True when the built layout holds at least `need` objects. A shorter one cannot be read: it is reported
    // once, naming the screen, and the screen stays unready so the match waits as it does for a missing one.
    bool HasLayoutObjects(CCSEObjAll* layout, int32_t need, const char* what);

    uint8_t Ready = 0;
    uint8_t ShortLayoutReported = 0;
};

// Shows a play state: the hold released, not hidden.
void ReleaseAndShow(CSEPlayState* state);
// Hides a play state and holds its time.
void HoldAndHide(CSEPlayState* state);
// Shows it and starts an animation, with a queued follow-up when `next` is 0 or more.
void ShowAnim(CSEPlayState* state, int32_t anim, int32_t next = -1, uint32_t nextFlags = 0);

void DesignPlace(CSEPlayState* object, float x, float y);
void DesignMove(CSEPlayState* object, float x, float y);
void DesignScale(CSEPlayState* object, float sx, float sy);
void DesignPlaceLayout(CCSEObjAll* layout);
CSEPlayState* DesignRestart(CCSEObjAll* layout, int32_t index, uint16_t priority, float x, float y);
void SetLayoutPriority(CCSEObjAll* layout, uint16_t priority);
void SetLayoutSortOrder(CCSEObjAll* layout, int32_t order);
// False for a null layout; otherwise drives the set-up (objects hidden and held) and answers whether the
// objects exist; the call that builds them places them on the design canvas.
bool PollLayoutReady(CCSEObjAll* layout);
void StampFrame(CSEPlayState* object, int32_t anim, float frame);
// The animation id that plays now, -1 without an object record.
int32_t CurrentAnimId(const CSEPlayState* state);

void FontSetDesignPosition(float x, float y, int32_t align);
void FontSetNodePosition(CSEPlayState* object, uint32_t node, int32_t align);
void FontSetDesignSize(float size);
void FontDrawFitted(float width, const char* text);

// Plays a cue of the quiz without keeping its handle.
void PlayQuelboCue(uint32_t sheet, uint32_t cue);
// Frames per second and the frame time, from the action manager (60 and 1/60 without one).
float QuelboFrameRate();
float QuelboFrameTime();

}  // namespace mng_quelbo
