// The koi-koi combination judge: the card masks of the combinations and the tests over a captured set.
#pragma once

#include <cstdint>

namespace mngHanafuda {

// minimal for now: only the sake option the match parameters write; the masks and tests come with the
// scoring combinations.
class CYakuJudge {
public:
    CYakuJudge() = default;
    virtual ~CYakuJudge() = default;

    int32_t sakeCombinations = 0;
};

}  // namespace mngHanafuda
