/*
 * Gives bounds-checked access to a heat action's file in memory, without copying or converting it.
 * The constructor fixes the node array once; links, arrays and texts are then resolved by Follow,
 * and links between nodes must also pass NodeIndex, so they lead only to the start of a counted
 * record. What does not fit is answered with null, 0 or -1. The static field readers test nothing
 * and need a node obtained from the view. The view keeps a bare pointer, so the buffer must
 * outlive it and what it returns.
 */
#include <cstring>

#include "src/hact/hact_play_data.h"

namespace {
namespace hact_tev_view {

// Reads in the host's byte order, so the file must already be native; memcpy allows a field at any
// alignment.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace hact_tev_view
}  // namespace

HActTevView::HActTevView(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kHActTevHeaderOffset + kHActTevHeaderBytes) return;
    // Both members must be set before the node lookup, because HeaderWord and Follow read them.
    m_data = data;
    m_size = size;
    // The node array: the count is taken at its word, but only whole records inside the buffer are nodes.
    const uint8_t* field = data + kHActTevHeaderOffset + kTevWordNodes * 4;
    const uint32_t count = HeaderWord(kTevWordNodeCount);
    const uint8_t* nodes = Follow(field, kHActNodeBytes);
    if (nodes == nullptr || count == 0) return;
    // Follow has proved that one record fits, so room is at least 1. With a count of 12 and space
    // for 10 and a half records, the view has 10 nodes.
    const uint64_t room = (uint64_t(m_size) - uint64_t(nodes - m_data)) / kHActNodeBytes;
    m_nodes = nodes;
    m_nodeCount = static_cast<uint32_t>(count < room ? count : room);
}

bool HActTevView::Contains(const void* p, uint64_t bytes) const {
    if (m_data == nullptr || p == nullptr) return false;
    const auto* b = static_cast<const uint8_t*>(p);
    if (b < m_data) return false;
    const uint64_t at = uint64_t(b - m_data);
    // The length is compared with what is left rather than added to the position, so a huge length
    // cannot wrap round and pass.
    return at <= m_size && bytes <= m_size - at;
}

uint32_t HActTevView::HeaderWord(uint32_t w) const {
    if (m_data == nullptr || w >= kHActTevHeaderBytes / 4) return 0;
    return hact_tev_view::Load32(m_data + kHActTevHeaderOffset + w * 4);
}

const uint8_t* HActTevView::Follow(const uint8_t* field, uint64_t bytes) const {
    if (!Contains(field, 4)) return nullptr;
    const int32_t rel = static_cast<int32_t>(hact_tev_view::Load32(field));
    if (rel == 0) return nullptr;
    // The offset counts from the field itself: a field at 100 holding -40 leads to 60. The signed
    // 64-bit sum lets a target ahead of the buffer show as negative.
    const int64_t at = int64_t(field - m_data) + rel;
    if (at < 0 || uint64_t(at) > m_size || bytes > m_size - uint64_t(at)) return nullptr;
    return m_data + at;
}

const uint8_t* HActTevView::GetNode(uint32_t index) const {
    return index < m_nodeCount ? m_nodes + uint64_t(index) * kHActNodeBytes : nullptr;
}

int32_t HActTevView::NodeIndex(const uint8_t* p) const {
    if (m_nodes == nullptr || p == nullptr || p < m_nodes) return -1;
    const uint64_t off = uint64_t(p - m_nodes);
    // A pointer into the middle of a record is refused, as is one past the last counted node, so
    // an index stands for an exact record start.
    if (off % kHActNodeBytes != 0 || off / kHActNodeBytes >= m_nodeCount) return -1;
    return static_cast<int32_t>(off / kHActNodeBytes);
}

const uint8_t* HActTevView::FollowNode(const uint8_t* field) const {
    const uint8_t* p = Follow(field, kHActNodeBytes);
    // A link that lands in the buffer but not on a counted node reads as no link.
    return NodeIndex(p) >= 0 ? p : nullptr;
}

const uint8_t* HActTevView::Parent(const uint8_t* node) const {
    // The node is tested before its link field is read, so a null or foreign pointer gives null;
    // the child, sibling, element and timeline lookups do the same.
    return NodeIndex(node) >= 0 ? FollowNode(node + 340) : nullptr;
}

const uint8_t* HActTevView::FirstChild(const uint8_t* node) const {
    return NodeIndex(node) >= 0 ? FollowNode(node + 344) : nullptr;
}

const uint8_t* HActTevView::NextSibling(const uint8_t* node) const {
    return NodeIndex(node) >= 0 ? FollowNode(node + 352) : nullptr;
}

const uint8_t* HActTevView::Elements(const uint8_t* node, uint32_t* count) const {
    *count = 0;
    if (NodeIndex(node) < 0) return nullptr;
    const uint32_t n = Load32Node(node, 360);
    if (n == 0) return nullptr;
    // Unlike the node array, this one is not trimmed: if the records do not all fit, the answer is
    // null with a count of 0.
    const uint8_t* records = Follow(node + 356, uint64_t(n) * kHActElementRecordBytes);
    if (records == nullptr) return nullptr;
    *count = n;
    return records;
}

uint32_t HActTevView::Load32Node(const uint8_t* node, uint32_t offset) { return hact_tev_view::Load32(node + offset); }

const uint8_t* HActTevView::Timeline(const uint8_t* node, uint32_t* bytes) const {
    *bytes = 0;
    if (NodeIndex(node) < 0) return nullptr;
    // The block's length is not known here, so no bytes are demanded and the caller gets the
    // distance to the end of the file as an upper limit. A block starting exactly at the end is
    // not null but has 0 bytes.
    const uint8_t* block = Follow(node + 364, 0);
    if (block == nullptr) return nullptr;
    *bytes = static_cast<uint32_t>(m_size - uint64_t(block - m_data));
    return block;
}

const char* HActTevView::Text(const uint8_t* field) const {
    const uint8_t* t = Follow(field, 1);
    if (t == nullptr) return nullptr;
    const uint64_t left = m_size - uint64_t(t - m_data);
    // A text without a terminator before the end of the file reads as none, so callers may treat
    // the result as a C string.
    return std::memchr(t, 0, left) != nullptr ? reinterpret_cast<const char*>(t) : nullptr;
}

const uint8_t* HActTevView::CollisionBoxes(uint32_t* count) const {
    *count = 0;
    if (m_data == nullptr) return nullptr;
    const uint32_t n = HeaderWord(kTevWordBoxCount);
    const uint8_t* boxes = n == 0 ? nullptr
                                  : Follow(m_data + kHActTevHeaderOffset + kTevWordBoxes * 4,
                                           uint64_t(n) * kHActCollisionBoxBytes);
    // The count is set only together with a pointer, so a loop over it never meets null boxes.
    if (boxes != nullptr) *count = n;
    return boxes;
}

const uint32_t* HActTevView::SoundList(uint32_t* count) const {
    *count = 0;
    if (m_data == nullptr) return nullptr;
    const uint32_t n = HeaderWord(kTevWordSoundCount);
    const uint8_t* list =
        n == 0 ? nullptr : Follow(m_data + kHActTevHeaderOffset + kTevWordSounds * 4, uint64_t(n) * 4);
    // The list is handed out as 32-bit words to be read directly, without Load32, so a misaligned
    // one is refused and its count stays 0.
    if (list == nullptr || (reinterpret_cast<uintptr_t>(list) & 3) != 0) return nullptr;
    *count = n;
    return reinterpret_cast<const uint32_t*>(list);
}

// These readers do not test for null or range; pass them only nodes that GetNode or a link lookup
// returned.
uint32_t HActTevView::NodeId(const uint8_t* node) { return hact_tev_view::Load32(node); }
int32_t HActTevView::Kind(const uint8_t* node) { return static_cast<int32_t>(hact_tev_view::Load32(node + 20)); }
int32_t HActTevView::SubKind(const uint8_t* node) { return static_cast<int32_t>(hact_tev_view::Load32(node + 24)); }
int32_t HActTevView::BoneIndex(const uint8_t* node) {
    return static_cast<int32_t>(hact_tev_view::Load32(node + 288));
}
// Copies three floats, bytes 292 to 303, in the node's stored order.
void HActTevView::Position(const uint8_t* node, float out[3]) { std::memcpy(out, node + 292, 12); }
