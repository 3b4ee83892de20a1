// The ".csb" layout project: a little-endian file holding a layout's kind, priority and size, its texture
// rectangle tables, and its objects, each a node tree with animations whose key tracks drive the nodes.
// A loaded file is checked whole (every count, offset and reference against the file) and copied into one
// prepared project record; the layout toolkit reads the record through CSEObjectRecord and never looks at an
// unchecked byte.
//
// File layout (all offsets from the start of the file, every table 4-byte aligned):
//   CsbHeader                      32 bytes
//   CsbTexture[textureCount]       rectangle table of each texture
//   CsbRect[...]                   texture-coordinate rectangles (left, top, right, bottom in 0..1)
//   CsbObject[objectCount]         pivot, node table, animation table, track table
//   CsbNode[nodeCount]             per object, parents before their children
//   CsbAnim[animCount]             per object: id, frames, its run of tracks
//   CsbTrack[trackCount]           per object: node, channel, interpolation, keys
//   CsbKey[...]                    (frame, value) pairs in frame order
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCsbMagic = 0x4C425343;  // "CSBL"
constexpr uint16_t kCsbVersion = 1;
// The first word of a prepared project record; CSEBindTextureBank refuses records without it.
constexpr uint32_t kCseProjectPrepared = 0x50425343;  // "CSBP"

// Layout kinds: 2 is a background (drawn on layer 1, scaled to the display), 3 is left out of layer 0;
// every other kind is a normal layout.
constexpr uint8_t kCsbKindBackground = 2;
constexpr uint8_t kCsbKindExcluded = 3;

// Node kinds.
constexpr uint8_t kCsbNodeGroup = 0;
constexpr uint8_t kCsbNodePicture = 1;
constexpr uint8_t kCsbNodeText = 2;
constexpr uint8_t kCsbNodeKindCount = 3;
// Node flags: the object's texture override replaces this picture's texture.
constexpr uint16_t kCsbNodeTakesOverride = 0x1;

// Key-track channels.
enum CsbChannel : uint8_t {
    kCsbChannelX,
    kCsbChannelY,
    kCsbChannelScaleX,
    kCsbChannelScaleY,
    kCsbChannelRotation,  // 16-bit angle units (65536 = a full turn)
    kCsbChannelRed,       // 0..255
    kCsbChannelGreen,
    kCsbChannelBlue,
    kCsbChannelAlpha,
    kCsbChannelVisible,   // below 0.5 hides the node and its subtree
    kCsbChannelPattern,   // added to the picture's rectangle index
    kCsbChannelWidth,
    kCsbChannelHeight,
    kCsbChannelCount
};
constexpr uint8_t kCsbStep = 0;    // a key holds its value until the next key
constexpr uint8_t kCsbLinear = 1;  // values between keys are interpolated

struct CsbHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t headerSize;
    uint32_t fileSize;
    uint8_t kind;
    uint8_t reserved;
    uint16_t priority;  // order of the layout among the layouts of layer 0
    uint16_t width;
    uint16_t height;
    uint16_t objectCount;
    uint16_t textureCount;
    uint32_t objectOffset;
    uint32_t textureOffset;
};
struct CsbTexture {
    uint32_t rectCount;
    uint32_t rectOffset;
};
struct CsbRect {
    float left, top, right, bottom;
};
struct CsbObject {
    float pivotX, pivotY;
    uint16_t nodeCount;
    uint16_t animCount;
    uint32_t nodeOffset;
    uint32_t animOffset;
    uint32_t trackCount;
    uint32_t trackOffset;
    uint32_t reserved;
};
// A node's values without animation; tracks replace them while an animation has keys for them.
struct CsbNode {
    int16_t parent;   // -1 for a top-level node, else an earlier node of the object
    uint8_t number;   // what callers address the node by, within its top-level subtree
    uint8_t kind;
    uint16_t priority;
    uint16_t flags;
    uint32_t sprite;  // picture: texture index << 16 | rectangle index
    float x, y;       // centre, relative to the parent
    float scaleX, scaleY;
    float rotation;
    uint32_t colour;  // ARGB
    float width, height;
    float pattern;
    uint16_t anchor;         // text: the font's alignment flags
    uint16_t paletteColour;  // text: UI palette entry
    float textSize;
    uint8_t visible;
    uint8_t reserved[3];
    uint32_t reserved2;
};
struct CsbAnim {
    uint8_t id;
    uint8_t reserved;
    uint16_t start;
    uint16_t end;
    uint16_t reserved2;
    uint32_t firstTrack;  // into the object's track table
    uint32_t trackCount;
};
struct CsbTrack {
    uint16_t node;
    uint8_t channel;
    uint8_t interpolation;
    uint32_t keyCount;
    uint32_t keyOffset;
};
struct CsbKey {
    float frame;
    float value;
};
static_assert(sizeof(CsbHeader) == 32 && sizeof(CsbTexture) == 8 && sizeof(CsbRect) == 16);
static_assert(sizeof(CsbObject) == 32 && sizeof(CsbNode) == 64 && sizeof(CsbAnim) == 16);
static_assert(sizeof(CsbTrack) == 12 && sizeof(CsbKey) == 8);

// The record of one layout object inside a prepared project: its animations and nodes.
class CSEObjectRecord {
public:
    int32_t GetAnimCount() const { return m_animCount; }
    // The animation id at an index, -1 out of range.
    int32_t GetAnimId(int32_t index) const;
    // Start and end frames of the animation at an index (0 out of range).
    int32_t GetAnimStart(int32_t index) const;
    int32_t GetAnimEnd(int32_t index) const;
    // The index of the first animation with that id, -1 when none.
    int32_t FindAnim(int32_t id) const;
    int32_t GetNodeCount() const { return m_nodeCount; }
    // The index of node `number` in the subtree of top-level node `sibling`, -1 when none.
    int32_t FindNode(uint32_t sibling, uint32_t number) const;

    const CsbNode* nodes = nullptr;
    const CsbAnim* anims = nullptr;
    const CsbTrack* tracks = nullptr;
    const uint8_t* file = nullptr;        // the project's file bytes (keys are read through track offsets)
    const uint16_t* topLevel = nullptr;   // per node: the sibling index of its top-level ancestor
    float pivotX = 0.0f, pivotY = 0.0f;
    int32_t m_nodeCount = 0;
    int32_t m_animCount = 0;
    uint32_t trackCount = 0;
};

// A prepared project: one game-heap block (the header, the object records, the top-level tables and a copy
// of the file), freed whole with vqd::heap_free.
struct CseProjectRecord {
    uint32_t prepared;  // kCseProjectPrepared
    uint32_t size;      // bytes of the block
    uint8_t kind;
    uint16_t priority;
    uint16_t width, height;
    uint16_t objectCount;
    uint16_t textureCount;
    const CSEObjectRecord* objects;
    const CsbTexture* textures;
    const uint8_t* file;
    uint32_t fileSize;

    const CSEObjectRecord* GetObject(int32_t index) const {
        return index >= 0 && index < objectCount ? &objects[index] : nullptr;
    }
    // The rectangle of sprite id (texture index << 16 | rectangle index); false when the project has none.
    bool GetRect(uint32_t sprite, CsbRect* out) const;
};

// Checks a whole ".csb" file and makes its prepared record under the current heap category; null with a
// one-line reason in error when the file is short, inconsistent or of another version.
CseProjectRecord* CsePrepareProject(const void* bytes, size_t size, char* error, size_t errorSize);
// The key-track value of a track at a frame (clamped to the first and last keys).
float CseTrackValue(const CsbTrack& track, const uint8_t* file, float frame);
