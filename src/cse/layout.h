// 2-D layout projects ("data/2d/cse/<name>.csb" with the texture pack "<name>.par"), live instances of
// their objects and the play states that animate and draw them. A project takes one of the 40 layout slots;
// once its file and texture pack have loaded, CCSEObjAll::Setup builds one CSEObj per object. Each frame the
// 2-D step updates every play state that is neither hidden nor under manual update (CseUpdatePlayStates),
// and the 2-D passes queue the evaluated nodes as quads in priority order (CSEQueueLayouts).
#pragma once

#include <cstdint>
#include <vector>

#include "src/cse/csb_format.h"

class CActionBase;
class CFileArchiveCSETex;
class CRenderTexture;

constexpr int32_t kCseLayoutSlotCount = 40;
constexpr uint16_t kCseDefaultPriority = 0xC000;
constexpr int32_t kCseHeapCategory = 10;
constexpr const char* kCseFolder = "data/2d/cse/";

// Play-state flag word.
constexpr uint32_t kCsePlaying = 0x1;
constexpr uint32_t kCseHeld = 0x2;        // time does not advance; still evaluated and drawn
constexpr uint32_t kCseShown = 0x4;       // kept for the owners that mark shown objects
constexpr uint32_t kCseAtEnd = 0x10;      // the animation stands at its end with nothing to follow
constexpr uint32_t kCseRunPaused = 0x40;  // the time advances while the game is paused

// SetAnim options.
constexpr uint32_t kCseAnimKeepTime = 0x1;
constexpr uint32_t kCseAnimRawIndex = 0x4;
constexpr uint32_t kCseAnimStopAtEnd = 0x10;
// SetAnim and SetNextAnim refuse an animation the object does not have.
constexpr int32_t kCseNoSuchAnim = -1;

// Node-record flags.
constexpr uint32_t kCseNodeFrozen = 0x10000;       // the node's tracks read `frame` instead of the play time
constexpr uint32_t kCseNodeForcedHidden = 0x20000;
constexpr uint32_t kCseNodeFixedRotation = 0x40000;
constexpr uint32_t kCseNodeAlwaysDraw = 0x80000;    // drawn even when fully transparent
constexpr uint32_t kCseNodeOwnTexture = 0x100000;   // `texture` replaces the picture's texture

// A node id: object index << 16 | top-level sibling << 8 | node number (the object part is not used).
constexpr uint32_t CseNodeId(uint32_t object, uint32_t sibling, uint32_t number) {
    return object << 16 | (sibling & 0xFF) << 8 | (number & 0xFF);
}

// The per-instance overrides of one node, set through the play state or directly.
struct CSENodeRecord {
    uint32_t flags = 0;
    float frame = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint16_t rotation = 0;
    int32_t texture = -1;
    int32_t value = 0;
};

// A node as the last evaluation left it, in screen units. The colour is four bytes alpha, red, green, blue
// at byte 48.
struct CSENodeState {
    float x, y;            // centre
    float width, height;   // scaled size
    float scaleX, scaleY;  // accumulated scale
    float rotation;        // accumulated angle, 16-bit angle units
    uint32_t priority;     // the play state's base plus the node's own, clamped to 16 bits
    int32_t texture;       // texture handle, -1 none
    float pattern;
    uint32_t sprite;       // texture index << 16 | rectangle index after the pattern
    uint32_t visible;      // 1 when the node is drawn
    uint8_t alpha, red, green, blue;
    float uv[4];
};
static_assert(__builtin_offsetof(CSENodeState, alpha) == 48);

class CSEPlayState {
public:
    CSEPlayState();
    virtual ~CSEPlayState();
    CSEPlayState(const CSEPlayState&) = delete;
    CSEPlayState& operator=(const CSEPlayState&) = delete;

    // Selects and starts an animation: an 8-bit id, or a raw index with kCseAnimRawIndex. 0, or
    // kCseNoSuchAnim changing nothing.
    int32_t SetAnim(int32_t anim, uint32_t options);
    // Queues an animation to follow the current one; refused while not playing.
    int32_t SetNextAnim(int32_t anim, uint32_t options);
    // Inactive, every play flag cleared, the queued animation dropped; node overrides stay.
    void Stop();
    void SetHidden(int32_t hidden) { m_hidden = hidden != 0; }
    bool IsHidden() const { return m_hidden; }
    bool IsPlaying() const { return (m_flags & kCsePlaying) != 0; }
    bool HasReachedEnd() const { return (m_flags & kCseAtEnd) != 0; }
    // Playing has ended: stopped, or standing at the end of its animation.
    bool IsFinished() const { return !IsPlaying() || HasReachedEnd(); }
    // 1 takes the state out of the automatic pass (its owner calls Update); 0 puts it back.
    void SetManualUpdate(int32_t manual) { m_manual = manual != 0; }
    // 1 puts the state in the screen-fitted group (drawn over the whole display), 0 in the normal one.
    void SetScreenFit(int32_t fit) { m_screenFit = fit != 0; }
    // 1: the state is drawn only into its layout's render texture (CCSEObjAll::DrawToRenderTexture), never
    // queued for the screen.
    void SetDrawnToTexture(int32_t on) { m_toTexture = on != 0; }
    bool IsDrawnToTexture() const { return m_toTexture; }
    // Evaluates the nodes, queues them for drawing (unless hidden), fills the receivers, then advances the
    // time and runs the end of the animation.
    void Update();
    // Evaluates the nodes at the current time and fills the receivers; draws nothing.
    void Evaluate();
    // The next evaluation writes the node's screen position (two floats), scaled size (two floats) or whole
    // state; one-shot receivers are let go after one evaluation. A missing node leaves its receiver alone.
    void AttachNodePosition(uint32_t node, float* receiver, int32_t oneShot);
    void AttachNodeSize(uint32_t node, float* receiver, int32_t oneShot);
    void AttachNodeState(uint32_t node, CSENodeState* receiver, int32_t oneShot);

    void SetPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    void SetScale(float x, float y, int32_t /*flag*/ = 0) {
        m_scaleX = x;
        m_scaleY = y;
    }
    void SetAlpha(float alpha) { m_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
    void SetTintRgb(uint32_t rgb) { m_tintRgb = rgb & 0xFFFFFF; }
    // The texture the picture nodes that take overrides use instead of their own; -1 none.
    void SetTextureOverride(int32_t texture) { m_textureOverride = texture; }
    // Writes left, top, right, bottom of a sprite id of the project; the texture handle, -1 without one.
    int32_t GetSprite(float* rect, uint32_t sprite) const;
    // The texture handle and texture rectangle a picture node drew with last; -1 when none.
    int32_t GetNodePicture(float* rect, uint32_t node) const;
    CSENodeRecord* FindNode(uint32_t node);

    // Node overrides by node id; each stays until changed.
    void SetNodeTime(uint32_t node, float frame);
    void SetNodePattern(uint32_t node, float frame) { SetNodeTime(node, frame); }
    void SetNodeHidden(uint32_t node, int32_t hidden);
    void SetNodeOffset(uint32_t node, float x, float y);
    void SetNodeScale(uint32_t node, float x, float y);
    void SetNodeRotation(uint32_t node, uint16_t angle);
    void SetNodeTexture(uint32_t node, int32_t texture);
    void SetNodeValue(uint32_t node, int32_t value);
    void SetNodeAlwaysDraw(uint32_t node, int32_t on);

    // The evaluated nodes (valid after an evaluation).
    const std::vector<CSENodeState>& Nodes() const { return m_nodes; }
    // The frame's play-state list entry point: the quads of the last update.
    void QueueQuads(bool adjust) const;

    // Fields that owners read and write directly.
    uint32_t m_flags = 0;
    bool m_active = false;
    int16_t m_animIndex = 0;
    int32_t m_animId = -1;
    uint32_t m_animOptions = 0;
    int32_t m_nextAnim = -1;  // queued animation index, -1 none
    uint32_t m_nextOptions = 0;
    float m_time = 0.0f;
    // How far the time has run on while the animation stands at its end (m_time stays at the end frame).
    float m_timePastEnd = 0.0f;
    float m_speed = 1.0f;
    uint16_t m_priority = kCseDefaultPriority;  // added to each node's own priority
    int32_t m_order = 0;                        // the frame's play states are drawn in this order
    uint32_t m_tintRgb = 0xFFFFFF;
    float m_alpha = 1.0f;
    float m_x = 0.0f, m_y = 0.0f;  // base translation
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int32_t m_textureOverride = -1;
    const CSEObjectRecord* m_record = nullptr;

protected:
    // Binds the state to an object of the project in a layout slot (null record: nothing to play).
    void Bind(int32_t slot, const CSEObjectRecord* record);
    int32_t m_slot = -1;

private:
    friend void CseUpdatePlayStates();
    friend void CseDetachSlot(int32_t slot);
    friend void CSEQueueLayouts(int32_t layer);
    struct Attachment {
        int32_t node;
        int32_t kind;  // 0 position, 1 size, 2 state
        void* receiver;
        bool oneShot;
    };
    int32_t NodeIndex(uint32_t node) const;
    void Attach(uint32_t node, int32_t kind, void* receiver, int32_t oneShot);
    void EvaluateNodes();
    void Deliver();
    void Advance();
    bool IsPausedOut() const;

    bool m_hidden = false;
    bool m_manual = false;
    bool m_screenFit = false;
    bool m_toTexture = false;
    uint32_t m_queuedStamp = 0;
    std::vector<CSENodeRecord> m_overrides;
    std::vector<CSENodeState> m_nodes;
    std::vector<Attachment> m_attachments;
    CSEPlayState* m_prev = nullptr;  // the list of live play states, in creation order
    CSEPlayState* m_next = nullptr;
};

// One live instance of object `index` of the project in layout slot `slot`.
class CSEObj : public CSEPlayState {
public:
    // show 1: shown and playing animation 0; show 0: hidden and held on animation 0.
    CSEObj(int32_t slot, int32_t index, int32_t show);
    ~CSEObj() override;

    // Stops, rewinds, selects the current animation (flag non-zero) or the first, shows and plays it.
    void Restart(int32_t flag);
    void SetTransform(float x, float y, float scaleX, float scaleY) {
        m_tfX = x;
        m_tfY = y;
        m_tfScaleX = scaleX;
        m_tfScaleY = scaleY;
    }
    // The stored scale about the object's pivot and the stored position become the base transform.
    void ApplyTransform();
    // Evaluates one text node and sets the shared font's draw state from it (every field but the priority
    // first reset); colour flag 0 takes the UI palette colour the node names, 1 the node's own colour.
    // Answers the x position it set.
    float SetupFontFromNode(uint32_t node, int32_t colourFlag);

    int32_t GetSlot() const { return m_slot; }
    int32_t GetIndex() const { return m_index; }

private:
    int32_t m_index;
    float m_tfX = 0.0f, m_tfY = 0.0f, m_tfScaleX = 1.0f, m_tfScaleY = 1.0f;
};

// A layout project in a layout slot.
class CCSEObjAll {
public:
    // Takes a free slot and starts loading the project's file; the flag is kept.
    CCSEObjAll(const char* name, int32_t flag);
    virtual ~CCSEObjAll();
    CCSEObjAll(const CCSEObjAll&) = delete;
    CCSEObjAll& operator=(const CCSEObjAll&) = delete;

    // 1 exactly once: on the call that builds the objects, the file and its texture pack having loaded;
    // 0 on every other call. show 1: objects shown and playing; 0: hidden and held.
    int32_t Setup(int32_t show);
    bool IsBuilt() const { return m_built; }
    CSEObj* GetObj(int32_t n) const {
        return n >= 0 && static_cast<size_t>(n) < m_objects.size() ? m_objects[static_cast<size_t>(n)] : nullptr;
    }
    int32_t GetObjCount() const { return static_cast<int32_t>(m_objects.size()); }
    int32_t GetSlot() const { return m_slot; }
    int32_t GetFlag() const { return m_flag; }
    const char* GetName() const { return m_name; }
    // The project could not be read (missing, short or inconsistent): Setup will never build.
    bool HasFailed() const;
    // The layout drawn into a render texture of its own size (1280 x 720 when the project gives none):
    // the texture is made on the first call once the layout is built and kept until the layout goes;
    // every object is then under manual update and drawn only into the texture. Null before the layout
    // is built; a texture the device refused has colour id -1 and takes nothing.
    CRenderTexture* MakeRenderTexture();
    CRenderTexture* GetRenderTexture() const { return m_texture; }
    // Draws the shown objects' pictures of their last update into the render texture: the texture becomes
    // the bound target, is cleared to transparent, takes the quads in the layout's order, and the target
    // bound before is bound again. Nothing without a texture or a render context.
    void DrawToRenderTexture();

private:
    char m_name[64] = {};
    int32_t m_flag;
    int32_t m_slot = -1;
    bool m_built = false;
    std::vector<CSEObj*> m_objects;
    CRenderTexture* m_texture = nullptr;
    // The texture draw's quad records and its objects in drawing order: sized once with the texture, so a
    // frame's draw allocates nothing.
    std::vector<uint8_t> m_quadRecords;
    std::vector<const CSEObj*> m_drawOrder;
};

// ---- the layout system

// What a layout slot holds; readable for the owners that make further instances.
struct CseLayoutSlot {
    bool used = false;
    bool failed = false;               // the project could not be read
    class CseProjectLoader* loader = nullptr;
    CFileArchiveCSETex* textures = nullptr;
    CseProjectRecord* project = nullptr;  // owned by the texture pack once it exists
    char error[128] = {};
};
const CseLayoutSlot& CseGetLayoutSlot(int32_t slot);
// The number of objects of the project in a slot (0 before it has loaded).
int32_t CseGetSlotObjectCount(int32_t slot);
// The project record of a slot once loaded, else null.
const CseProjectRecord* CseGetSlotProject(int32_t slot);
int32_t CseLayoutSlotsInUse();

// Start and release the layout common resources (the play list; the slots must be empty by then).
void CseCommonInit();
void CseCommonRelease();
// The automatic pass of the 2-D step: every play state not under manual update and not hidden is updated,
// the normal group first, then the screen-fitted one.
void CseUpdatePlayStates();
// Queues the frame's updated play states of one layer as quads: 1 the background layouts (kind 2) over the
// whole display, 0 every layout but kinds 2 and 3, in layout priority and order value; layer 0 empties the
// frame's list.
void CSEQueueLayouts(int32_t layer);
// Heap category of layout allocations (10 unless set).
void CseSetHeapCategory(int32_t category);
void CseResetHeapCategory();
int32_t CseGetHeapCategory();
// Frees the frame's play-state list and makes a zeroed one of 2 n entries under heap category 10.
void CseResetPlayTable(int32_t n);
void CseReservePlayList(int32_t n);
int32_t CseGetPlayListCapacity();
void CseCountHintNoop(int32_t count);
void CseNoop();

// Hands a texture id to one object's play state; nothing for a null object; returns the object.
CSEPlayState* SetCseObjValue(CActionBase* owner, CSEPlayState* object, int32_t value);
// The same for every object of a built layout.
void SetCseLayoutValue(CActionBase* owner, CCSEObjAll* layout, int32_t value);
