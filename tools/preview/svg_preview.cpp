// Contact-sheet previewer for SVG sprites, rasterized exactly as the game does
// (SDL2_image / nanosvg). Build by hand:
//   g++ -O2 svg_preview.cpp -o svg_preview $(pkg-config --cflags --libs sdl2 SDL2_image)
// Usage: svg_preview OUT.png SCALE SHEET_WIDTH file1.svg [file2.svg ...]
//   Each sprite is rendered at (its width/height) * SCALE and packed in rows;
//   a file written as path.svg@0.25 uses its own scale instead.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Draws a list of SVG files onto one PNG sheet. For each argument, main takes an optional scale
// off the path, asks readSize for the drawing's own size, rasterizes it at the scaled size and
// gives it a place in the current row. Only when all are placed is the sheet's height known, so
// copying happens in a second loop. A file that cannot be read or drawn is reported and skipped,
// and the rest still go on the sheet.
static bool readSize(const char* path, int& w, int& h) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    size_t svg = s.find("<svg");
    if (svg == std::string::npos) return false;
    // The leading space in the key keeps "stroke-width" from matching "width". Reading stops at
    // the first character that is not a digit, so "64px" gives 64, and a missing attribute gives
    // 0, which the size check refuses.
    auto attr = [&](const char* name) -> int {
        std::string key = std::string(" ") + name + "=\"";
        size_t p = s.find(key, svg);
        if (p == std::string::npos) return 0;
        return std::atoi(s.c_str() + p + key.size());
    };
    w = attr("width");
    h = attr("height");
    return w > 0 && h > 0;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.png SCALE SHEET_WIDTH files...\n", argv[0]);
        return 1;
    }
    // No subsystem is needed, since everything is drawn on surfaces in memory without a window.
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    double scale = std::atof(argv[2]);
    int sheetW = std::atoi(argv[3]);
    const int pad = 16;
    struct Item {
        SDL_Surface* s;
        int x, y;
    };
    std::vector<Item> items;
    int x = pad, y = pad, rowH = 0;
    for (int i = 4; i < argc; ++i) {
        std::string path = argv[i];
        double sc = scale;
        size_t at = path.rfind('@');
        if (at != std::string::npos) {
            sc = std::atof(path.c_str() + at + 1);
            path.resize(at);
        }
        int w, h;
        if (!readSize(path.c_str(), w, h)) {
            std::fprintf(stderr, "no size: %s\n", path.c_str());
            continue;
        }
        // Adding a half rounds to the nearest pixel: 50 at scale 0.25 is 12.5 and becomes 13.
        int sw = (int)(w * sc + 0.5), sh = (int)(h * sc + 0.5);
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, sw, sh) : nullptr;
        // The SVG loader leaves the stream open, so it is closed here whether or not loading
        // worked.
        if (rw) SDL_RWclose(rw);
        if (!s) {
            std::fprintf(stderr, "load failed: %s: %s\n", path.c_str(), IMG_GetError());
            continue;
        }
        // With a sheet 200 wide, a sprite of 100 moves x from 16 to 132; one of 60 would then need
        // 208 and starts a new row. The second condition keeps a sprite wider than the sheet from
        // leaving an empty row before it.
        if (x + sw + pad > sheetW && x > pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        items.push_back({s, x, y});
        x += sw + pad;
        if (sh > rowH) rowH = sh;
    }
    int sheetH = y + rowH + pad;
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x0b, 0x0d, 0x26, 255));
    for (auto& it : items) {
        SDL_SetSurfaceBlendMode(it.s, SDL_BLENDMODE_BLEND);
        SDL_Rect r{it.x, it.y, it.s->w, it.s->h};
        SDL_BlitSurface(it.s, nullptr, sheet, &r);
        // The list holds plain pointers, so each sprite is freed here once it has been copied.
        SDL_FreeSurface(it.s);
    }
    IMG_SavePNG(sheet, argv[1]);
    SDL_FreeSurface(sheet);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
