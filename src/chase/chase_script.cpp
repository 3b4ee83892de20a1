/*
 * Compiles a script section's token records into a short list and evaluates that list to 0 or 1.
 * Place resolves flag names, writes each token's class, precedence and associativity into its
 * record, then builds the list with operators after their operands. Evaluate walks the list with a
 * value stack, reading flags, difficulty and positions afresh on each call, and may set scenario
 * flags. It depends on Place having run and on the records staying in memory, since the list and
 * the string values point into them.
 */
#include "src/chase/chase_script.h"

#include <cmath>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_state.h"

// Indexed by the operator code, so the entries must follow the order of the codes. Each pair is
// right associativity, then precedence.
const ChaseOperatorInfo kChaseOperatorTable[kChaseOperatorCount] = {
    {false, 65}, {false, 65}, {false, 65}, {false, 65}, {false, 65}, {false, 65}, {false, 80}, {false, 80},
    {false, 95}, {false, 95}, {false, 85}, {false, 70}, {false, 70}, {false, 55}, {false, 50}, {false, 47},
    {false, 46}, {false, 45}, {true, 60},  {true, 97},  {true, 97},  {false, 0},  {false, 0},
};

// Scripts compare against these words, so a changed spelling would break their tests. A number
// outside 0 to 3 counts as "normal".
const char* ChaseDifficultyName(int32_t difficulty) {
    static constexpr const char* kNames[4] = {"easy", "normal", "hard", "superhard"};
    return difficulty >= 0 && difficulty < 4 ? kNames[difficulty] : kNames[1];
}

namespace {
namespace chase_script_impl {

// Place keeps its results in word2 of the record itself: class in bits 0-7, precedence in 8-15,
// associativity in 16-23. Table entry 18 (right, 60) becomes 0x13C00 plus the class. Each setter
// clears only its own byte, so they can run in any order.
uint8_t ClassOf(const ChaseRecordHeader* r) { return uint8_t(r->word2 & 0xFFu); }
uint8_t PrecedenceOf(const ChaseRecordHeader* r) { return uint8_t((r->word2 >> 8) & 0xFFu); }
bool RightOf(const ChaseRecordHeader* r) { return ((r->word2 >> 16) & 0xFFu) != 0; }
void SetClass(ChaseRecordHeader* r, uint8_t c) { r->word2 = (r->word2 & ~0xFFu) | c; }
void SetPrecedence(ChaseRecordHeader* r, uint8_t p) { r->word2 = (r->word2 & ~0xFF00u) | uint32_t(p) << 8; }
void SetRight(ChaseRecordHeader* r, bool right) { r->word2 = (r->word2 & ~0xFF0000u) | (right ? 0x10000u : 0u); }

// Call only with a name or string token, as other types are read as a string token too. The
// pointer leads into the record and is not a copy.
const char* TextOf(const ChaseRecordHeader* r) {
    return r->type == kChaseNameTokenRecord ? reinterpret_cast<const NameTokenRecord*>(r)->text
                                            : reinterpret_cast<const StringTokenRecord*>(r)->text;
}

enum ValueKind : int32_t { kNumber = 0, kString = 1, kEmpty = 2 };
struct Value {
    ValueKind kind = kEmpty;
    int64_t number = 0;
    const char* text = nullptr;
};

// The evaluator's stack: pushes past the room and pops of an empty stack are refused.
struct Stack {
    Value entries[kChaseScriptRoom];
    uint32_t count = 0;
    void Push(const Value& v) {
        // A token pushes at most one value and the list holds at most kChaseScriptRoom tokens, so
        // Evaluate stays within this limit.
        if (count < kChaseScriptRoom) entries[count++] = v;
    }
    void PushNumber(int64_t n) { Push(Value{kNumber, n, nullptr}); }
};

bool IsRecord(const ChaseRecordHeader* r, uint32_t type) { return r != nullptr && r->type == type; }

void EntityPosition(const ChaseRecordHeader* arg, float out[3]) {
    // Zeroed first because the returns below leave it so: without a player, an entity or a usable
    // argument the position is 0, 0, 0.
    out[0] = out[1] = out[2] = 0.0f;
    EntityVec4 p{};
    if (IsRecord(arg, kChaseStringTokenRecord) && std::strcmp(TextOf(arg), "player") == 0) {
        Fighter* player = GetPlayerFighter();
        if (player == nullptr) return;
        player->GetPosition(&p);
    } else if (IsRecord(arg, kChaseNumberTokenRecord)) {
        const int32_t id = reinterpret_cast<const NumberTokenRecord*>(arg)->value;
        Entity* e = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
        if (e == nullptr) return;
        e->GetPosition(&p);
    } else {
        return;
    }
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace chase_script_impl
}  // namespace

// Matches by record address, since group 0 and bit 0 in a flag record can mean either a name found
// there or one not found.
bool CFileChaseProjectScript::IsResolved(const ChaseRecordHeader* token) const {
    for (const ChaseRecordHeader* r : resolvedFlags)
        if (r == token) return true;
    return false;
}

void CFileChaseProjectScript::Place(ChaseEntityNumberPool*) {
    using namespace chase_script_impl;
    // Starting from empty lists lets Place run again without doubling tokens.
    compiledCount = 0;
    resolvedFlags.clear();
    const uint32_t count = GetRecordCount();
    for (uint32_t i = 0; i < count; ++i) {
        ChaseRecordHeader* r = GetRecord(i);
        if (r == nullptr) continue;
        switch (r->type) {
            case kChaseFlagTokenRecord: {
                auto* flag = reinterpret_cast<FlagTokenRecord*>(r);
                // The extra zero byte ends the name even when it fills groupName completely.
                char name[sizeof flag->groupName + 1] = {};
                std::memcpy(name, flag->groupName, sizeof flag->groupName);
                int32_t group = 0, bit = 0;
                flag->group = flag->bit = 0;
                if (CScenarioState::FindGroupByName(name, &group, &bit) && group >= 0 && bit >= 0) {
                    flag->group = uint32_t(group);
                    flag->bit = uint32_t(bit);
                    resolvedFlags.push_back(r);
                }
                SetClass(r, kChaseTokenOperand);
                break;
            }
            case kChaseNumberTokenRecord:
            case kChaseStringTokenRecord:
            case kChaseNameTokenRecord:
            case kChaseAreaRecord:
                SetClass(r, kChaseTokenOperand);
                break;
            case kChaseOperatorTokenRecord: {
                const uint32_t op = reinterpret_cast<OperatorTokenRecord*>(r)->op;
                SetPrecedence(r, 0);
                SetRight(r, false);
                if (op == kChaseOpOpen) {
                    SetClass(r, kChaseTokenOpen);
                } else if (op == kChaseOpClose) {
                    SetClass(r, kChaseTokenClose);
                } else {
                    SetClass(r, kChaseTokenOperator);
                    if (op < kChaseOperatorCount) {
                        SetPrecedence(r, kChaseOperatorTable[op].precedence);
                        SetRight(r, kChaseOperatorTable[op].rightAssociative);
                    }
                }
                break;
            }
            default:
                break;
        }
    }

    // Precedence ordering into postfix form; the list and the operator stack hold 16 entries each, and what
    // would not fit is left out (reported) rather than written past them.
    ChaseRecordHeader* stack[kChaseScriptRoom] = {};
    uint32_t depth = 0;
    uint8_t level = kChaseNoLevel;
    bool overflow = false;
    const auto append = [&](ChaseRecordHeader* r) {
        if (compiledCount < kChaseScriptRoom)
            compiled[compiledCount++] = r;
        else
            overflow = true;
    };
    const auto push = [&](ChaseRecordHeader* r) {
        if (depth < kChaseScriptRoom)
            stack[depth++] = r;
        else
            overflow = true;
    };
    // For difficulty == "hard", both operands go straight to the list and the operator waits on
    // the stack until the end, giving difficulty, "hard", ==. A function word such as intersect is
    // an operand too, so its arguments follow it in the list.
    for (uint32_t i = 0; i < count; ++i) {
        ChaseRecordHeader* r = GetRecord(i);
        if (r == nullptr) continue;
        switch (ClassOf(r)) {
            case kChaseTokenOperand:
                append(r);
                break;
            case kChaseTokenOpen:
                // The bracket's own precedence field stores the level outside it, and the inside
                // starts with no level; the closing bracket brings the old level back.
                SetPrecedence(r, level);
                level = kChaseNoLevel;
                push(r);
                break;
            case kChaseTokenClose:
                while (depth > 0 && ClassOf(stack[depth - 1]) != kChaseTokenOpen) append(stack[--depth]);
                // Pops the opening bracket without adding it, so brackets stay out of the list. A
                // closing bracket with no partner empties the stack and leaves level alone.
                if (depth > 0) level = PrecedenceOf(stack[--depth]);
                break;
            case kChaseTokenOperator: {
                const uint8_t p = PrecedenceOf(r);
                if (level == kChaseNoLevel || (!RightOf(r) && p > level) || (RightOf(r) && p >= level)) push(r);
                level = p;
                break;
            }
            default:
                break;
        }
    }
    while (depth > 0) {
        ChaseRecordHeader* r = stack[--depth];
        if (ClassOf(r) == kChaseTokenOperator) append(r);
    }
    if (overflow) vqd::debug_print("chase script %s: more than %u tokens, the rest left out\n", name, kChaseScriptRoom);
}

int32_t CFileChaseProjectScript::Evaluate() {
    using namespace chase_script_impl;
    Stack stack;
    for (uint32_t i = 0; i < compiledCount; ++i) {
        const ChaseRecordHeader* r = compiled[i];
        // Advancing i consumes the argument, so the main loop does not push it as a value of its
        // own. Null means that the list has ended.
        const auto nextArgument = [&]() -> const ChaseRecordHeader* {
            return i + 1 < compiledCount ? compiled[++i] : nullptr;
        };
        if (r->type == kChaseFlagTokenRecord) {
            const auto* flag = reinterpret_cast<const FlagTokenRecord*>(r);
            // A name that was not found counts as false, whatever value the token expects.
            const bool holds = IsResolved(r) && CScenarioState::TestFlag(int32_t(flag->group), int32_t(flag->bit),
                                                                          int32_t(flag->expected)) != 0;
            stack.PushNumber(holds ? 1 : 0);
            continue;
        }
        if (ClassOf(r) == kChaseTokenOperator) {
            // Place leaves the class byte of record types it does not handle as it came, so the
            // class alone does not justify the cast below.
            if (r->type != kChaseOperatorTokenRecord) continue;
            const uint32_t op = reinterpret_cast<const OperatorTokenRecord*>(r)->op;
            if (op != kChaseOpEqual && op != kChaseOpNotEqual) continue;
            if (stack.count < 2) continue;  // an operator needs two values
            const Value right = stack.entries[--stack.count];
            const Value left = stack.entries[--stack.count];
            // Values of different kinds give 0 for both operators: "hard" against 2 counts as
            // neither equal nor unequal.
            int64_t result = 0;
            if (left.kind == kString && right.kind == kString) {
                const bool same = std::strcmp(left.text, right.text) == 0;
                result = op == kChaseOpEqual ? same : !same;
            } else if (left.kind == kNumber && right.kind == kNumber) {
                const bool same = int32_t(left.number) == int32_t(right.number);
                result = op == kChaseOpEqual ? same : !same;
            }
            stack.PushNumber(result);
            continue;
        }
        if (ClassOf(r) != kChaseTokenOperand) continue;
        if (r->type == kChaseNameTokenRecord) {
            const char* word = TextOf(r);
            if (std::strcmp(word, "difficulty") == 0) {
                // At difficulty 2 this pushes "hard", so difficulty == "hard" ends with 1.
                stack.Push(Value{kString, 0, ChaseDifficultyName(GetGameDifficulty())});
            } else if (std::strcmp(word, "set_sflag") == 0 || std::strcmp(word, "get_sflag") == 0) {
                const ChaseRecordHeader* arg = nextArgument();
                // The argument is already consumed here; one of the wrong type leaves no value on
                // the stack.
                if (!IsRecord(arg, kChaseStringTokenRecord)) continue;
                int32_t group = 0, bit = 0;
                const bool found = CScenarioState::FindGroupByName(TextOf(arg), &group, &bit) && group >= 0 && bit >= 0;
                if (word[0] == 's') {
                    // An unknown name sets nothing.
                    if (found) CScenarioState::SetFlag(group, bit, 1);
                    stack.PushNumber(found && group != 0 ? 1 : 0);
                } else {
                    stack.PushNumber(found && CScenarioState::TestFlag(group, bit, 1) != 0 ? 1 : 0);
                }
            } else if (std::strcmp(word, "intersect") == 0) {
                // Two separate statements keep the arguments in list order, which calls inside one
                // argument list would not guarantee.
                const ChaseRecordHeader* first = nextArgument();
                const ChaseRecordHeader* second = nextArgument();
                float p[3];
                EntityPosition(first, p);
                float centre[3] = {}, half[3] = {};
                if (IsRecord(second, kChaseAreaRecord)) {
                    const auto* area = reinterpret_cast<const AreaRecord*>(second);
                    for (int k = 0; k < 3; ++k) {
                        centre[k] = area->head.position[k];
                        half[k] = area->halfExtents[k];
                    }
                }
                bool inside = true;
                // The box is aligned to the axes and includes its faces: centre 10 and half extent
                // 2 accept 8 to 12.
                for (int k = 0; k < 3; ++k) inside = inside && std::fabs(p[k] - centre[k]) <= half[k];
                stack.PushNumber(inside ? 1 : 0);
            }
        } else if (r->type == kChaseStringTokenRecord) {
            stack.Push(Value{kString, 0, TextOf(r)});
        } else if (r->type == kChaseNumberTokenRecord) {
            stack.PushNumber(reinterpret_cast<const NumberTokenRecord*>(r)->value);
        }
    }
    // The verdict is the bottom value of the stack; an empty stack or a string there gives 0.
    return stack.count > 0 && stack.entries[0].kind == kNumber && stack.entries[0].number != 0 ? 1 : 0;
}

int32_t CFileChaseProjectScript::EvaluateLinked() {
    // Only one link is followed, as this calls Evaluate and not EvaluateLinked, so two scripts
    // that link to each other do not recurse. When the linked one gives 0, this script does not
    // run and sets none of its flags.
    if (linked != nullptr && linked->Evaluate() == 0) return 0;
    return Evaluate();
}
