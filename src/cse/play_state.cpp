/*
 * Plays one layout object: it turns the bound record's nodes and animation tracks into
 * screen-space node states, and those into quads for the 2-D batch. Bind sizes the per-node
 * arrays, SetAnim picks an animation, and each Update then evaluates, queues, copies results to
 * attached receivers and steps the time. The SetNode calls only write override records that the
 * next evaluation mixes in. QueueQuads reads the node states which the last evaluation left.
 * States are linked in one global list, and evaluations share one scratch buffer.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "src/cse/layout.h"
#include "src/cse/layout_internal.h"

namespace {
namespace play_state {

constexpr float kAngleToRadians = 6.283185307179586f / 65536.0f;
constexpr int32_t kReceivePosition = 0, kReceiveSize = 1, kReceiveState = 2;

// The channel values of every node of the object being evaluated (main thread only).
std::vector<float>& Scratch() {
    static std::vector<float> values;
    return values;
}

void BaseValues(const CsbNode& node, float* v) {
    v[kCsbChannelX] = node.x;
    v[kCsbChannelY] = node.y;
    v[kCsbChannelScaleX] = node.scaleX;
    v[kCsbChannelScaleY] = node.scaleY;
    v[kCsbChannelRotation] = node.rotation;
    v[kCsbChannelRed] = static_cast<float>((node.colour >> 16) & 0xFF);
    v[kCsbChannelGreen] = static_cast<float>((node.colour >> 8) & 0xFF);
    v[kCsbChannelBlue] = static_cast<float>(node.colour & 0xFF);
    v[kCsbChannelAlpha] = static_cast<float>(node.colour >> 24);
    v[kCsbChannelVisible] = node.visible != 0 ? 1.0f : 0.0f;
    v[kCsbChannelPattern] = node.pattern;
    v[kCsbChannelWidth] = node.width;
    v[kCsbChannelHeight] = node.height;
}

uint8_t Byte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v + 0.5f);
}

// The parent side of a node's transform: the object's base transform for top-level nodes.
struct Frame {
    float x, y, scaleX, scaleY, rotation;
    float red, green, blue, alpha;  // 0..1
    bool visible;
};

}  // namespace play_state
}  // namespace

CSEPlayState::CSEPlayState() {
    // Appends itself to the tail of the global list. The list holds plain pointers, so a state
    // must not be moved in memory.
    CSEPlayState*& last = cse_system::LastState();
    m_prev = last;
    if (last != nullptr) last->m_next = this;
    else cse_system::FirstState() = this;
    last = this;
}

CSEPlayState::~CSEPlayState() {
    // Leaves the draw queue before unlinking, so that no queued pointer outlives the state.
    cse_system::UnqueueState(this);
    if (m_prev != nullptr) m_prev->m_next = m_next;
    else cse_system::FirstState() = m_next;
    if (m_next != nullptr) m_next->m_prev = m_prev;
    else cse_system::LastState() = m_prev;
}

// Sizes both arrays to the record's node count, which lets the other methods index them by node.
// Earlier overrides are wiped, so SetNode calls belong after Bind. With a null record the node
// lookups return -1.
void CSEPlayState::Bind(int32_t slot, const CSEObjectRecord* record) {
    m_slot = record != nullptr ? slot : -1;
    m_record = record;
    const size_t n = record != nullptr ? static_cast<size_t>(record->GetNodeCount()) : 0;
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    m_overrides.assign(n, CSENodeRecord{});
    m_nodes.assign(n, CSENodeState{});
    vqd::heap_pop_category();
}

// Starts at the animation's first frame, or at the current time with kCseAnimKeepTime. The
// animation is given by id (low 8 bits) or, with kCseAnimRawIndex, by index. A failed lookup
// returns before anything changes, so the old animation plays on. Success drops a queued animation
// and sets kCseRunPaused, so time also advances while the game is paused.
int32_t CSEPlayState::SetAnim(int32_t anim, uint32_t options) {
    if (m_record == nullptr) return kCseNoSuchAnim;
    const int32_t index = (options & kCseAnimRawIndex) != 0 ? anim : m_record->FindAnim(anim & 0xFF);
    if (index < 0 || index >= m_record->GetAnimCount()) return kCseNoSuchAnim;
    m_animIndex = static_cast<int16_t>(index);
    m_animId = m_record->GetAnimId(index);
    m_animOptions = options;
    if ((options & kCseAnimKeepTime) == 0) m_time = static_cast<float>(m_record->GetAnimStart(index));
    m_nextAnim = -1;
    m_nextOptions = 0;
    m_timePastEnd = 0.0f;
    m_flags = (m_flags & ~kCseAtEnd) | kCsePlaying | kCseRunPaused;
    m_active = true;
    return 0;
}

int32_t CSEPlayState::SetNextAnim(int32_t anim, uint32_t options) {
    if (m_record == nullptr || !IsPlaying()) return kCseNoSuchAnim;
    const int32_t index = (options & kCseAnimRawIndex) != 0 ? anim : m_record->FindAnim(anim & 0xFF);
    if (index < 0 || index >= m_record->GetAnimCount()) return kCseNoSuchAnim;
    m_nextAnim = index;
    m_nextOptions = options;
    return 0;
}

void CSEPlayState::Stop() {
    m_active = false;
    m_flags = 0;
    m_nextAnim = -1;
    m_nextOptions = 0;
}

bool CSEPlayState::IsPausedOut() const { return (m_flags & kCseRunPaused) == 0 && cse_system::GamePaused(); }

// Holding or pausing skips only the time step. The end test still runs, so an animation queued on
// a held state that sits at its end is started.
void CSEPlayState::Advance() {
    if (m_record == nullptr || !IsPlaying()) return;
    if ((m_flags & kCseHeld) == 0 && !IsPausedOut()) m_time += cse_system::FrameStep() * m_speed;
    const float end = static_cast<float>(m_record->GetAnimEnd(m_animIndex));
    m_flags &= ~kCseAtEnd;
    if (!(m_time >= end)) return;
    if ((m_animOptions & kCseAnimStopAtEnd) != 0) {
        m_time = end;
        m_active = false;
        m_flags &= ~kCsePlaying;
    } else if (m_nextAnim >= 0) {
        // SetAnim resets m_nextOptions, so the options are copied first. m_nextAnim is already an
        // index, hence the added kCseAnimRawIndex, which is then kept out of m_animOptions.
        const int32_t next = m_nextAnim;
        const uint32_t options = m_nextOptions;
        SetAnim(next, options | kCseAnimRawIndex);
        m_animOptions = options;
    } else {
        // Time stays at the end while the overrun adds up. With end 60, time 59.5 and step 1, the
        // first frame adds 0.5 and the next adds 1, for a total of 1.5.
        m_timePastEnd += m_time - end;
        m_time = end;
        m_flags |= kCseAtEnd;
    }
}

// Time moves last, so the first Update after SetAnim shows the start frame. A hidden or to-texture
// state is not queued but still evaluates, delivers and advances.
void CSEPlayState::Update() {
    EvaluateNodes();
    if (!m_hidden && !m_toTexture && m_record != nullptr) cse_system::QueueState(this, m_queuedStamp);
    Deliver();
    Advance();
}

void CSEPlayState::Evaluate() {
    EvaluateNodes();
    Deliver();
}

// A node is named by two bytes: 0x0203 looks up FindNode(2, 3).
int32_t CSEPlayState::NodeIndex(uint32_t node) const {
    return m_record != nullptr ? m_record->FindNode((node >> 8) & 0xFF, node & 0xFF) : -1;
}

CSENodeRecord* CSEPlayState::FindNode(uint32_t node) {
    const int32_t i = NodeIndex(node);
    return i >= 0 ? &m_overrides[static_cast<size_t>(i)] : nullptr;
}

// Freezes this node's own tracks; tracks of its children still follow m_time.
void CSEPlayState::SetNodeTime(uint32_t node, float frame) {
    if (CSENodeRecord* r = FindNode(node)) {
        r->flags |= kCseNodeFrozen;
        r->frame = frame;
    }
}

void CSEPlayState::SetNodeHidden(uint32_t node, int32_t hidden) {
    if (CSENodeRecord* r = FindNode(node)) r->flags = hidden != 0 ? r->flags | kCseNodeForcedHidden : r->flags & ~kCseNodeForcedHidden;
}

void CSEPlayState::SetNodeOffset(uint32_t node, float x, float y) {
    if (CSENodeRecord* r = FindNode(node)) {
        r->offsetX = x;
        r->offsetY = y;
    }
}

void CSEPlayState::SetNodeScale(uint32_t node, float x, float y) {
    if (CSENodeRecord* r = FindNode(node)) {
        r->scaleX = x;
        r->scaleY = y;
    }
}

// Replaces the animated angle, but the parent's rotation is still added.
void CSEPlayState::SetNodeRotation(uint32_t node, uint16_t angle) {
    if (CSENodeRecord* r = FindNode(node)) {
        r->flags |= kCseNodeFixedRotation;
        r->rotation = angle;
    }
}

void CSEPlayState::SetNodeTexture(uint32_t node, int32_t texture) {
    if (CSENodeRecord* r = FindNode(node)) {
        r->flags |= kCseNodeOwnTexture;
        r->texture = texture;
    }
}

void CSEPlayState::SetNodeValue(uint32_t node, int32_t value) {
    if (CSENodeRecord* r = FindNode(node)) r->value = value;
}

// Keeps a fully transparent quad in the batch; a node that is not visible is still skipped.
void CSEPlayState::SetNodeAlwaysDraw(uint32_t node, int32_t on) {
    if (CSENodeRecord* r = FindNode(node)) r->flags = on != 0 ? r->flags | kCseNodeAlwaysDraw : r->flags & ~kCseNodeAlwaysDraw;
}

// Deliver writes through the raw receiver pointer, so the receiver must outlive the attachment. An
// unknown node is stored as -1 and skipped on delivery.
void CSEPlayState::Attach(uint32_t node, int32_t kind, void* receiver, int32_t oneShot) {
    if (receiver == nullptr) return;
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    m_attachments.push_back(Attachment{NodeIndex(node), kind, receiver, oneShot != 0});
    vqd::heap_pop_category();
}

void CSEPlayState::AttachNodePosition(uint32_t node, float* receiver, int32_t oneShot) {
    Attach(node, play_state::kReceivePosition, receiver, oneShot);
}

void CSEPlayState::AttachNodeSize(uint32_t node, float* receiver, int32_t oneShot) {
    Attach(node, play_state::kReceiveSize, receiver, oneShot);
}

void CSEPlayState::AttachNodeState(uint32_t node, CSENodeState* receiver, int32_t oneShot) {
    Attach(node, play_state::kReceiveState, receiver, oneShot);
}

void CSEPlayState::Deliver() {
    using namespace play_state;
    for (const Attachment& a : m_attachments) {
        // The upper check covers a Bind to a smaller record after the attachment was made.
        if (a.node < 0 || static_cast<size_t>(a.node) >= m_nodes.size()) continue;
        const CSENodeState& s = m_nodes[static_cast<size_t>(a.node)];
        auto* out = static_cast<float*>(a.receiver);
        if (a.kind == kReceivePosition) {
            out[0] = s.x;
            out[1] = s.y;
        } else if (a.kind == kReceiveSize) {
            out[0] = s.width;
            out[1] = s.height;
        } else {
            std::memcpy(a.receiver, &s, sizeof s);
        }
    }
    // One-shot entries go after a single pass, including those whose node was skipped.
    std::erase_if(m_attachments, [](const Attachment& a) { return a.oneShot; });
}

// The upper 16 bits of a sprite word give the bank: 0x00030005 uses bank 3. When the project or
// rectangle is missing, rect is left untouched.
int32_t CSEPlayState::GetSprite(float* rect, uint32_t sprite) const {
    const CseProjectRecord* project = m_slot >= 0 ? CseGetSlotProject(m_slot) : nullptr;
    CsbRect r;
    if (project == nullptr || !project->GetRect(sprite, &r)) return -1;
    rect[0] = r.left;
    rect[1] = r.top;
    rect[2] = r.right;
    rect[3] = r.bottom;
    return cse_system::BankTexture(m_slot, sprite >> 16);
}

int32_t CSEPlayState::GetNodePicture(float* rect, uint32_t node) const {
    const int32_t i = NodeIndex(node);
    if (i < 0 || static_cast<size_t>(i) >= m_nodes.size() || m_record->nodes[i].kind != kCsbNodePicture) return -1;
    const CSENodeState& s = m_nodes[static_cast<size_t>(i)];
    std::memcpy(rect, s.uv, sizeof s.uv);
    return s.texture;
}

// Works in three passes: base values from the record, tracks overwriting the channels they
// animate, then nodes composed with their parents into m_nodes. The last pass reads the parent's
// finished state, so a parent must come before its children in the record; otherwise they would
// follow its state from the previous evaluation.
void CSEPlayState::EvaluateNodes() {
    using namespace play_state;
    const CSEObjectRecord* r = m_record;
    if (r == nullptr) return;
    const int32_t n = r->GetNodeCount();
    const CseProjectRecord* project = CseGetSlotProject(m_slot);
    std::vector<float>& values = Scratch();
    values.resize(static_cast<size_t>(n) * kCsbChannelCount);
    for (int32_t i = 0; i < n; ++i) BaseValues(r->nodes[i], &values[static_cast<size_t>(i) * kCsbChannelCount]);

    if (m_animIndex >= 0 && m_animIndex < r->GetAnimCount()) {
        const CsbAnim& anim = r->anims[m_animIndex];
        for (uint32_t t = anim.firstTrack; t < anim.firstTrack + anim.trackCount; ++t) {
            const CsbTrack& track = r->tracks[t];
            const CSENodeRecord& o = m_overrides[track.node];
            const float frame = (o.flags & kCseNodeFrozen) != 0 ? o.frame : m_time;
            values[size_t{track.node} * kCsbChannelCount + track.channel] = CseTrackValue(track, r->file, frame);
        }
    }

    // Shifts the origin so that scaling leaves the pivot in place. With m_x 100, pivotX 50 and
    // scale 2, the base x is 100 + 50 * (1 - 2) = 50, and a top-level node at x 50 lands on 50 +
    // 50 * 2 = 150, as at scale 1.
    const Frame base{m_x + r->pivotX * (1.0f - m_scaleX),
                     m_y + r->pivotY * (1.0f - m_scaleY),
                     m_scaleX,
                     m_scaleY,
                     0.0f,
                     static_cast<float>((m_tintRgb >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((m_tintRgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(m_tintRgb & 0xFF) / 255.0f,
                     m_alpha,
                     true};
    for (int32_t i = 0; i < n; ++i) {
        const CsbNode& node = r->nodes[i];
        const CSENodeRecord& o = m_overrides[static_cast<size_t>(i)];
        const float* v = &values[static_cast<size_t>(i) * kCsbChannelCount];
        Frame p = base;
        if (node.parent >= 0) {
            const CSENodeState& ps = m_nodes[static_cast<size_t>(node.parent)];
            p = Frame{ps.x,
                      ps.y,
                      ps.scaleX,
                      ps.scaleY,
                      ps.rotation,
                      ps.red / 255.0f,
                      ps.green / 255.0f,
                      ps.blue / 255.0f,
                      ps.alpha / 255.0f,
                      ps.visible != 0};
        }
        // Parent scale first, then parent rotation. Under a parent at (100, 100) with scale 2 and
        // angle 16384 (a quarter turn), a node at (10, 0) becomes (20, 0), turns to (0, 20) and
        // ends at (100, 120).
        const float lx = (v[kCsbChannelX] + o.offsetX) * p.scaleX, ly = (v[kCsbChannelY] + o.offsetY) * p.scaleY;
        const float a = p.rotation * kAngleToRadians;
        const float c = std::cos(a), s = std::sin(a);
        CSENodeState& out = m_nodes[static_cast<size_t>(i)];
        out.x = p.x + lx * c - ly * s;
        out.y = p.y + ly * c + lx * s;
        out.scaleX = p.scaleX * v[kCsbChannelScaleX] * o.scaleX;
        out.scaleY = p.scaleY * v[kCsbChannelScaleY] * o.scaleY;
        out.rotation = p.rotation + ((o.flags & kCseNodeFixedRotation) != 0 ? static_cast<float>(o.rotation) : v[kCsbChannelRotation]);
        out.width = v[kCsbChannelWidth] * out.scaleX;
        out.height = v[kCsbChannelHeight] * out.scaleY;
        // QueueQuads narrows the priority to 16 bits and relies on this clamp: 65530 + 10 gives
        // 65535, where wrapping would give 4.
        out.priority = static_cast<uint32_t>(std::clamp<int32_t>(int32_t{m_priority} + node.priority, 0, 0xFFFF));
        out.red = Byte(v[kCsbChannelRed] * p.red);
        out.green = Byte(v[kCsbChannelGreen] * p.green);
        out.blue = Byte(v[kCsbChannelBlue] * p.blue);
        out.alpha = Byte(v[kCsbChannelAlpha] * p.alpha);
        // An interpolated visible channel switches at 0.5. A hidden parent hides its whole
        // subtree, because each child reads the parent's result.
        const bool shown = p.visible && v[kCsbChannelVisible] >= 0.5f && (o.flags & kCseNodeForcedHidden) == 0;
        out.visible = shown ? 1u : 0u;
        out.pattern = v[kCsbChannelPattern];
        // Set before the early continue, so that non-picture nodes and pictures without a
        // rectangle do not keep values from an earlier pass.
        out.texture = -1;
        out.sprite = node.sprite;
        out.uv[0] = out.uv[1] = 0.0f;
        out.uv[2] = out.uv[3] = 1.0f;
        if (node.kind != kCsbNodePicture) continue;
        // The pattern steps the rectangle number: sprite 0x00030005 with pattern 2.7 gives
        // 0x00030007. Non-finite values count as 0 because casting them to an integer is
        // undefined, and the cap at 0xFFFF stops a carry into the bank bits.
        const float pattern = std::isfinite(out.pattern) ? std::clamp(std::floor(out.pattern), 0.0f, 65535.0f) : 0.0f;
        const uint32_t rect = std::min<uint32_t>((node.sprite & 0xFFFF) + static_cast<uint32_t>(pattern), 0xFFFF);
        out.sprite = (node.sprite & 0xFFFF0000u) | rect;
        CsbRect uv;
        if (project != nullptr && project->GetRect(out.sprite, &uv)) {
            out.uv[0] = uv.left;
            out.uv[1] = uv.top;
            out.uv[2] = uv.right;
            out.uv[3] = uv.bottom;
        }
        // Order of preference: the node's own texture, the state's override on nodes that accept
        // it, then the sprite's bank.
        if ((o.flags & kCseNodeOwnTexture) != 0) out.texture = o.texture;
        else if (m_textureOverride != -1 && (node.flags & kCsbNodeTakesOverride) != 0) out.texture = m_textureOverride;
        else out.texture = cse_system::BankTexture(m_slot, node.sprite >> 16);
    }
}

// Draws from the stored states without evaluating, so a pose must have been evaluated since Bind.
void CSEPlayState::QueueQuads(bool adjust) const {
    if (m_record == nullptr) return;
    const int32_t n = m_record->GetNodeCount();
    for (int32_t i = 0; i < n && static_cast<size_t>(i) < m_nodes.size(); ++i) {
        const CSENodeState& s = m_nodes[static_cast<size_t>(i)];
        if (m_record->nodes[i].kind != kCsbNodePicture || s.visible == 0) continue;
        if (s.alpha == 0 && (m_overrides[static_cast<size_t>(i)].flags & kCseNodeAlwaysDraw) == 0) continue;
        const float a = s.rotation * play_state::kAngleToRadians;
        const float c = std::cos(a), sn = std::sin(a);
        const float hw = s.width * 0.5f, hh = s.height * 0.5f;
        // Top-left, bottom-left, bottom-right, top-right around the centre.
        const float dx[4] = {-hw, -hw, hw, hw}, dy[4] = {-hh, hh, hh, -hh};
        float corners[8];
        for (int k = 0; k < 4; ++k) {
            corners[2 * k] = s.x + dx[k] * c - dy[k] * sn;
            corners[2 * k + 1] = s.y + dy[k] * c + dx[k] * sn;
        }
        const uint32_t argb = uint32_t{s.alpha} << 24 | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue;
        const uint32_t colours[4] = {argb, argb, argb, argb};
        cse_system::BatchQuad(corners, colours, s.texture, s.uv, static_cast<uint16_t>(s.priority), 0, adjust);
    }
}
