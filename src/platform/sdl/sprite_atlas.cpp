#include "platform/sdl/sprite_atlas.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/sdl/frame_stats.h"
#include "platform/sdl/skyline_packer.h"

namespace bloom::sdl {

namespace fs = std::filesystem;

namespace {

// One file being read by libpng; whatever was opened is closed however reading ends.
struct PngReader {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// libpng leaves a failed read by longjmp back to ReadPng: quietly, the caller reports it.
void PngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarned(png_structp, png_const_charp) {}

// Decodes into the rows of `sheet` from (x, y) on. libpng may longjmp out of any call
// here, so nothing here owns memory or has a destructor; `reader` does the cleaning.
bool ReadPng(PngReader& reader, PixelImage& sheet, int x, int y, int width, int height) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, reader.file);
    // Each chunk's CRC already covers the compressed bytes that zlib's checksum covers
    // again: a damaged or cut file still fails, on the CRC or on the missing data.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w != png_uint_32(width) || h != png_uint_32(height)) return false;
    // Whatever the file holds comes out as 8-bit B, G, R, A, colours as stored (no gamma):
    // palettes and grey looked up, small depths widened, a transparent colour given alpha
    // 0, 16 bits cut to their high byte, no alpha read as 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int row = 0; row < height; ++row) png_read_row(png, sheet.At(x, y + row), nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodeInto(const std::string& path, PixelImage& sheet, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > sheet.width ||
        y + height > sheet.height)
        return false;
    PngReader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (!reader.file) return false;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (!reader.png) return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return false;
    if (ReadPng(reader, sheet, x, y, width, height)) return true;
    // A picture cut short leaves no half of itself on the page.
    for (int row = 0; row < height; ++row) std::memset(sheet.At(x, y + row), 0, size_t(width) * 4);
    return false;
}

bool PngSize(const std::string& path, int& width, int& height) {
    // Signature, then the IHDR chunk: length, "IHDR", width and height big-endian.
    unsigned char head[24];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
               (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

constexpr const char* kPlaceholderSlot = "?placeholder";  // never a file's name
constexpr int kPlaceholderSize = 16;  // small: it packs into what the others leave

// Light grey crossed by a magenta frame and diagonals: plainly not a picture of the game.
PixelImage PlaceholderImage() {
    PixelImage img(kPlaceholderSize, kPlaceholderSize);
    const int last = kPlaceholderSize - 1;
    for (int y = 0; y <= last; ++y)
        for (int x = 0; x <= last; ++x) {
            const bool mark = x == 0 || y == 0 || x == last || y == last || x == y || x + y == last;
            uint8_t* p = img.At(x, y);
            p[kRed] = mark ? 220 : 205;
            p[kGreen] = mark ? 0 : 205;
            p[kBlue] = mark ? 160 : 205;
            p[kAlpha] = 255;
        }
    return img;
}

}  // namespace

AtlasSheets AtlasSheets::Prepare(const std::string& spritesDir, int maxPage, int threads,
                                 int64_t ownPageArea) {
    AtlasSheets out;
    const double started = WallSeconds();

    // Sizes from the file headers; sorted names keep the layout the same on every run.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(spritesDir, ec))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> files, own;
    std::vector<PackRect> sizes, ownSizes;
    for (const std::string& file : names) {
        int w = 0, h = 0;
        if (!PngSize(spritesDir + "/" + file, w, h)) {
            ++out.missing;
            continue;
        }
        // A large picture (a screen's backdrop, a picture card) gets a page of its own.
        const bool alone = int64_t{w} * h >= ownPageArea && w <= maxPage && h <= maxPage;
        (alone ? own : files).push_back(file);
        (alone ? ownSizes : sizes).push_back({0, 0, w, h, 0});
    }
    files.push_back("");  // the blank spot: 4 x 4 so filtering at its centre stays white
    sizes.push_back({0, 0, 4, 4, 0});
    files.push_back(kPlaceholderSlot);  // drawn for a picture that could not be read
    sizes.push_back({0, 0, kPlaceholderSize, kPlaceholderSize, 0});

    constexpr int kPadding = 1;
    SkylinePacker packer(maxPage, maxPage, kPadding);
    std::vector<std::optional<PackRect>> placed = packer.Pack(sizes);
    for (const auto& p : placed)
        if (!p) ++out.missing;
    // Pages only as tall and as wide as they are filled.
    std::vector<int> widths(packer.pageCount(), 1);
    for (const auto& p : placed)
        if (p) widths[p->page] = std::max(widths[p->page], p->x + p->w + kPadding);
    for (int page = 0; page < packer.pageCount(); ++page)
        out.pages.emplace_back(widths[page], std::max(1, packer.usedHeight(page)));
    out.deferred.assign(out.pages.size(), false);
    for (size_t k = 0; k < own.size(); ++k) {
        const PackRect& size = ownSizes[k];
        files.push_back(own[k]);
        placed.push_back(PackRect{0, 0, size.w, size.h, static_cast<int>(out.pages.size())});
        out.pages.emplace_back(size.w, size.h);
        out.deferred.push_back(true);
    }

    // Each picture writes only its own padded rectangle, so threads never share a pixel.
    // The largest go first, so no thread is left with a large one at the end.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto area = [&](size_t i) { return placed[i] ? int64_t{placed[i]->w} * placed[i]->h : 0; };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return area(a) > area(b); });
    std::atomic<size_t> next{0};
    std::atomic<int> unreadable{0};
    std::vector<PixelBox> shown(placed.size());
    auto work = [&] {
        for (size_t n = next++; n < order.size(); n = next++) {
            const size_t i = order[n];
            if (!placed[i]) continue;
            const PackRect& at = *placed[i];
            PixelImage& sheet = out.pages[at.page];
            if (files[i].empty()) {
                PixelImage white(4, 4);
                std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
                Blit(sheet, white, at.x, at.y, kPadding);
            } else if (files[i] == kPlaceholderSlot) {
                Blit(sheet, PlaceholderImage(), at.x, at.y, kPadding);
            } else if (DecodeInto(spritesDir + "/" + files[i], sheet, at.x, at.y, at.w, at.h)) {
                // Straight into its place on the page: no copy of its own.
                shown[i] = VisibleBox(sheet, at.x, at.y, at.w, at.h);
                BleedColour(sheet, at.x, at.y, at.w, at.h);
                ExtrudeEdges(sheet, at.x, at.y, at.w, at.h, kPadding);
            } else {
                ++unreadable;
                placed[i].reset();
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    // Not placed: larger than a page, or unreadable (counted as it failed).
    out.missing += unreadable;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i]) continue;
        if (files[i].empty())
            out.blank = *placed[i];
        else if (files[i] == kPlaceholderSlot)
            out.placeholder = *placed[i];
        else {
            out.files[files[i]] = *placed[i];
            out.visible[files[i]] = shown[i];
        }
    }
    out.seconds = WallSeconds() - started;
    return out;
}

int SpriteAtlas::MaxPage(SDL_Renderer* renderer, int wanted) {
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        if (info.max_texture_width > 0) wanted = std::min(wanted, info.max_texture_width);
        if (info.max_texture_height > 0) wanted = std::min(wanted, info.max_texture_height);
    }
    return wanted;
}

AtlasFigures SpriteAtlas::Upload(SDL_Renderer* renderer, TextureTable& textures, AtlasSheets sheets,
                                 const std::map<std::string, engine::SpriteInfo>& registered) {
    AtlasFigures figures;
    figures.missing = sheets.missing;
    figures.seconds = sheets.seconds;
    struct Page {
        int id, width, height;
    };
    std::vector<Page> pages;
    for (size_t k = 0; k < sheets.pages.size(); ++k) {
        PixelImage& sheet = sheets.pages[k];
        if (k < sheets.deferred.size() && sheets.deferred[k]) {
            // Kept until a frame first draws it.
            const int id = textures.Reserve();
            pages.push_back({id, sheet.width, sheet.height});
            pending_.emplace(id, std::move(sheet));
            ++figures.deferred;
            continue;
        }
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32,
                                             SDL_TEXTUREACCESS_STATIC, sheet.width, sheet.height);
        if (tex) {
            SDL_UpdateTexture(tex, nullptr, sheet.pixels.data(), sheet.width * 4);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            ++figures.pages;
            figures.pixels += static_cast<long long>(sheet.width) * sheet.height;
        }
        pages.push_back({tex ? textures.Add(tex) : -1, sheet.width, sheet.height});
        sheet = PixelImage();  // the texture has its own copy
    }
    auto regionOf = [&](const PackRect& p, int inset, const PixelBox* visible = nullptr) {
        const Page& page = pages[p.page];
        SpriteRegion r;
        r.texture = page.id;
        r.uv = {float(p.x + inset) / page.width, float(p.y + inset) / page.height,
                float(p.x + p.w - inset) / page.width, float(p.y + p.h - inset) / page.height};
        r.pixelWidth = p.w;
        r.pixelHeight = p.h;
        if (visible && p.w > 0 && p.h > 0)
            r.shown = {float(visible->x0) / p.w, float(visible->y0) / p.h, float(visible->x1) / p.w,
                       float(visible->y1) / p.h};
        return r;
    };
    auto visibleOf = [&](const std::string& file) -> const PixelBox* {
        auto it = sheets.visible.find(file);
        return it == sheets.visible.end() ? nullptr : &it->second;
    };
    blank_ = regionOf(sheets.blank, 1);  // only the middle of the white spot
    for (const auto& [file, place] : sheets.files) {
        if (pages[place.page].id < 0) continue;
        regions_[fs::path(file).stem().string()] = regionOf(place, 0, visibleOf(file));
        ++figures.pictures;
    }
    // Registered names win over file names. A registered picture whose file is missing
    // or could not be read shows the placeholder, so what it stands for stays visible.
    const bool placeholder = sheets.placeholder.w > 0 && pages[sheets.placeholder.page].id >= 0;
    for (const auto& [name, sprite] : registered) {
        auto it = sheets.files.find(sprite.file);
        if (it != sheets.files.end() && pages[it->second.page].id >= 0) {
            regions_[name] = regionOf(it->second, 0, visibleOf(sprite.file));
        } else if (placeholder) {
            regions_[name] = regionOf(sheets.placeholder, 0);
            figures.placeholders.push_back(name);
        }
    }
    return figures;
}

void SpriteAtlas::UploadPending(SDL_Renderer* renderer, TextureTable& textures, int texture) {
    auto it = pending_.find(texture);
    if (it == pending_.end()) return;
    const PixelImage& image = it->second;
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC,
                                         image.width, image.height);
    if (tex) {
        SDL_UpdateTexture(tex, nullptr, image.pixels.data(), image.width * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        textures.Fill(texture, tex);
    }
    pending_.erase(it);  // a picture that could not be uploaded draws as nothing, as before
}

}  // namespace bloom::sdl
