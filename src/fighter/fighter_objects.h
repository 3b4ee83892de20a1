// What a fighter pins to its bones and the props its motions produce.
#pragma once

#include <cstdint>

// Where an attached object sits: a local offset from a bone and two option words.
struct FighterAttachDescriptor {
    float offset[4] = {};
    int32_t bone = 0;
    uint32_t options = 0;
    uint32_t options2 = 0;
};

// The prop model a motion of a fighter kind produces (record value: which prop of the two-prop kinds), or
// null when the kind has none. Kind 73 draws one of its four props from the shared 15-bit generator.
const char* FindMotionProp(int32_t fighterKind, int32_t motion, int32_t recordValue);

// How far an attached object moves toward its bone point each frame (the rest of the way while paused).
constexpr float kAttachmentFollow = 0.8f;
