/*
 * Turns a scene node's kind number into a newly allocated player through a table of factory
 * functions; the caller still has to run Setup on it.
 */
#include "src/auth_play_base.h"

#include <new>

#include "src/auth_play_tracks.h"

namespace {
namespace auth_play_base {

template <class T>
CAuthPlayBase* Make() {
    return new (std::nothrow) T();
}

using Factory = CAuthPlayBase* (*)();
// By node kind 0-7; other kinds make the base player.
constexpr Factory kFactories[] = {
    &Make<CAuthPlayBase>,   &Make<CAuthPlayCamera>, &Make<CAuthPlayPath>,   &Make<CAuthPlayChara>,
    &Make<CAuthPlayGmd>,    &Make<CAuthPlayNode>,   &Make<CAuthPlayCamera>, &Make<CAuthPlayNodeFix>,
};

}  // namespace auth_play_base
}  // namespace

int32_t CAuthPlayBase::Setup(const uint8_t*, CAuthPlayBase*) { return 0; }

CAuthPlayBase* CreateAuthPlayer(uint32_t nodeKind) {
    using namespace auth_play_base;
    // Kind 7 is the last table entry; kind 8 already takes the base player instead of reading past
    // the table.
    const Factory make = nodeKind < sizeof kFactories / sizeof kFactories[0] ? kFactories[nodeKind] : &Make<CAuthPlayBase>;
    return make();
}
