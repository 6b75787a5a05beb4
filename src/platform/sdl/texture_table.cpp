#include "platform/sdl/texture_table.h"

#include <SDL.h>

namespace bloom::sdl {

TextureTable::~TextureTable() {
    for (SDL_Texture* t : slots_)
        if (t) SDL_DestroyTexture(t);
}

int TextureTable::Add(SDL_Texture* texture) {
    ++generation_;
    if (!free_.empty()) {
        int id = free_.back();
        free_.pop_back();
        slots_[id] = texture;
        return id;
    }
    slots_.push_back(texture);
    return static_cast<int>(slots_.size()) - 1;
}

void TextureTable::Fill(int id, SDL_Texture* texture) {
    if (id < 0 || id >= static_cast<int>(slots_.size()) || slots_[id]) {
        if (texture) SDL_DestroyTexture(texture);
        return;
    }
    ++generation_;
    slots_[id] = texture;
}

void TextureTable::Remove(int id) {
    if (!Get(id)) return;
    ++generation_;
    SDL_DestroyTexture(slots_[id]);
    slots_[id] = nullptr;
    free_.push_back(id);
}

}  // namespace bloom::sdl
