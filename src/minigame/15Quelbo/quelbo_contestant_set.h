// The models and motions of both quiz contestants.
// Minimal for now: nothing is loaded yet, so the set is ready at once.
#pragma once

namespace mng_quelbo {

class CContestantSet {
public:
    void Update() {}
    bool IsReady() const { return true; }
};

}  // namespace mng_quelbo
