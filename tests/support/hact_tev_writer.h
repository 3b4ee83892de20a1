// Builds a heat-action event file "hact_tev.bin" for tests: the 16-byte preamble, the 128-byte header, the node
// tree (384-byte records linked by parent, first child and next sibling), the element records under each
// node (336 bytes), the timeline blocks, the collision boxes and the sound list, then the texts. Big-endian,
// offsets from the start of the file, as the loader expects them. Also builds "cutdata.bin".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct TevElementSpec {
    int32_t type = 9;
    int32_t subKind = 0;  // +16
    float start = 0.0f, end = 0.0f, speed = 1.0f;
    uint32_t motionNo = 0;
    std::string fileName;    // +4 offset, when not empty
    std::string effectName;  // +20, sub-kind 1019
};

struct TevTimelineRecordSpec {
    int32_t words[4] = {0, 0, 0, 0};  // the element's identifier words
    int32_t type = 1002;
    int32_t bone = 0;
    int32_t modeWord = 0;
    // The parameter block: from 20 bytes on it is a common-family block with the window 0 to 1000, kind data
    // of the type id alone and the remaining bytes as extra data (zeros).
    uint32_t payloadBytes = 20;
};

struct TevNodeSpec {
    uint32_t id = 0;
    std::string name;
    std::string model;
    int32_t kind = 6;
    int32_t subKind = 0;
    int32_t parent = -1;  // index of the parent node; -1 for the root and its siblings
    int32_t boneIndex = 0;
    float position[3] = {0, 0, 0};
    std::vector<TevElementSpec> elements;
    bool timeline = false;
    std::vector<TevTimelineRecordSpec> records;  // ended by a -1 record
    bool minusOneOffsets = true;                 // absent node/element offsets are written as -1
};

// A collision box: position relative to the origin and half-extents.
struct TevBoxSpec {
    float position[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
};
struct TevSpec {
    std::vector<TevNodeSpec> nodes;
    std::vector<uint32_t> sounds;
    uint32_t boxCount = 0;            // zero-filled boxes, when `boxes` is empty
    std::vector<TevBoxSpec> boxes;
    uint32_t preloadWord = 0;
    // Header counts (words 12-27): computed from the nodes unless set here (word, value).
    std::vector<std::pair<uint32_t, uint32_t>> headerOverrides;
};

struct TevLayout {
    uint32_t nodes = 0;       // file offset of node 0
    uint32_t elements = 0;    // of the first element record
    uint32_t areaBytes = 0;   // header word 11
    std::vector<uint32_t> nodeTimeline;  // file offset of each node's block (0 none)
    uint32_t texts = 0;
    uint32_t size = 0;
};

std::string write_tev(const TevSpec& spec, TevLayout* layout = nullptr);

// "cutdata.bin": big-endian u32 values, each a cut frame x 10.
std::string write_cutdata(const std::vector<uint32_t>& cutsTimesTen);

}  // namespace zelk_test
