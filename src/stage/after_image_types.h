// After-images: trails of fading copies of a character's recent poses. This header holds the light
// pieces that a character draw and a timeline effect need: the trail descriptor, the abstract trail, the
// handle by which a user keeps hold of its trail, and the per-character manager that owns the trails.
// The action that updates and draws every manager is in after_image.h; the concrete trails in
// after_image_trail.h.
#pragma once

#include <cstdint>

#include "src/otl/ilist.h"

class CHumanDraw;
class AfterImage;
class AfterImageMngr;

// What a starter fills to create one trail; read once when the trail is created.
struct AfterImageDesc {
    CHumanDraw* source = nullptr;  // current palette, bone count and bone bind vectors
    uint32_t kind = 0;             // 0 direct trail, 1 colour trail; other values create nothing
    int32_t recordingFrames = 60;  // frames recorded before stopping by itself; -1 until stopped
    float interval = 3.5f;         // frames between two copies
    float length = 30.0f;          // frames the trail reaches back
    float phase = 0.2f;            // anchors the grid of copy times
    float fadeInFraction = 0.0f;   // share of the length, next to the character, over which copies fade in
    float holdFraction = 0.5f;     // share of the rest over which copies stay at full strength
    uint32_t blurPasses = 0;
    float blurRadius = 0.0f;
    float opacity = 1.0f;
    uint32_t compositeMode = 1;
    float colourA[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // composite into the scene (alpha 0: none)
    float colourB[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // composite into render target 12 (alpha 0: none)
};

class AfterImageTypes {};

// The user's hold on a trail: points at the trail until the trail ends (then null) or the handle is
// detached. Going away detaches it, so a trail never points at a handle that is gone.
struct AfterImageHandle {
    AfterImageHandle() = default;
    ~AfterImageHandle() { Detach(); }
    AfterImageHandle(const AfterImageHandle&) = delete;
    AfterImageHandle& operator=(const AfterImageHandle&) = delete;

    AfterImage* Get() const { return m_trail; }
    // Stops the trail (it fades out and ends by itself) and lets go of it.
    void StopAndDetach();
    void Detach();

    otl::ilist_node<AfterImageHandle> m_link{this};
    AfterImage* m_trail = nullptr;
};

class AfterImage : public AfterImageTypes {
public:
    AfterImage() = default;
    // Detaches every handle (their trail pointer becomes null) and leaves the manager's list.
    virtual ~AfterImage();
    AfterImage(const AfterImage&) = delete;
    AfterImage& operator=(const AfterImage&) = delete;

    // Stops recording; the trail then fades out and ends by itself.
    virtual void Stop() = 0;
    // One frame of the trail; false once it has ended.
    virtual bool Update() = 0;
    virtual void Draw() = 0;
    // Bone matrices the next draw builds in the frame's scratch block.
    virtual uint32_t CountMatrices() const = 0;

    void AttachHandle(AfterImageHandle* handle);

    AfterImageMngr* m_manager = nullptr;
    otl::ilist_node<AfterImage> m_link{this};  // in the manager's list; the list's last is the newest
    otl::ilist<AfterImageHandle> m_handles;
};

// One character's trails. Owned by the character draw, which deletes it; deleting it deletes its trails
// and takes it out of the action's list.
class AfterImageMngr {
public:
    AfterImageMngr() = default;
    virtual ~AfterImageMngr();
    AfterImageMngr(const AfterImageMngr&) = delete;
    AfterImageMngr& operator=(const AfterImageMngr&) = delete;

    // A registered manager, or null when no after-image action can be had.
    static AfterImageMngr* Create();
    // True when linked into the action's list; otherwise registers again (the action may have been
    // destroyed and made anew) and returns the result.
    bool EnsureRegistered();
    // Creates a trail of the descriptor's kind at the head of the list, the handle (when given) pointing
    // at it. False, with nothing created, when the source has no palette, the kind is unknown or the
    // trail cannot be set up.
    bool AddImage(AfterImageHandle* handle, const AfterImageDesc& desc);
    // Keeps the n newest trails and deletes the others.
    void KeepFirst(uint32_t n);
    void StopAll();
    // One frame of every trail; trails that have ended are deleted.
    void UpdateAll();
    uint32_t CountMatrices() const;
    // Draws every trail, newest first.
    void DrawAll();
    uint32_t TrailCount() const { return static_cast<uint32_t>(m_trails.count()); }
    // The trail at position i, newest first; null past the end.
    AfterImage* TrailAt(uint32_t i) const;

    otl::ilist_node<AfterImageMngr> m_link{this};  // in the action's list; the list's last is the newest
    otl::ilist<AfterImage> m_trails;
};

// Stops every trail of every manager, when the after-image action exists.
void StopAllAfterImages();

// A timeline effect starts a trail with CHumanDraw::AddAfterImage; this is its other call on a character
// draw: keep the `limit` newest trails and stop them.
void LimitAndStopHumanAfterImages(CHumanDraw* draw, uint32_t limit);
