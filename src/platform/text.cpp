// Text: UTF-8 strings drawn with SDL_ttf in the DotGothic16 face, without
// antialiasing, so every glyph is a crisp set of whole pixels that comes out
// the same on every machine.
//
// Every font is DotGothic16: the default font at 16 pixels (the size the
// face was drawn for, so each of its dots is one screen pixel) and every
// CreateFontToHandle font at the size asked for. The game's only such font
// is 20 pixels high. DotGothic16 at 20 keeps the menus in the same dotted
// style as the 16-pixel texts beside them and has every kana and kanji the
// game writes; a smooth face (Noto Sans CJK draws cleanly at 20 without
// antialiasing) would mix two styles on one screen and put a 20 MB face
// file into the game folder for one menu font.
//
// Rendered strings are kept as coverage masks, keyed by font and text (the
// colour is applied when the mask is drawn), because the game draws the same
// few texts in every frame. The back buffer remembers the masks it drew
// from, so it is told before the cache lets them go.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/internal/core.h"
#include "platform/internal/handles.h"
#include "platform/platform.h"

namespace {

constexpr const char* kDefaultFontFile = "data/font/DotGothic16-Regular.ttf";
constexpr int kDefaultFontSize = 16;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 256;
constexpr int kMaxFonts = 64;
constexpr int kDefaultFontHandle = -1;
// The game draws a few dozen different strings; a screen full of changing
// numbers stays far below this. When it is reached the cache starts over.
constexpr size_t kMaxCachedTexts = 512;
constexpr Colour kDebugInk = 0xffffff;
constexpr Colour kDebugEdge = 0x000000;
constexpr int kOpaque = 255;

struct FontSlot {
    int size = 0;
    int italic = 0;
    TTF_Font* font = nullptr;  // null when the face file is missing
    bool opened = false;       // faces open at their first text, not before
    int inkTop = 0;            // see InkTop
};

struct Rendered {
    int width = 0;
    int height = 0;
    int top = 0;                // row of the mask that lands on the text's y
    std::vector<uint8_t> mask;  // 1 = ink
};

std::string fontFile = kDefaultFontFile;
bool ttfStarted = false;
bool warnedMissingFont = false;
TTF_Font* defaultFont = nullptr;
int defaultInkTop = 0;
bool defaultFontTried = false;
FontSlot fonts[kMaxFonts];
int fontsUsed = 0;
std::unordered_map<std::string, Rendered> textCache;

// The window's own overlays (pause, controls card) have fonts of their own,
// by size, apart from the game's handles.
struct OverlayFontSlot {
    TTF_Font* font = nullptr;
    int inkTop = 0;
};
std::map<int, OverlayFontSlot> overlayFonts;

bool StartTtf() {
    if (ttfStarted)
        return true;
    if (TTF_Init() != 0) {
        if (!warnedMissingFont)
            std::fprintf(stderr, "warning: cannot start SDL_ttf: %s\n", TTF_GetError());
        warnedMissingFont = true;
        return false;
    }
    ttfStarted = true;
    return true;
}

TTF_Font* OpenFace(int size, int italic) {
    if (!StartTtf())
        return nullptr;
    TTF_Font* font = TTF_OpenFont(GameFilePath(fontFile.c_str()).c_str(), size);
    if (!font) {
        if (!warnedMissingFont) {
            std::error_code ignored;
            if (!std::filesystem::exists(fontFile, ignored))
                std::fprintf(stderr, "warning: font file not found: %s (no text will be drawn)\n",
                             fontFile.c_str());
            else
                std::fprintf(stderr, "warning: cannot read font %s: %s (no text will be drawn)\n",
                             fontFile.c_str(), TTF_GetError());
        }
        warnedMissingFont = true;
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    if (italic)
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    return font;
}

// The first row with ink in the face's tallest ordinary glyphs (brackets,
// which reach from the top of its kanji to the bottom of its descenders).
// Texts are placed by that row, not by the face's line box, which has a few
// empty rows above it.
int InkTop(TTF_Font* font) {
    int top = 0;  // the line box's top, if the probe cannot be drawn
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, "([|", SDL_Color{255, 255, 255, 255});
    if (!surface)
        return top;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
        bool ink = false;
        for (int x = 0; x < surface->w && !ink; ++x)
            ink = row[x] != 0;
        if (ink) {
            top = y;
            break;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return top;
}

void ClearTextCache() {
    ForgetDrawSources();
    textCache.clear();
}

// The TTF font behind a handle, or null (no such font, or no face file).
TTF_Font* FontOf(int handle) {
    if (handle == kDefaultFontHandle) {
        if (!defaultFontTried) {
            defaultFontTried = true;
            defaultFont = OpenFace(kDefaultFontSize, 0);
            if (defaultFont)
                defaultInkTop = InkTop(defaultFont);
        }
        return defaultFont;
    }
    if (!IsFontHandle(handle))
        return nullptr;
    int index = handle - kFontHandleBase;
    if (index >= fontsUsed)
        return nullptr;
    FontSlot& slot = fonts[index];
    if (!slot.opened) {
        slot.opened = true;
        slot.font = OpenFace(slot.size, slot.italic);
        if (slot.font)
            slot.inkTop = InkTop(slot.font);
    }
    return slot.font;
}

int InkTopOf(int handle) {
    if (IsFontHandle(handle) && handle - kFontHandleBase < fontsUsed)
        return fonts[handle - kFontHandleBase].inkTop;
    return defaultInkTop;
}

// The ink of a text in a font as a mask of whole pixels.
Rendered RenderMask(TTF_Font* font, int top, const char* text) {
    Rendered rendered;
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text, SDL_Color{255, 255, 255, 255});
    if (surface) {
        // Solid rendering gives 8-bit pixels: 0 is the background, the rest ink.
        rendered.width = surface->w;
        rendered.height = surface->h;
        rendered.top = top;
        rendered.mask.resize(size_t(surface->w) * size_t(surface->h));
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const uint8_t* row =
                static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                rendered.mask[size_t(y) * size_t(surface->w) + size_t(x)] = row[x] ? 1 : 0;
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    return rendered;
}

// The mask of a text in a font, rendered once and then taken from the cache.
const Rendered* RenderText(int fontHandle, const char* text) {
    if (!text || !*text)
        return nullptr;
    TTF_Font* font = FontOf(fontHandle);
    if (!font)
        return nullptr;
    std::string key = std::to_string(fontHandle);
    key += '\n';
    key += text;
    auto found = textCache.find(key);
    if (found != textCache.end())
        return &found->second;

    Rendered rendered = RenderMask(font, InkTopOf(fontHandle), text);
    if (textCache.size() >= kMaxCachedTexts)
        ClearTextCache();
    return &textCache.emplace(std::move(key), std::move(rendered)).first->second;
}

// The overlay font of a size (opened once), with its ink top.
TTF_Font* OverlayFont(int size, int* inkTop) {
    auto found = overlayFonts.find(size);
    if (found == overlayFonts.end()) {
        OverlayFontSlot slot;
        slot.font = OpenFace(size, 0);
        if (slot.font)
            slot.inkTop = InkTop(slot.font);
        found = overlayFonts.emplace(size, slot).first;
    }
    *inkTop = found->second.inkTop;
    return found->second.font;
}

const Rendered* RenderOverlayText(int size, const char* text) {
    if (!text || !*text || size < kMinFontSize || size > kMaxFontSize)
        return nullptr;
    int inkTop = 0;
    TTF_Font* font = OverlayFont(size, &inkTop);
    if (!font)
        return nullptr;
    std::string key = "overlay " + std::to_string(size) + '\n' + text;
    auto found = textCache.find(key);
    if (found != textCache.end())
        return &found->second;
    Rendered rendered = RenderMask(font, inkTop, text);
    if (textCache.size() >= kMaxCachedTexts)
        ClearTextCache();
    return &textCache.emplace(std::move(key), std::move(rendered)).first->second;
}

// The outline of a text, one pixel wide: the ink moved in all eight
// directions.
void DrawEdge(uint32_t* frame, int x, int y, const Rendered& rendered, Colour edge) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            DrawMask(frame, x + dx, y + dy, rendered.mask.data(), rendered.width, rendered.height,
                     edge, kOpaque);
        }
    }
}

// Draws a text into the back buffer with its top-left at (x, y): the first column of its first
// glyph's advance box is x, and the top row of the face's tallest glyphs is
// y. With the 16-pixel default font every glyph fits in rows y .. y + 15
// (kanji and kana in y .. y + 14, the baseline under row y + 14; only
// '_' sits at y + 16); with the 20-pixel font in rows y .. y + 18.
int DrawText(int x, int y, int fontHandle, const char* text, Colour colour, int opacity) {
    const bool knownFont = fontHandle == kDefaultFontHandle ||
                           (IsFontHandle(fontHandle) && fontHandle - kFontHandleBase < fontsUsed);
    if (!knownFont)
        return -1;
    const Rendered* rendered = RenderText(fontHandle, text);
    if (rendered && rendered->width > 0) {
        DrawMaskOnBackBuffer(x, y - rendered->top, rendered->mask.data(), rendered->width,
                             rendered->height, colour, opacity);
    }
    return 0;
}

std::string Format(const char* format, va_list args) {
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    if (size_t(length) < sizeof small)
        return std::string(small, size_t(length));
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

}  // namespace

// For tests and tools that run outside the game folder.
void TextSetFontFile(const std::string& path) {
    TextReset();
    fontFile = path;
}

void TextReset() {
    ClearTextCache();
    for (auto& [size, slot] : overlayFonts) {
        if (slot.font)
            TTF_CloseFont(slot.font);
    }
    overlayFonts.clear();
    for (int i = 0; i < fontsUsed; ++i) {
        if (fonts[i].font)
            TTF_CloseFont(fonts[i].font);
        fonts[i] = FontSlot{};
    }
    fontsUsed = 0;
    if (defaultFont)
        TTF_CloseFont(defaultFont);
    defaultFont = nullptr;
    defaultInkTop = 0;
    defaultFontTried = false;
    if (ttfStarted)
        TTF_Quit();
    ttfStarted = false;
    warnedMissingFont = false;
    fontFile = kDefaultFontFile;
}

int PrintText(int x, int y, const char* text, Colour colour, Colour /*edgeColour*/) {
    // The default face has no edge, so the edge colour has nothing to colour.
    return DrawText(x, y, kDefaultFontHandle, text, colour, DrawOpacity());
}

int PrintFormatted(int x, int y, Colour colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return DrawText(x, y, kDefaultFontHandle, text.c_str(), colour, DrawOpacity());
}

int PrintFormattedWithFont(int x, int y, Colour colour, int font, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return DrawText(x, y, font, text.c_str(), colour, DrawOpacity());
}

// Every font is DotGothic16 (see the top of this file): the name, thickness,
// type, character set and edge are accepted and not used. A size of 0 or
// less means the default 16 pixels. The face opens at the font's first text.
int CreateFontToHandle(const char* /*name*/, int size, int /*thickness*/, int /*type*/,
                       int /*charset*/, int /*edgeSize*/, int italic, int /*handle*/) {
    if (fontsUsed >= kMaxFonts) {
        std::fprintf(stderr, "warning: too many fonts (at most %d)\n", kMaxFonts);
        return -1;
    }
    if (size <= 0)
        size = kDefaultFontSize;
    if (size < kMinFontSize)
        size = kMinFontSize;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    FontSlot& slot = fonts[fontsUsed];
    slot.size = size;
    slot.italic = italic;
    return kFontHandleBase + fontsUsed++;
}

void DrawDebugText(uint32_t* frame, const std::string& text) {
    TTF_Font* font = FontOf(kDefaultFontHandle);
    if (!font)
        return;
    const int lineHeight = kDefaultFontSize;
    size_t start = 0;
    for (int line = 0; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        const Rendered* rendered = RenderText(kDefaultFontHandle, part.c_str());
        if (rendered && rendered->width > 0) {
            // The edge is part of the text, so the glyphs start one pixel in.
            const int x = 1;
            const int y = 1 + line * lineHeight - rendered->top;
            DrawEdge(frame, x, y, *rendered, kDebugEdge);
            DrawMask(frame, x, y, rendered->mask.data(), rendered->width, rendered->height,
                     kDebugInk, kOpaque);
        }
        start = end + 1;
    }
}

int DrawOverlayText(uint32_t* frame, int x, int y, int size, const char* text, Colour ink,
                    const Colour* edge) {
    const Rendered* rendered = RenderOverlayText(size, text);
    if (!rendered || rendered->width == 0)
        return 0;
    const int top = y - rendered->top;
    if (edge)
        DrawEdge(frame, x, top, *rendered, *edge);
    DrawMask(frame, x, top, rendered->mask.data(), rendered->width, rendered->height, ink, kOpaque);
    return rendered->width;
}

int OverlayTextWidth(int size, const char* text) {
    const Rendered* rendered = RenderOverlayText(size, text);
    return rendered ? rendered->width : 0;
}
