// The CPU hand strategies, one class per target hand. Minimal for now: each strategy only names itself.
#pragma once

namespace mng_mahjong {
class MjCom {
public:
    virtual ~MjCom() = default;
    virtual const char* Name() const = 0;
};
#define MJ_STRATEGY(Class) \
    class Class final : public MjCom { \
    public: \
        const char* Name() const override { return #Class; } \
    };
MJ_STRATEGY(MjComChinitsu)
MJ_STRATEGY(MjComChitoitsu)
MJ_STRATEGY(MjComDaisangen)
MJ_STRATEGY(MjComDaisushi)
MJ_STRATEGY(MjComIttsu)
MJ_STRATEGY(MjComKokushi)
MJ_STRATEGY(MjComPinfu)
MJ_STRATEGY(MjComSanshoku)
MJ_STRATEGY(MjComTanyao)
MJ_STRATEGY(MjComTenari)
MJ_STRATEGY(MjComToitoi)
MJ_STRATEGY(MjComTsuiso)
MJ_STRATEGY(MjComYakuhai)
#undef MJ_STRATEGY
}  // namespace mng_mahjong
