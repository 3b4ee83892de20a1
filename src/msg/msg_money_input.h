// The money input of a talk (action id 142): the player enters an amount in the minigames' stake window and
// it is added to a record value of the game data; result slot 0 of the conversation action says whether
// anything was entered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "src/action/action_base.h"

constexpr int32_t kMsgMoneyInputActionId = 142;
// The named story flag that keeps record 0 from being emptied first.
constexpr int32_t kMoneyInputKeepFlag = 1298;
constexpr uint32_t kMoneyInputActionFlag = 0x1000;  // mode 12 in its mode mask

class CMsgMoneyInput final : public CActionBase {
public:
    CMsgMoneyInput(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CMsgMoneyInput() override;
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
    static void operator delete(void* block);

    void Update() override;
    // The record that receives the amount and the most that may be entered.
    void Setup(int32_t record, int32_t amount);

    int32_t recordIndex = 0;

private:
    CActionBase* Bet() const;
};

// The labels of the stake window ("money held", "deposit"), texts of the UI table.
inline const char* g_MoneyInputLabels[2] = {"\xE6\x89\x80\xE6\x8C\x81\xE9\x87\x91", "\xE5\x85\xA5\xE9\x87\x91"};
