// The point masses and links the rod and the line are simulated with. Minimal for now: the types exist so
// the rod and the line can be given them.
#pragma once

class CFishingRopeNode {
public:
    float position[4] = {};
    float previous[4] = {};
};

class CFishingRopeLink {
public:
    CFishingRopeNode* a = nullptr;
    CFishingRopeNode* b = nullptr;
    float restLength = 0.0f;
};
