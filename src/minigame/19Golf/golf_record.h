// The golf record screen (action 237): the records of the golf save block on the board of its layout until
// the player presses cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSIXAXISListener;

constexpr int32_t kGolfRecordActionId = 237;
constexpr const char* kGolfRecordLayout = "pjs_mg_golf_record";

namespace mng_golf {
class GolfSaveBlock;
}

// One text of the record board: its node in object 0 and what it reads.
struct GolfRecordText {
    uint32_t node;
    std::string text;
};
// The board of a save block, in drawing order: the best score and its holder, the three distance records and
// holders, the best points and holder, then the four good-hole counters.
std::vector<GolfRecordText> GolfRecordBoardTexts(const mng_golf::GolfSaveBlock& save);

class CActionGolfScore final : public CActionBase {
public:
    static constexpr uint32_t kInputDelay = 20;

    CActionGolfScore(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionGolfScore() override;
    CActionGolfScore(const CActionGolfScore&) = delete;
    CActionGolfScore& operator=(const CActionGolfScore&) = delete;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    CSIXAXISListener* m_listener = nullptr;
    uint32_t m_inputDelay = 0;
    int32_t m_closing = 0;
    CCSEObjAll* m_layout = nullptr;
};
