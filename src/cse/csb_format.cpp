/*
 * Checks a layout project file and lays it out with its runtime records in one heap block, then
 * answers lookups on those records. CsePrepareProject tests the header, copies the file, runs
 * Checker over the copy and only then builds the records, whose node, animation and track pointers
 * lead into that copy. The lookups and CseTrackValue lean on what Checker has established and
 * repeat few of its tests, so a rule loosened there must be made good in them.
 */
#include "src/cse/csb_format.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"

static_assert(std::endian::native == std::endian::little, "the project file is read in place as little-endian");

namespace {
namespace csb_check {

constexpr const char* kSource = "src/cse/csb_format";

// The message is cut to the buffer's size, and a caller that wants no message may pass a null or
// zero-sized buffer.
void Fail(char* error, size_t size, const char* format, ...) {
    if (error == nullptr || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, size, format, args);
    va_end(args);
}

// Whether count records of `record` bytes from `offset` lie inside the file at 4-byte alignment.
bool Fits(uint64_t offset, uint64_t count, uint64_t record, uint64_t fileSize) {
    // The offset is compared with the file size first, so the subtraction can't wrap. In a
    // 100-byte file, 5 records of 12 bytes at offset 40 just fit (60 <= 60) and 6 do not. An empty
    // table passes even at the very end of the file if its offset is aligned.
    return offset % 4 == 0 && offset <= fileSize && count * record <= fileSize - offset;
}

template <typename T>
const T* At(const uint8_t* file, uint32_t offset) {
    return reinterpret_cast<const T*>(file + offset);
}

// Goes from header to objects to tracks, testing each table's bounds before reading its entries.
// The first failure leaves its message and ends the walk. The tables are read in place, so `file`
// must be the aligned copy and not the caller's bytes.
struct Checker {
    const uint8_t* file;
    uint32_t size;
    char* error;
    size_t errorSize;

    bool Header(const CsbHeader& h) {
        if (!Fits(h.textureOffset, h.textureCount, sizeof(CsbTexture), size)) {
            Fail(error, errorSize, "texture table (%u at %u) lies outside the file", h.textureCount, h.textureOffset);
            return false;
        }
        if (!Fits(h.objectOffset, h.objectCount, sizeof(CsbObject), size)) {
            Fail(error, errorSize, "object table (%u at %u) lies outside the file", h.objectCount, h.objectOffset);
            return false;
        }
        const CsbTexture* textures = At<CsbTexture>(file, h.textureOffset);
        for (uint32_t t = 0; t < h.textureCount; ++t) {
            if (!Fits(textures[t].rectOffset, textures[t].rectCount, sizeof(CsbRect), size)) {
                Fail(error, errorSize, "texture %u: rectangles lie outside the file", t);
                return false;
            }
        }
        const CsbObject* objects = At<CsbObject>(file, h.objectOffset);
        for (uint32_t o = 0; o < h.objectCount; ++o)
            if (!Object(o, objects[o], h.textureCount)) return false;
        return true;
    }

    bool Object(uint32_t o, const CsbObject& object, uint32_t textureCount) {
        if (!Fits(object.nodeOffset, object.nodeCount, sizeof(CsbNode), size) ||
            !Fits(object.animOffset, object.animCount, sizeof(CsbAnim), size) ||
            !Fits(object.trackOffset, object.trackCount, sizeof(CsbTrack), size)) {
            Fail(error, errorSize, "object %u: a table lies outside the file", o);
            return false;
        }
        const CsbNode* nodes = At<CsbNode>(file, object.nodeOffset);
        for (uint32_t n = 0; n < object.nodeCount; ++n) {
            const CsbNode& node = nodes[n];
            // A parent of -1 marks a top-level node; node 3 may otherwise name 0, 1 or 2. This
            // order rules out cycles and lets CsePrepareProject read top[parent] before it reaches
            // the children.
            if (node.parent < -1 || node.parent >= static_cast<int32_t>(n)) {
                Fail(error, errorSize, "object %u node %u: parent %d is not an earlier node", o, n, node.parent);
                return false;
            }
            if (node.kind >= kCsbNodeKindCount) {
                Fail(error, errorSize, "object %u node %u: unknown kind %u", o, n, node.kind);
                return false;
            }
            // The upper 16 bits are the texture and the lower 16 the rectangle: 0x00020005 is
            // rectangle 5 of texture 2. Only the texture is tested here; GetRect tests the
            // rectangle when it is asked for.
            if (node.kind == kCsbNodePicture && (node.sprite >> 16) >= textureCount) {
                Fail(error, errorSize, "object %u node %u: texture %u of %u", o, n, node.sprite >> 16, textureCount);
                return false;
            }
        }
        const CsbTrack* tracks = At<CsbTrack>(file, object.trackOffset);
        for (uint32_t t = 0; t < object.trackCount; ++t)
            if (!Track(o, t, tracks[t], object.nodeCount)) return false;
        const CsbAnim* anims = At<CsbAnim>(file, object.animOffset);
        for (uint32_t a = 0; a < object.animCount; ++a) {
            const CsbAnim& anim = anims[a];
            if (anim.end < anim.start) {
                Fail(error, errorSize, "object %u animation %u ends (%u) before it starts (%u)", o, a, anim.end, anim.start);
                return false;
            }
            // Added in 64 bits, because a large firstTrack could wrap a 32-bit sum round to a
            // small, passing value.
            if (uint64_t{anim.firstTrack} + anim.trackCount > object.trackCount) {
                Fail(error, errorSize, "object %u animation %u: tracks %u+%u of %u", o, a, anim.firstTrack,
                     anim.trackCount, object.trackCount);
                return false;
            }
        }
        return true;
    }

    bool Track(uint32_t o, uint32_t t, const CsbTrack& track, uint32_t nodeCount) {
        if (track.node >= nodeCount || track.channel >= kCsbChannelCount || track.interpolation > kCsbLinear) {
            Fail(error, errorSize, "object %u track %u: node %u, channel %u, interpolation %u", o, t, track.node,
                 track.channel, track.interpolation);
            return false;
        }
        // A track without keys is refused because CseTrackValue reads the first and last key
        // without asking for the count.
        if (track.keyCount == 0 || !Fits(track.keyOffset, track.keyCount, sizeof(CsbKey), size)) {
            Fail(error, errorSize, "object %u track %u: %u keys at %u", o, t, track.keyCount, track.keyOffset);
            return false;
        }
        const CsbKey* keys = At<CsbKey>(file, track.keyOffset);
        for (uint32_t k = 0; k < track.keyCount; ++k) {
            // Keys may share a frame but not go backwards. The finite test is needed as well,
            // since a NaN compares false with everything and would pass the order test.
            if (!std::isfinite(keys[k].frame) || (k > 0 && keys[k].frame < keys[k - 1].frame)) {
                Fail(error, errorSize, "object %u track %u: key %u is out of frame order", o, t, k);
                return false;
            }
        }
        return true;
    }
};

// Rounds a byte count up to the alignment of the blocks that follow it.
constexpr size_t Align(size_t n) { return (n + 15) & ~size_t{15}; }

}  // namespace csb_check
}  // namespace

int32_t CSEObjectRecord::GetAnimId(int32_t index) const {
    return index >= 0 && index < m_animCount ? anims[index].id : -1;
}

int32_t CSEObjectRecord::GetAnimStart(int32_t index) const {
    return index >= 0 && index < m_animCount ? anims[index].start : 0;
}

int32_t CSEObjectRecord::GetAnimEnd(int32_t index) const {
    return index >= 0 && index < m_animCount ? anims[index].end : 0;
}

// Gives the index that the other animation getters take, not the id; with duplicate ids the lowest
// index wins.
int32_t CSEObjectRecord::FindAnim(int32_t id) const {
    for (int32_t i = 0; i < m_animCount; ++i)
        if (anims[i].id == id) return i;
    return -1;
}

// `sibling` counts the object's top-level nodes from 0 in file order. The same number can occur
// under several of them, so both must match; the top-level node itself is searched along with its
// descendants.
int32_t CSEObjectRecord::FindNode(uint32_t sibling, uint32_t number) const {
    for (int32_t i = 0; i < m_nodeCount; ++i)
        if (nodes[i].number == number && topLevel[i] == sibling) return i;
    return -1;
}

bool CseProjectRecord::GetRect(uint32_t sprite, CsbRect* out) const {
    const uint32_t texture = sprite >> 16, rect = sprite & 0xFFFF;
    if (texture >= textureCount || rect >= textures[texture].rectCount) return false;
    std::memcpy(out, file + textures[texture].rectOffset + rect * sizeof(CsbRect), sizeof *out);
    return true;
}

// Frames outside the keys hold the first or last value. With linear keys 0:0, 10:5 and 20:15,
// frame 14 lies between the last two, t is 0.4 and the result is 5 + 10 * 0.4 = 9; a step track
// gives 5.
float CseTrackValue(const CsbTrack& track, const uint8_t* file, float frame) {
    const CsbKey* keys = reinterpret_cast<const CsbKey*>(file + track.keyOffset);
    const uint32_t n = track.keyCount;
    if (frame <= keys[0].frame) return keys[0].value;
    if (frame >= keys[n - 1].frame) return keys[n - 1].value;
    // The last key at or before the frame.
    uint32_t lo = 0, hi = n - 1;
    // The search keeps keys[lo] at or before the frame and keys[hi] after it. Where inner keys
    // share a frame, lo ends on the last of them: with keys at 0, 10, 10 and 20, frame 10 takes
    // the third key's value.
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (keys[mid].frame <= frame) lo = mid;
        else hi = mid;
    }
    // The frame comparison also keeps the division below from having a zero divisor.
    if (track.interpolation == kCsbStep || keys[hi].frame <= keys[lo].frame) return keys[lo].value;
    const float t = (frame - keys[lo].frame) / (keys[hi].frame - keys[lo].frame);
    return keys[lo].value + (keys[hi].value - keys[lo].value) * t;
}

// The block holds, in order, the project record, the object records, the top-level numbers and the
// file copy. Nothing in it points back at `bytes`, which the caller may release after the call.
// Failure returns null with a message in `error`; success leaves that text empty.
CseProjectRecord* CsePrepareProject(const void* bytes, size_t size, char* error, size_t errorSize) {
    using namespace csb_check;
    if (error != nullptr && errorSize > 0) error[0] = '\0';
    if (bytes == nullptr || size < sizeof(CsbHeader)) {
        Fail(error, errorSize, "file of %zu bytes is shorter than its header", size);
        return nullptr;
    }
    CsbHeader h;
    // Copied out because the caller's bytes need not be aligned for a CsbHeader.
    std::memcpy(&h, bytes, sizeof h);
    if (h.magic != kCsbMagic) {
        Fail(error, errorSize, "not a layout project (magic %08X)", h.magic);
        return nullptr;
    }
    if (h.version != kCsbVersion || h.headerSize != sizeof(CsbHeader)) {
        Fail(error, errorSize, "version %u with a %u-byte header; this program reads version %u", h.version,
             h.headerSize, kCsbVersion);
        return nullptr;
    }
    if (h.fileSize != size) {
        Fail(error, errorSize, "the header says %u bytes, the file has %zu", h.fileSize, size);
        return nullptr;
    }

    // The file is checked in an aligned copy, which the record keeps.
    size_t nodeTotal = 0;
    const size_t headBytes = Align(sizeof(CseProjectRecord));
    const size_t objectBytes = Align(sizeof(CSEObjectRecord) * h.objectCount);
    // The object table is checked before its node counts are summed for the top-level tables.
    if (!Fits(h.objectOffset, h.objectCount, sizeof(CsbObject), h.fileSize)) {
        Fail(error, errorSize, "object table (%u at %u) lies outside the file", h.objectCount, h.objectOffset);
        return nullptr;
    }
    for (uint32_t o = 0; o < h.objectCount; ++o) {
        CsbObject object;
        std::memcpy(&object, static_cast<const uint8_t*>(bytes) + h.objectOffset + o * sizeof object, sizeof object);
        // These counts come straight from the file and only size the block; Checker tests them
        // against the file's bounds later, on the copy.
        nodeTotal += object.nodeCount;
    }
    const size_t topBytes = Align(sizeof(uint16_t) * nodeTotal);
    // Each part is rounded up to 16 bytes (1 becomes 16, 17 becomes 32), so the next part starts
    // at a multiple of 16 from the block's start and the file's 4-byte alignment carries over to
    // the copy.
    const size_t total = headBytes + objectBytes + topBytes + Align(size);
    auto* block = static_cast<uint8_t*>(vqd::heap_alloc_tagged(total, kSource, __LINE__));
    if (block == nullptr) {
        Fail(error, errorSize, "no room for a %zu-byte project", total);
        return nullptr;
    }
    uint8_t* file = block + headBytes + objectBytes + topBytes;
    std::memcpy(file, bytes, size);

    Checker check{file, h.fileSize, error, errorSize};
    // Must come before any record is built, since the loops below follow the file's offsets and
    // parents unchecked.
    if (!check.Header(h)) {
        vqd::heap_free(block);
        return nullptr;
    }

    // The record sits at the very start of the block, so its address is also the address of the
    // whole allocation.
    auto* record = new (block) CseProjectRecord{};
    record->prepared = kCseProjectPrepared;
    record->size = static_cast<uint32_t>(total);
    record->kind = h.kind;
    record->priority = h.priority;
    record->width = h.width;
    record->height = h.height;
    record->objectCount = h.objectCount;
    record->textureCount = h.textureCount;
    record->textures = At<CsbTexture>(file, h.textureOffset);
    record->file = file;
    record->fileSize = h.fileSize;
    auto* objects = reinterpret_cast<CSEObjectRecord*>(block + headBytes);
    auto* top = reinterpret_cast<uint16_t*>(block + headBytes + objectBytes);
    const CsbObject* fileObjects = At<CsbObject>(file, h.objectOffset);
    for (uint32_t o = 0; o < h.objectCount; ++o) {
        const CsbObject& src = fileObjects[o];
        CSEObjectRecord* r = new (&objects[o]) CSEObjectRecord{};
        r->nodes = At<CsbNode>(file, src.nodeOffset);
        r->anims = At<CsbAnim>(file, src.animOffset);
        r->tracks = At<CsbTrack>(file, src.trackOffset);
        r->file = file;
        r->pivotX = src.pivotX;
        r->pivotY = src.pivotY;
        r->m_nodeCount = src.nodeCount;
        r->m_animCount = src.animCount;
        r->trackCount = src.trackCount;
        // Parents come first, so one pass numbers every node's top-level ancestor.
        uint16_t siblings = 0;
        for (uint32_t n = 0; n < src.nodeCount; ++n) {
            const int16_t parent = r->nodes[n].parent;
            // Parents -1, 0, -1, 2, 1 give the numbers 0, 0, 1, 1, 0.
            top[n] = parent < 0 ? siblings++ : top[parent];
        }
        r->topLevel = top;
        // All objects share one array; moving on by the node count gives the next object its own
        // slice, indexed from 0 again.
        top += src.nodeCount;
    }
    record->objects = objects;
    return record;
}
