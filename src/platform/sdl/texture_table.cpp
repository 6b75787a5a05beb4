/*
 * Owns textures under rising ids: Add stores one, Fill completes a reserved id, and Remove or the
 * destructor destroys them.
 */
#include "platform/sdl/texture_table.h"

#include <SDL.h>

namespace bloom::sdl {

TextureTable::~TextureTable() {
    for (auto& [id, t] : live_)
        if (t) SDL_DestroyTexture(t);
}

int TextureTable::Add(SDL_Texture* texture) {
    const int id = next_++;
    live_.emplace(id, texture);
    return id;
}

void TextureTable::Fill(int id, SDL_Texture* texture) {
    auto it = live_.find(id);
    // A removed or already filled id takes nothing; ownership has passed, so the texture is
    // destroyed.
    if (it == live_.end() || it->second) {
        if (texture) SDL_DestroyTexture(texture);
        return;
    }
    ++generation_;
    it->second = texture;
}

void TextureTable::Remove(int id) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    if (it->second) SDL_DestroyTexture(it->second);
    live_.erase(it);
}

}  // namespace bloom::sdl
