/*
 * Keeps handlers under increasing ids and calls them in the order they were added.
 */
#include "level/game_state_events.h"

#include <algorithm>

namespace bloom {

GameStateEvents::Id GameStateEvents::Add(Handler handler) {
    const Id id = nextId_++;
    listeners_.emplace_back(id, std::move(handler));
    return id;
}

void GameStateEvents::Remove(Id id) {
    // An id that is unknown or already removed changes nothing.
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void GameStateEvents::Invoke() const {
    // Copy: a listener may subscribe or unsubscribe while we raise.
    const auto snapshot = listeners_;
    for (const auto& [id, handler] : snapshot) {
        // Asks the live list, because the snapshot still holds listeners removed since the raise
        // began.
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [id = id](const auto& e) { return e.first == id; });
        if (stillThere && handler) handler();
    }
}

}  // namespace bloom
