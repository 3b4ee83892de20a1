// Sources of the sea effect's animation frame: a stack of sources, the newest on top and current, so that a
// running cut-scene drives the sea with its scene time while it exists. Unlinking a source makes the one
// below it current, or leaves none.
#pragma once

class EffectSeaFrameBase {
public:
    // A source starts unlinked, pointing at itself; Push makes it current.
    EffectSeaFrameBase() = default;
    // Unlinks the source wherever it lies in the stack.
    virtual ~EffectSeaFrameBase();
    EffectSeaFrameBase(const EffectSeaFrameBase&) = delete;
    EffectSeaFrameBase& operator=(const EffectSeaFrameBase&) = delete;

    virtual float GetFrame() const = 0;

    // Links the source at the top of the stack (unlinking it first when it is linked); it becomes the
    // current one.
    void Push();
    void Unlink();
    bool IsLinked() const { return owner != nullptr; }

    // The current source (the top of the stack), or null.
    static EffectSeaFrameBase* Current();

    EffectSeaFrameBase* self = this;
    EffectSeaFrameBase* next = nullptr;      // the source below
    EffectSeaFrameBase** owner = nullptr;    // the stack's top pointer while linked
    EffectSeaFrameBase* previous = nullptr;  // the source above
};

// The cut-scene's source: the frame is the scene time the event copies in after every update.
class EffectSeaFramePlay final : public EffectSeaFrameBase {
public:
    float GetFrame() const override { return frame; }
    float frame = 0.0f;
};
