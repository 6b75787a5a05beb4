/*
 * Turns text requests into textures and renders only those it does not hold yet. Get looks the
 * request up by a key of all its fields; on a miss it takes a font from Font, renders with SDL_ttf
 * and hands the texture to the shared TextureTable, keeping its id. Each use stamps the entry with
 * the frame counter that EndFrame advances, and EndFrame drops the entries whose stamp is too old.
 */
#include "platform/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace bloom::sdl {

TextCache::TextCache(SDL_Renderer* renderer, TextureTable& textures, std::string fontsDir,
                     std::string defaultFont)
    : renderer_(renderer),
      textures_(textures),
      fontsDir_(std::move(fontsDir)),
      defaultFont_(std::move(defaultFont)) {}

TextCache::~TextCache() {
    // The table owns the textures, so it has to outlive this cache.
    for (auto& [key, e] : entries_) textures_.Remove(e.image.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* TextCache::Font(const std::string& name, int pixelSize) {
    const std::string& file = name.empty() ? defaultFont_ : name;
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = fontsDir_ + "/" + file;
    // Both "title" and "title.ttf" lead to title.ttf; the length test keeps the subtraction from
    // wrapping on short paths.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ttf") != 0) path += ".ttf";
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    // The font's own hinting program runs for every glyph, and on the game's rounded face at
    // its sizes it shows no difference: without it a new text renders in a third of the time.
    if (font) TTF_SetFontHinting(font, TTF_HINTING_NONE);
    if (!font && !name.empty()) font = Font("", pixelSize);  // unknown font: the default
    fonts_[key] = font;
    return font;
}

const TextImage* TextCache::Get(const TextRequest& r) {
    // The text goes last, so a '|' inside it cannot shift the other fields: no font, size 24, no
    // wrap and centred gives "|24|0|0|Play".
    key_.clear();
    key_.append(r.font).push_back('|');
    key_.append(std::to_string(r.pixelSize)).push_back('|');
    key_.append(std::to_string(r.wrapWidth)).push_back('|');
    key_.append(std::to_string(r.align)).push_back('|');
    key_.append(r.text);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.image;
    }
    TTF_Font* font = Font(std::string(r.font), std::clamp(r.pixelSize, 1, 512));
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // Alignment is a setting of the shared font, so it is set again before each rendering.
    TTF_SetFontWrappedAlign(font, r.align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : r.align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER);
    std::string text(r.text);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                    static_cast<Uint32>(std::max(0, r.wrapWidth)));
    if (!s) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
    Entry e;
    e.image.width = s->w;
    e.image.height = s->h;
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    e.image.texture = textures_.Add(tex);
    e.lastFrame = frame_;
    ++rendered_;
    // Growing the map does not move its elements, so the pointer holds until EndFrame erases the
    // entry.
    return &entries_.emplace(key_, e).first->second.image;
}

void TextCache::EndFrame(int keepFrames) {
    ++frame_;
    if (frame_ % 60 != 0) return;  // sweeping every second is plenty
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With 180 frames to keep, the sweep at frame 240 drops a text last used at 59 and keeps
        // one used at 60.
        if (frame_ - it->second.lastFrame > static_cast<uint64_t>(keepFrames)) {
            textures_.Remove(it->second.image.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bloom::sdl
