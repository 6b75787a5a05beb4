#pragma once
// The popups and screens shared by the map and the levels hang under the global canvas;
// code that opens or checks one finds it here, shown or hidden.

#include "engine/engine.h"
#include "rules/object_names.h"

namespace bloom {

/// The object at `path` below "CanvasGlobal" (inactive ones included), or nullptr.
inline engine::GameObject* GlobalChild(engine::World& world, const char* path) {
    engine::GameObject* global = world.FindIncludingInactive(names::kCanvasGlobal);
    engine::Transform* t = global ? global->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

/// The first shown popup under "CanvasGlobal" other than `except`, or nullptr when none is.
inline engine::GameObject* OpenGlobalPopup(engine::World& world,
                                           const engine::GameObject* except = nullptr) {
    engine::GameObject* global = world.FindIncludingInactive(names::kCanvasGlobal);
    if (!global) return nullptr;
    for (const auto& child : global->children())
        if (child.get() != except && child->activeSelf()) return child.get();
    return nullptr;
}

}  // namespace bloom
