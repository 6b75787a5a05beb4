#include "platform/sdl/sprite_atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/sdl/frame_stats.h"
#include "platform/sdl/shelf_packer.h"

namespace bloom::sdl {

namespace fs = std::filesystem;

bool LoadRgbaImage(const std::string& path, RgbaImage& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out = RgbaImage(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.At(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

AtlasFigures SpriteAtlas::Build(SDL_Renderer* renderer, TextureTable& textures,
                                const std::string& spritesDir,
                                const std::map<std::string, engine::SpriteInfo>& registered,
                                int maxPage) {
    AtlasFigures figures;
    const double started = WallSeconds();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        if (info.max_texture_width > 0) maxPage = std::min(maxPage, info.max_texture_width);
        if (info.max_texture_height > 0) maxPage = std::min(maxPage, info.max_texture_height);
    }

    // Names per file: a file registered under several names is packed once.
    std::map<std::string, std::vector<std::string>> namesByFile;
    std::set<std::string> named;
    for (const auto& [name, sprite] : registered) {
        if (sprite.file.empty()) continue;
        namesByFile[sprite.file].push_back(name);
        named.insert(name);
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(spritesDir, ec)) {
        if (entry.path().extension() != ".png") continue;
        std::string stem = entry.path().stem().string();
        std::string file = entry.path().filename().string();
        if (!named.count(stem)) namesByFile[file].push_back(stem);
    }

    std::vector<std::string> files;
    std::vector<RgbaImage> images;
    for (const auto& [file, names] : namesByFile) {
        RgbaImage img;
        if (!LoadRgbaImage(spritesDir + "/" + file, img)) {
            ++figures.missing;
            continue;
        }
        BleedColour(img);
        files.push_back(file);
        images.push_back(std::move(img));
    }
    // The blank spot for plain colour: 4 x 4 so filtering at its centre stays white.
    RgbaImage white(4, 4);
    std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
    files.push_back("");
    images.push_back(std::move(white));

    std::vector<PackRect> sizes;
    for (const RgbaImage& img : images) sizes.push_back({0, 0, img.width, img.height, 0});
    constexpr int kPadding = 1;
    ShelfPacker packer(maxPage, maxPage, kPadding);
    std::vector<std::optional<PackRect>> placed = packer.Pack(sizes);

    for (int page = 0; page < packer.pageCount(); ++page) {
        // Pages only as tall as their shelves, and only as wide as they are filled.
        int width = 1;
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i] && placed[i]->page == page)
                width = std::max(width, placed[i]->x + placed[i]->w + kPadding);
        const int height = std::max(1, packer.usedHeight(page));
        RgbaImage sheet(width, height);
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i] && placed[i]->page == page)
                Blit(sheet, images[i], placed[i]->x, placed[i]->y, kPadding);
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
        if (!tex) continue;
        SDL_UpdateTexture(tex, nullptr, sheet.pixels.data(), width * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        const int id = textures.Add(tex);
        ++figures.pages;
        figures.pixels += static_cast<long long>(width) * height;
        for (size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i] || placed[i]->page != page) continue;
            const PackRect& p = *placed[i];
            SpriteRegion region;
            region.texture = id;
            region.uv = {float(p.x) / width, float(p.y) / height, float(p.x + p.w) / width,
                         float(p.y + p.h) / height};
            region.pixelWidth = p.w;
            region.pixelHeight = p.h;
            if (files[i].empty()) {
                // Sample the middle of the blank spot only.
                region.uv = {float(p.x + 1) / width, float(p.y + 1) / height,
                             float(p.x + p.w - 1) / width, float(p.y + p.h - 1) / height};
                blank_ = region;
                continue;
            }
            for (const std::string& name : namesByFile[files[i]]) regions_[name] = region;
            ++figures.pictures;
        }
    }
    for (size_t i = 0; i < placed.size(); ++i)
        if (!placed[i] && !files[i].empty()) ++figures.missing;  // larger than a page
    figures.seconds = WallSeconds() - started;
    return figures;
}

}  // namespace bloom::sdl
