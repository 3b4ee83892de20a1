// 2-D layout projects ("data/2d/cse/<name>.csb"), live instances of their objects and the objects' play
// states. Minimal for now: no project file is read. A project takes a layout slot, counts as loaded once
// the control side says so (at once by default), and then has a fixed number of objects; play states keep
// what callers asked of them (animation, next animation, stop, hiding, draw order, texture override, node
// offsets) so that the owners' behaviour can be checked, every animation counts as being at its last frame,
// and node positions come from the control side's table.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/font.h"

class CActionBase;
class CSEObj;

constexpr int32_t kCseLayoutSlotCount = 40;
constexpr uint32_t kCseDefaultDrawOrder = 0xC000;

// The control side of the stand-in.
struct CseLayoutStandIn {
    bool loaded = true;         // projects created from now on count as loaded
    int32_t objectCount = 8;    // objects of every project
    int32_t commonTexture = -1; // the common layout texture's id (-1 until loaded)
    bool slotInUse[kCseLayoutSlotCount] = {};
    std::map<uint32_t, std::pair<float, float>> nodePositions;  // node id -> screen position
    int32_t liveObjects = 0;    // CSEObj instances alive (layout objects and copies)
    bool animationsRunning = false;  // while set, no animation reaches its last frame
};
inline CseLayoutStandIn g_CseLayoutStandIn;

// Queues the layouts of one layer for drawing (1: the background layouts; 0: all but kinds 2 and 3).
// Minimal for now: the layers asked for are kept in order.
inline std::vector<int32_t> g_CseQueuedLayers;
inline void CSEQueueLayouts(int32_t layer) { g_CseQueuedLayers.push_back(layer); }

inline int32_t CseGetCommonTextureId() { return g_CseLayoutStandIn.commonTexture; }

class CSEPlayState {
public:
    CSEPlayState() = default;
    virtual ~CSEPlayState() = default;
    CSEPlayState(const CSEPlayState&) = delete;
    CSEPlayState& operator=(const CSEPlayState&) = delete;

    void SetAnim(int32_t anim, uint32_t flags) {
        m_anim = anim;
        m_animFlags = flags;
        m_stopped = false;
        ++m_animStarts;
    }
    void SetNextAnim(int32_t anim, uint32_t flags) {
        m_nextAnim = anim;
        m_nextFlags = flags;
    }
    void Stop() { m_stopped = true; }
    void SetHidden(int32_t flag) { m_hidden = flag != 0; }
    void SetNodeHidden(uint32_t node, int32_t flag) {
        if (flag != 0) m_hiddenNodes.insert(node);
        else m_hiddenNodes.erase(node);
    }
    void SetNodeOffset(uint32_t node, float x, float y) { m_nodeOffsets[node] = {x, y}; }
    // The receiver gets the node's screen position at the next Evaluate (every Evaluate unless one-shot).
    void AttachNodePosition(uint32_t node, float* receiver, int32_t oneShot) {
        m_attachments.push_back(Attachment{node, receiver, oneShot != 0});
    }
    void Evaluate() {
        for (size_t i = 0; i < m_attachments.size();) {
            const Attachment& a = m_attachments[i];
            const auto it = g_CseLayoutStandIn.nodePositions.find(a.node);
            a.receiver[0] = it != g_CseLayoutStandIn.nodePositions.end() ? it->second.first : 0.0f;
            a.receiver[1] = it != g_CseLayoutStandIn.nodePositions.end() ? it->second.second : 0.0f;
            if (a.oneShot) m_attachments.erase(m_attachments.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
    }
    void SetTextureOverride(int32_t id) { m_textureOverride = id; }
    // The object's flag word, whose bits the layout player reads while it plays the object. Minimal for now:
    // the bits are kept as set and cleared.
    void SetObjectFlags(uint32_t set, uint32_t clear) { m_objectFlags = (m_objectFlags & ~clear) | set; }
    uint32_t GetObjectFlags() const { return m_objectFlags; }
    uint32_t m_objectFlags = 0;
    void SetDrawOrder(uint32_t order) { m_drawOrder = order; }
    // Whether the current animation has reached its last frame (stand-in animations are 0 frames long unless
    // the control side holds them running).
    bool IsAtLastFrame() const { return !g_CseLayoutStandIn.animationsRunning; }

    int32_t m_anim = 0;
    uint32_t m_animFlags = 0;
    int32_t m_nextAnim = -1;
    uint32_t m_nextFlags = 0;
    int32_t m_animStarts = 0;
    float m_frame = 0.0f;  // the current animation time
    bool m_stopped = false;
    bool m_hidden = false;
    uint32_t m_drawOrder = kCseDefaultDrawOrder;
    int32_t m_textureOverride = -1;
    std::set<uint32_t> m_hiddenNodes;
    std::map<uint32_t, std::pair<float, float>> m_nodeOffsets;

private:
    struct Attachment {
        uint32_t node;
        float* receiver;
        bool oneShot;
    };
    std::vector<Attachment> m_attachments;
};

// One live instance of object `index` of the project in layout slot `slot`.
class CSEObj : public CSEPlayState {
public:
    CSEObj(int32_t slot, int32_t index, int32_t show) : m_slot(slot), m_index(index) {
        m_hidden = show == 0;
        m_stopped = show == 0;
        ++g_CseLayoutStandIn.liveObjects;
    }
    ~CSEObj() override { --g_CseLayoutStandIn.liveObjects; }

    void Restart(int32_t flag) {
        if (flag == 0) m_anim = 0;
        m_stopped = false;
        m_hidden = false;
        ++m_animStarts;
    }
    void SetTransform(float x, float y, float scaleX, float scaleY) {
        m_x = x;
        m_y = y;
        m_scaleX = scaleX;
        m_scaleY = scaleY;
    }
    void ApplyTransform() {
        m_appliedX = m_x;
        m_appliedY = m_y;
    }
    // Sets the shared font from a text node; answers the x position it set. Minimal for now: the node's
    // screen position only.
    float SetupFontFromNode(uint32_t node, int32_t /*colourFlag*/) {
        m_fontNode = node;
        const auto it = g_CseLayoutStandIn.nodePositions.find(node);
        const float x = it != g_CseLayoutStandIn.nodePositions.end() ? it->second.first : 0.0f;
        const float y = it != g_CseLayoutStandIn.nodePositions.end() ? it->second.second : 0.0f;
        if (g_pFont != nullptr) {
            const float z = g_pFont->m_z;  // the priority is the caller's
            g_pFont->ResetDrawState();
            g_pFont->m_z = z;
            g_pFont->m_x = static_cast<int32_t>(x);
            g_pFont->m_y = static_cast<int32_t>(y);
        }
        return x;
    }

    int32_t m_slot;
    int32_t m_index;
    float m_x = 0, m_y = 0, m_scaleX = 1, m_scaleY = 1;
    float m_appliedX = 0, m_appliedY = 0;
    uint32_t m_fontNode = 0;
};

// A loaded layout project.
class CCSEObjAll {
public:
    CCSEObjAll(const char* name, int32_t flag) : m_name(name != nullptr ? name : ""), m_flag(flag) {
        for (int32_t i = 0; i < kCseLayoutSlotCount; ++i) {
            if (g_CseLayoutStandIn.slotInUse[i]) continue;
            g_CseLayoutStandIn.slotInUse[i] = true;
            m_slot = i;
            break;
        }
    }
    virtual ~CCSEObjAll() {
        for (CSEObj* o : m_objects) delete o;
        if (m_slot >= 0) g_CseLayoutStandIn.slotInUse[m_slot] = false;
    }
    CCSEObjAll(const CCSEObjAll&) = delete;
    CCSEObjAll& operator=(const CCSEObjAll&) = delete;

    // 1 exactly once: on the call that builds the objects once the project has loaded.
    int32_t Setup(int32_t show) {
        if (!m_objects.empty() || m_slot < 0 || !g_CseLayoutStandIn.loaded) return 0;
        for (int32_t i = 0; i < g_CseLayoutStandIn.objectCount; ++i) m_objects.push_back(new CSEObj(m_slot, i, show));
        return 1;
    }
    bool IsBuilt() const { return !m_objects.empty(); }
    CSEObj* GetObj(int32_t n) const {
        return n >= 0 && static_cast<size_t>(n) < m_objects.size() ? m_objects[static_cast<size_t>(n)] : nullptr;
    }
    int32_t GetObjCount() const { return static_cast<int32_t>(m_objects.size()); }
    int32_t GetSlot() const { return m_slot; }
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
    int32_t m_flag;
    int32_t m_slot = -1;
    std::vector<CSEObj*> m_objects;
};

// Hands a texture id to every object of a built layout.
inline void SetCseLayoutValue(CActionBase* /*owner*/, CCSEObjAll* layout, int32_t value) {
    if (layout == nullptr) return;
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) layout->GetObj(i)->SetTextureOverride(value);
}
