#pragma once
// The renderer's textures by small integer id, so draw lists can name them without SDL.

#include <cstdint>
#include <vector>

struct SDL_Texture;

namespace bloom::sdl {

class TextureTable {
  public:
    TextureTable() = default;
    ~TextureTable();
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;

    /// Takes ownership; returns the id.
    int Add(SDL_Texture* texture);
    /// An id for a texture made later (`Fill`); until then it names none.
    int Reserve() { return Add(nullptr); }
    /// Gives a reserved id its texture (takes ownership).
    void Fill(int id, SDL_Texture* texture);
    /// Destroys the texture and frees its id for reuse.
    void Remove(int id);
    SDL_Texture* Get(int id) const {
        return id >= 0 && id < static_cast<int>(slots_.size()) ? slots_[id] : nullptr;
    }
    int liveCount() const { return static_cast<int>(slots_.size() - free_.size()); }
    /// Changes whenever a texture is added or removed (an id may then name another one).
    uint64_t generation() const { return generation_; }

  private:
    std::vector<SDL_Texture*> slots_;
    std::vector<int> free_;
    uint64_t generation_ = 0;
};

}  // namespace bloom::sdl
