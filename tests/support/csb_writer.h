// Builds ".csb" layout projects for tests and the generated data tree: textures with rectangle tables, and
// objects whose nodes, animations and key tracks carry the numbers the screens address them by (object
// indexes, top-level siblings and node numbers, animation ids). The format is little-endian only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/csb_format.h"

namespace zelk_test {

struct CsbTrackSpec {
    uint16_t node = 0;  // index of the node in its object
    uint8_t channel = kCsbChannelX;
    uint8_t interpolation = kCsbLinear;
    std::vector<std::pair<float, float>> keys;  // (frame, value)
};

struct CsbAnimSpec {
    uint8_t id = 0;
    uint16_t start = 0;
    uint16_t end = 0;
    std::vector<CsbTrackSpec> tracks;
};

struct CsbNodeSpec {
    int16_t parent = -1;  // index of an earlier node, -1 top level
    uint8_t number = 0;
    uint8_t kind = kCsbNodePicture;
    uint16_t priority = 0;
    uint16_t flags = 0;
    uint32_t sprite = 0;  // texture index << 16 | rectangle index
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float width = 16.0f, height = 16.0f;
    float pattern = 0.0f;
    uint16_t anchor = 0;
    uint16_t paletteColour = 0;
    float textSize = 24.0f;
    bool visible = true;
};

struct CsbObjectSpec {
    float pivotX = 0.0f, pivotY = 0.0f;
    std::vector<CsbNodeSpec> nodes;
    std::vector<CsbAnimSpec> anims;
};

struct CsbProjectSpec {
    uint8_t kind = 0;
    uint16_t priority = 0;
    uint16_t width = 1280, height = 720;
    std::vector<std::vector<CsbRect>> textures;  // each texture's rectangles
    std::vector<CsbObjectSpec> objects;
};

std::string write_csb(const CsbProjectSpec& project);

// A project of `objects` objects: each one top-level picture node numbered 0 (texture 0, rectangle 0) at
// (100 + 10 i, 200) of 32 x 16, and `anims` animations with ids 0, 1, ... of `length` frames each, whose
// animation k moves the node's x by k over its length.
CsbProjectSpec simple_csb(int objects, int anims = 1, uint16_t length = 0);

// An object whose nodes are addressed in top-level sibling 0: a top-level group numbered 0 and, under it, one
// node of `kind` per number, node n at (10 n, 5 n) and 16 x 16, with one animation (id 0, `length` frames).
CsbObjectSpec csb_tree(const std::vector<int>& numbers, uint8_t kind = kCsbNodePicture, uint16_t length = 0);

// Offsets of the header fields, for tests that damage a file.
constexpr size_t kCsbFileSizeOffset = 8;
constexpr size_t kCsbObjectCountOffset = 20;
constexpr size_t kCsbObjectOffsetOffset = 24;

}  // namespace zelk_test
