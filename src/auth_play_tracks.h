// The track players of the node kinds: cameras (main and ripple view), paths, characters, models, nodes and
// fixed nodes. Minimal for now: the track kinds are not built yet (cut-scene camera, character, model, node
// and path tracks); each answers its node kind and otherwise plays as the base player, carrying its children.
#pragma once

#include "src/auth_play_base.h"

class CAuthPlayCamera : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return node != nullptr ? int32_t(AuthWord(node, kAuthNodeKindField)) : 0; }
};

class CAuthPlayPath : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodePath); }
};

class CAuthPlayChara : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeChara); }
};

class CAuthPlayGmd : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeModel); }
};

class CAuthPlayNode : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeNode); }
};

class CAuthPlayNodeFix : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeFixedNode); }
};
