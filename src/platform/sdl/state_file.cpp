/*
 * Builds a JSON snapshot of the running game and keeps it current on disk. Update makes a short
 * key out of the loading screen, the game status, the open children of the global canvas and the
 * menu's readiness, and calls Write when that key differs from the last one or the frame number is
 * a multiple of ten. Write adds the timings and the button list, which Walk collects from the
 * scene tree.
 */
#include "platform/sdl/state_file.h"

#include <cstdio>
#include <fstream>
#include <functional>

#include "engine/ui.h"
#include "level/level_manager.h"
#include "rules/object_names.h"
#include "session/session.h"

namespace bloom::sdl {

namespace {

void Walk(engine::GameObject& root, const std::function<void(engine::GameObject&)>& visit) {
    for (const auto& child : root.children()) {
        // An inactive object is passed over with its whole subtree.
        if (!child->activeInHierarchy()) continue;
        visit(*child);
        Walk(*child, visit);
    }
}

}  // namespace

Json ButtonsOnScreen(engine::World& world) {
    Json list = Json::array();
    Walk(world.sceneRoot(), [&](engine::GameObject& g) {
        const auto* button = g.GetComponent<engine::Button>();
        if (!button || !button->enabled() || !button->interactable) return;
        const engine::Rect r = engine::ScreenRectOf(g);
        if (r.width <= 0 || r.height <= 0) return;
        const engine::Vec2 c = r.center();
        list.push_back(Json{{"path", g.Path()}, {"screen", Json::array({c.x, c.y})}});
    });
    return list;
}

bool StateFile::Write(Session& session, uint64_t frame, double firstFrameMs, double menuReadyMs) {
    // Before the session starts there is no dump, but the fields below still need an object to go
    // into.
    Json out = session.started() ? session.DumpState() : Json{{"state", nullptr}};
    out["windowFrame"] = frame;
    out["firstFrameMs"] = firstFrameMs;
    out["menuReadyMs"] = menuReadyMs >= 0 ? Json(menuReadyMs) : Json(nullptr);
    out["loading"] = session.world().Find(names::kLoading) != nullptr;
    out["buttons"] = ButtonsOnScreen(session.world());
    const std::string aside = path_ + ".new";
    {
        // The inner block closes the stream before the rename; a failed flush returns early and
        // leaves the previous file in place.
        std::ofstream file(aside, std::ios::trunc);
        file << DumpLine(out) << "\n";
        if (!file.flush()) return false;
    }
    return std::rename(aside.c_str(), path_.c_str()) == 0;
}

void StateFile::Update(Session& session, uint64_t frame, double firstFrameMs, double menuReadyMs) {
    std::string key = session.world().Find(names::kLoading) ? "loading" : "";
    if (LevelManager::THIS) key += std::to_string(static_cast<int>(LevelManager::THIS->GameStatus));
    if (engine::GameObject* global = session.world().Find(names::kCanvasGlobal))
        for (const auto& child : global->children())
            if (child->activeSelf()) key += "/" + child->name;
    key += menuReadyMs >= 0 ? "ready" : "";
    // Frame 20 writes in any case, frame 21 only with a changed key.
    if (frame % 10 != 0 && key == lastKey_) return;
    lastKey_ = key;
    Write(session, frame, firstFrameMs, menuReadyMs);
}

}  // namespace bloom::sdl
