// The conversation action's data files: encounter messages ("pac_encount.bin"), trouble encounters
// ("trouble_encount.bin"), AI popup lines ("ai_popup.bin"), placement strings ("dispose_string.bin"), the
// wanderer placement of one stage ("pac_%s.bin") and the two completion lists. Every file is a big-endian
// image with file-relative offsets (0 absent); each loader checks every count, offset and string against the
// loaded size, then converts the image once, in place, to the machine's order with self-relative offsets.
// A file that fails the check is refused whole and leaves its data pointer null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"
#include "src/msg/msg_play_script.h"

class CCCC;

// pac_encount.bin
struct SCCCEncountList {
    uint32_t messageCount;
    int32_t messageOffset;  // messageCount offsets, each to a message-script image
    int32_t usageOffset;    // one bit per message, bit k in word k / 32
    int32_t* Messages() const { return MsgOffsetTarget<int32_t>(messageOffset); }
    SMsgHeader* Message(uint32_t k) const {
        int32_t* m = Messages();
        return m != nullptr && k < messageCount ? MsgOffsetTarget<SMsgHeader>(m[k]) : nullptr;
    }
    uint32_t* Usage() const { return MsgOffsetTarget<uint32_t>(usageOffset); }
    bool Used(uint32_t k) const {
        const uint32_t* u = Usage();
        return u != nullptr && k < messageCount && (u[k / 32] >> (k % 32) & 1u) != 0;
    }
    void SetUsed(uint32_t k) {
        if (uint32_t* u = Usage(); u != nullptr && k < messageCount) u[k / 32] |= 1u << (k % 32);
    }
};
struct SCCCEncountCategory {
    uint32_t listCount;
    int32_t listOffset;
    SCCCEncountList* List(uint32_t n) const {
        auto* l = MsgOffsetTarget<SCCCEncountList>(listOffset);
        return l != nullptr && n < listCount ? l + n : nullptr;
    }
};
struct SCCCEncountParam {
    int32_t id;
    float value;
};
struct SCCCEncount {
    uint16_t categoryCount;
    uint16_t paramCount;
    int32_t categoryOffset;
    int32_t paramOffset;
    SCCCEncountCategory* Category(uint32_t n) const {
        auto* c = MsgOffsetTarget<SCCCEncountCategory>(categoryOffset);
        return c != nullptr && n < categoryCount ? c + n : nullptr;
    }
    SCCCEncountParam* Param(uint32_t n) const {
        auto* p = MsgOffsetTarget<SCCCEncountParam>(paramOffset);
        return p != nullptr && n < paramCount ? p + n : nullptr;
    }
};

// trouble_encount.bin
struct SCCCTroubleEntry {
    uint16_t trigger;
    uint8_t slot;
    uint8_t spare3;
    uint32_t placementId;
    int32_t offsetA;
    int32_t offsetB;
    uint16_t setGroup;  // 0xFFFF: no flag condition
    uint16_t setBit;
    uint16_t clearGroup;
    uint16_t clearBit;
    uint32_t values[4];
    uint8_t spare40[4];
};
static_assert(sizeof(SCCCTroubleEntry) == 44);
struct SCCCTroubleEncount {
    uint32_t entryCount;
    int32_t entryOffset;
    SCCCTroubleEntry* Entry(uint32_t n) const {
        auto* e = MsgOffsetTarget<SCCCTroubleEntry>(entryOffset);
        return e != nullptr && n < entryCount ? e + n : nullptr;
    }
};

// ai_popup.bin
constexpr int32_t kAiPopupKinds = 7;
struct SCCCPopupCell {
    uint32_t lineCount;
    int32_t defaultOffset;  // lineCount offsets to strings
    int32_t timeOffset;     // lines for a time of day other than 0 (each may be 0)
    int32_t weatherOffset;  // lines for weather 1 (each may be 0)
    const char* Line(int32_t table, uint32_t k) const {
        const int32_t& field = table == 0 ? defaultOffset : table == 1 ? timeOffset : weatherOffset;
        const int32_t* lines = MsgOffsetTarget<const int32_t>(field);
        return lines != nullptr && k < lineCount ? MsgOffsetTarget<const char>(lines[k]) : nullptr;
    }
};
struct SCCCPopupRow {
    int32_t cells[kAiPopupKinds];
    SCCCPopupCell* Cell(int32_t kind) const {
        return kind >= 0 && kind < kAiPopupKinds ? MsgOffsetTarget<SCCCPopupCell>(cells[kind]) : nullptr;
    }
};
struct SCCCPopup {
    uint32_t rowCount;
    int32_t rowOffset;
    SCCCPopupRow* Row(uint32_t n) const {
        auto* r = MsgOffsetTarget<SCCCPopupRow>(rowOffset);
        return r != nullptr && n < rowCount ? r + n : nullptr;
    }
};

// dispose_string.bin
struct SCCCDisposeString {
    uint16_t stringCount;
    uint16_t spare;
    int32_t tableOffset;
    const char* String(uint32_t n) const {
        const int32_t* t = MsgOffsetTarget<const int32_t>(tableOffset);
        return t != nullptr && n < stringCount ? MsgOffsetTarget<const char>(t[n]) : nullptr;
    }
};

// pac_%s.bin
struct SCCCDisposeRecord {
    uint32_t id;  // top byte: the record kind
    int32_t imageOffset;
    int32_t paramOffset;
    uint32_t runtime;
    uint32_t Kind() const { return id >> 24; }
    SMsgHeader* Image() const { return MsgOffsetTarget<SMsgHeader>(imageOffset); }
    uint8_t* Params() const { return MsgOffsetTarget<uint8_t>(paramOffset); }
};
static_assert(sizeof(SCCCDisposeRecord) == 16);
struct SCCCDispose {
    uint16_t recordCount;
    uint16_t spare;
    int32_t recordOffset;
    SCCCDisposeRecord* Record(uint32_t n) const {
        auto* r = MsgOffsetTarget<SCCCDisposeRecord>(recordOffset);
        return r != nullptr && n < recordCount ? r + n : nullptr;
    }
};
// The bytes of a record's parameter block that lie inside the placement image (0 without a block).
size_t DisposeParamBytes(const SCCCDispose* image, size_t imageSize, const SCCCDisposeRecord* record);

// complete_shopeat.bin
struct SCCCFoodsShop {
    uint16_t dishCount;
    uint16_t spare2;
    int32_t dishOffset;
    int32_t otherOffset;
    uint16_t firstBit;
    uint16_t spare14;
    const uint16_t* Dishes() const { return MsgOffsetTarget<const uint16_t>(dishOffset); }
};
static_assert(sizeof(SCCCFoodsShop) == 16);
struct SCCCFoodsComp {
    uint16_t shopCount;
    uint16_t spare;
    int32_t shopOffset;
    const SCCCFoodsShop* Shop(uint32_t n) const {
        auto* s = MsgOffsetTarget<const SCCCFoodsShop>(shopOffset);
        return s != nullptr && n < shopCount ? s + n : nullptr;
    }
};

// complete_armsshop.bin
struct SCCCArmsShopComp {
    uint16_t entryCount;
    uint16_t spare;
    int32_t groupOffset;
    int32_t itemOffset;
    const uint16_t* Groups() const { return MsgOffsetTarget<const uint16_t>(groupOffset); }
    const uint16_t* Items() const { return MsgOffsetTarget<const uint16_t>(itemOffset); }
};

// The conversions: each checks the whole file against `size` first and converts only a file that passes
// (false, with the bytes untouched, otherwise). The placement conversion leaves the embedded scripts and the
// parameter blocks as they are (the database converts them while it is built) but checks that every
// embedded script lies inside the file.
bool ConvertCCCEncount(void* data, size_t size);
bool ConvertCCCTroubleEncount(void* data, size_t size);
bool ConvertCCCPopup(void* data, size_t size);
bool ConvertCCCDisposeString(void* data, size_t size);
bool ConvertCCCDispose(void* data, size_t size);
bool ConvertCCCFoodsComp(void* data, size_t size);
bool ConvertCCCArmsShopComp(void* data, size_t size);

// The loaders. Each data hook acts only when the load delivered (result 1); a refused image sets result 0.
class CFileCCCMsgBase : public CFileBase {
public:
    CFileCCCMsgBase(const char* path, CCCC* owner);
    CCCC* owner = nullptr;
    // The converted image, null until one arrived and passed.
    void* data = nullptr;
};
class CFileCCCEncount final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
class CFileCCCTroubleEncount final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
class CFileCCCPopup final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
class CFileCCCDisposeString final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
class CFileCCCDispose final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
class CFileCCCFoodsComp final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    const SCCCFoodsComp* Data() const { return static_cast<const SCCCFoodsComp*>(data); }
};
class CFileCCCArmsShopComp final : public CFileCCCMsgBase {
public:
    using CFileCCCMsgBase::CFileCCCMsgBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    const SCCCArmsShopComp* Data() const { return static_cast<const SCCCArmsShopComp*>(data); }
};

// "data/wdr%s/pac/pac_%s.bin" of a stage index; false (and no path) for an index without a placement file.
bool BuildPlacementPath(char* out, size_t capacity, int32_t stageIndex);
