// The small actions of the chase events beside the chase itself: the best-times panel shown next to a choice
// window that offers chases (195), the holder of the explanation talk (206) and the placeholder of the first
// protagonist's chase (204).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;

constexpr int32_t kActionChaseSelectId = 195;
constexpr int32_t kActionChaseHodanId = 204;
constexpr int32_t kActionChaseExplanationId = 206;
constexpr uint32_t kChaseScreenPassMask = 0x400000;
constexpr uint32_t kChaseNamePrefixBytes = 32;
constexpr uint32_t kChaseRankingNameBytes = 256;
constexpr uint32_t kChaseExplanationGameMode = 18;
constexpr float kChaseTextPriority = 61440.0f;

// The text of the choice window's highlighted option, or null when no choice window is open.
const char* ChaseHighlightedChoiceText();

class CActionChaseSelect final : public CActionBase {
public:
    CActionChaseSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionChaseSelect() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Copies the ranking command's text (cut to the prefix's 31 characters).
    void SetNamePrefix(const char* text);
    const char* GetNamePrefix() const { return namePrefix; }
    // Raised and cleared by the talk scripts that present the chase choice.
    int32_t scriptFlag = 0;
    // "%s%s" of the prefix and the highlighted choice, false (and "") with no choice open or a name that
    // does not fit.
    bool BuildRankingName(char* out, uint32_t capacity) const;
    bool IsSetUp() const { return setUp != 0; }
    bool IsRanked() const { return ranked != 0; }
    CCSEObjAll* GetLayout() const { return layout; }

private:
    CCSEObjAll* layout = nullptr;
    char namePrefix[kChaseNamePrefixBytes] = {};
    uint32_t setUp = 0;
    uint32_t ranked = 0;
};

class CActionChaseHodan final : public CActionBase {
public:
    CActionChaseHodan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    void Update() override {}
    void Draw() override {}
    void CreateDrawNode() override;

    // 1 in an escape (the chase mode 2): the gauge anchors and the badge track read it.
    uint32_t escapeFlag = 0;
    int32_t valueA = -1;
    int32_t valueB = 1;
};

class CActionChaseExplanation final : public CActionBase {
public:
    CActionChaseExplanation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionChaseExplanation() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    void SetTalkId(uint32_t id) { talkId = id; }
    uint32_t GetTalkId() const { return talkId; }
    // 0 waiting to start the talk, 1 talk requested, 2 talk running, 3 done.
    uint32_t GetState() const { return state; }

private:
    uint32_t talkId = 0;
    uint32_t state = 0;
};

// The escape flag of the protagonist's chase action, -1 while there is none.
int32_t ChaseHodanEscapeFlag();
