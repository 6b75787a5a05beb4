#pragma once
// The renderer's textures by small integer id, so draw lists can name them without SDL.

#include <cstdint>
#include <unordered_map>

struct SDL_Texture;

namespace bloom::sdl {

class TextureTable {
  public:
    TextureTable() = default;
    ~TextureTable();
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;

    /// Takes ownership; returns the id. An id is never given twice, so a draw list kept from
    /// an earlier frame names the same textures it named then, or ones that are gone: a
    /// text made or dropped leaves the other frames' comparisons valid.
    int Add(SDL_Texture* texture);
    /// An id for a texture made later (`Fill`); until then it names none.
    int Reserve() { return Add(nullptr); }
    /// Gives a reserved id its texture (takes ownership).
    void Fill(int id, SDL_Texture* texture);
    /// Destroys the texture; its id names nothing from then on.
    void Remove(int id);
    SDL_Texture* Get(int id) const {
        auto it = live_.find(id);
        return it == live_.end() ? nullptr : it->second;
    }
    int liveCount() const { return static_cast<int>(live_.size()); }
    /// Changes whenever an id comes to name a texture it did not before (a reserved id
    /// filled): what was drawn with it then drew nothing there.
    uint64_t generation() const { return generation_; }

  private:
    std::unordered_map<int, SDL_Texture*> live_;
    int next_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace bloom::sdl
