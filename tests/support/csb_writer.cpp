/*
 * Builds the project in one growing string in which tables come before the data they point at. The
 * texture, object and track tables are first appended as blank entries, the data follows, and each
 * entry is then patched with the offsets and counts now known; the header, appended first, is
 * patched last. Offsets count from the start of the file. The other two functions only fill specs,
 * which write_csb turns into bytes.
 */
#include "tests/support/csb_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace csb_writer {

template <typename T>
size_t Append(std::string& out, const T& value) {
    const size_t at = out.size();
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
    return at;
}

// Overwrites bytes already in the string and never grows it, so at + sizeof value must not pass
// the end. Callers keep offsets rather than pointers because an append can move the buffer.
template <typename T>
void Patch(std::string& out, size_t at, const T& value) {
    std::memcpy(&out[at], &value, sizeof value);
}

}  // namespace csb_writer
}  // namespace

std::string write_csb(const CsbProjectSpec& p) {
    using namespace csb_writer;
    std::string out;
    CsbHeader h{};
    h.magic = kCsbMagic;
    h.version = kCsbVersion;
    h.headerSize = sizeof(CsbHeader);
    h.kind = p.kind;
    h.priority = p.priority;
    h.width = p.width;
    h.height = p.height;
    h.objectCount = static_cast<uint16_t>(p.objects.size());
    h.textureCount = static_cast<uint16_t>(p.textures.size());
    // Holds the header's place; its offsets and file size are still zero here, and later changes
    // to h reach the file only through the last Patch.
    Append(out, h);

    // Texture table, then the rectangles.
    h.textureOffset = static_cast<uint32_t>(out.size());
    for (size_t t = 0; t < p.textures.size(); ++t) Append(out, CsbTexture{});
    for (size_t t = 0; t < p.textures.size(); ++t) {
        // Taken before the rectangles go in, so out.size() is where the first of them will land; a
        // texture without rectangles gets count 0 and the offset of whatever comes next.
        CsbTexture entry{static_cast<uint32_t>(p.textures[t].size()), static_cast<uint32_t>(out.size())};
        for (const CsbRect& r : p.textures[t]) Append(out, r);
        Patch(out, h.textureOffset + t * sizeof(CsbTexture), entry);
    }

    // Object table, then per object its nodes, animations, tracks and keys.
    h.objectOffset = static_cast<uint32_t>(out.size());
    for (size_t o = 0; o < p.objects.size(); ++o) Append(out, CsbObject{});
    for (size_t o = 0; o < p.objects.size(); ++o) {
        const CsbObjectSpec& spec = p.objects[o];
        CsbObject object{};
        object.pivotX = spec.pivotX;
        object.pivotY = spec.pivotY;
        object.nodeCount = static_cast<uint16_t>(spec.nodes.size());
        object.animCount = static_cast<uint16_t>(spec.anims.size());
        object.nodeOffset = static_cast<uint32_t>(out.size());
        for (const CsbNodeSpec& n : spec.nodes) {
            CsbNode node{};
            node.parent = n.parent;
            node.number = n.number;
            node.kind = n.kind;
            node.priority = n.priority;
            node.flags = n.flags;
            node.sprite = n.sprite;
            node.x = n.x;
            node.y = n.y;
            node.scaleX = n.scaleX;
            node.scaleY = n.scaleY;
            node.rotation = n.rotation;
            node.colour = n.colour;
            node.width = n.width;
            node.height = n.height;
            node.pattern = n.pattern;
            node.anchor = n.anchor;
            node.paletteColour = n.paletteColour;
            node.textSize = n.textSize;
            node.visible = n.visible ? 1 : 0;
            Append(out, node);
        }
        object.animOffset = static_cast<uint32_t>(out.size());
        // Runs over the whole object: with 2, 0 and 3 tracks the animations start at 0, 2 and 2,
        // and trackCount becomes 5.
        uint32_t firstTrack = 0;
        for (const CsbAnimSpec& a : spec.anims) {
            CsbAnim anim{};
            anim.id = a.id;
            anim.start = a.start;
            anim.end = a.end;
            anim.firstTrack = firstTrack;
            anim.trackCount = static_cast<uint32_t>(a.tracks.size());
            firstTrack += anim.trackCount;
            Append(out, anim);
        }
        object.trackCount = firstTrack;
        object.trackOffset = static_cast<uint32_t>(out.size());
        // The object's tracks must stand in one run, in animation order, for firstTrack to index
        // them; hence every blank goes in before the first key.
        for (const CsbAnimSpec& a : spec.anims)
            for (size_t t = 0; t < a.tracks.size(); ++t) Append(out, CsbTrack{});
        size_t trackAt = object.trackOffset;
        for (const CsbAnimSpec& a : spec.anims) {
            for (const CsbTrackSpec& t : a.tracks) {
                // The key offset is the current end, so it must be read before the keys are
                // appended.
                CsbTrack track{t.node, t.channel, t.interpolation, static_cast<uint32_t>(t.keys.size()),
                               static_cast<uint32_t>(out.size())};
                for (const auto& [frame, value] : t.keys) Append(out, CsbKey{frame, value});
                Patch(out, trackAt, track);
                trackAt += sizeof(CsbTrack);
            }
        }
        Patch(out, h.objectOffset + o * sizeof(CsbObject), object);
    }
    h.fileSize = static_cast<uint32_t>(out.size());
    Patch(out, 0, h);
    return out;
}

CsbProjectSpec simple_csb(int objects, int anims, uint16_t length) {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 0.5f, 0.5f}, CsbRect{0.5f, 0.0f, 1.0f, 0.5f}}};
    for (int o = 0; o < objects; ++o) {
        CsbObjectSpec object;
        CsbNodeSpec node;
        node.x = 100.0f + 10.0f * static_cast<float>(o);
        node.y = 200.0f;
        node.width = 32.0f;
        node.height = 16.0f;
        object.nodes.push_back(node);
        for (int a = 0; a < anims; ++a) {
            CsbAnimSpec anim;
            anim.id = static_cast<uint8_t>(a);
            anim.end = length;
            // Animation 0 gets no track, and a zero length gives none at all, since both keys
            // would fall on frame 0. For object 1, animation 2 and length 30, x goes from 110 at
            // frame 0 to 112 at frame 30.
            if (length > 0 && a > 0) {
                anim.tracks.push_back(CsbTrackSpec{0, kCsbChannelX, kCsbLinear,
                                                   {{0.0f, node.x}, {static_cast<float>(length), node.x + static_cast<float>(a)}}});
            }
            object.anims.push_back(anim);
        }
        p.objects.push_back(object);
    }
    return p;
}

CsbObjectSpec csb_tree(const std::vector<int>& numbers, uint8_t kind, uint16_t length) {
    CsbObjectSpec object;
    CsbNodeSpec root;
    root.kind = kCsbNodeGroup;
    // Must be the first node: the others name it by index 0 as their parent.
    object.nodes.push_back(root);
    for (int n : numbers) {
        CsbNodeSpec node;
        node.parent = 0;
        // Cut to eight bits while the position uses the full value, so the two agree only for
        // numbers 0-255.
        node.number = static_cast<uint8_t>(n);
        node.kind = kind;
        node.x = 10.0f * static_cast<float>(n);
        node.y = 5.0f * static_cast<float>(n);
        object.nodes.push_back(node);
    }
    CsbAnimSpec anim;
    anim.end = length;
    object.anims.push_back(anim);
    return object;
}

}  // namespace zelk_test
