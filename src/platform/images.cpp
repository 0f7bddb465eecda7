// Pictures: BMP files decoded to XRGB8888, with a mask of the pixels that
// had the colour key when the picture was loaded. The table has a fixed
// size so that a load running on the loader thread never sees it move; a
// slot's state is the only thing both threads touch, and it is atomic.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/internal/core.h"
#include "platform/internal/handles.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxImages = 4096;  // the game holds fewer than a hundred

enum ImageState : int { kFree = 0, kLoading, kReady, kFailed };

struct ImageSlot {
    std::atomic<int> state{kFree};
    // Written by the load job before state becomes kReady, read only after.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> keyed;
    std::vector<OpaqueRun> runs;
    std::vector<uint32_t> rowRuns;
    bool fullyOpaque = false;
};

ImageSlot images[kMaxImages];
int imagesUsed = 0;           // slots handed out so far (game thread only)
Colour colourKey = 0x000000;  // black until SetColourKey says otherwise

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Reads a BMP file into XRGB8888. SDL's BMP reader needs no SDL_Init, so
// this works on the headless platform and on the loader thread.
bool ReadBmp(const std::string& path, Picture& picture) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "warning: picture file not found: %s\n", path.c_str());
        return false;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(file, 1);
    if (!loaded) {
        std::fprintf(stderr, "warning: cannot read picture %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        std::fprintf(stderr, "warning: cannot convert picture %s: %s\n", path.c_str(),
                     SDL_GetError());
        return false;
    }
    picture.width = converted->w;
    picture.height = converted->h;
    picture.pixels.resize(size_t(converted->w) * size_t(converted->h));
    SDL_LockSurface(converted);
    for (int y = 0; y < converted->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(converted->pixels) + size_t(y) * size_t(converted->pitch));
        for (int x = 0; x < converted->w; ++x) {
            picture.pixels[size_t(y) * size_t(converted->w) + size_t(x)] = row[x] & 0xffffffu;
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

// The stretches of unkeyed pixels of every row, from the key mask.
void FindOpaqueRuns(ImageSlot& slot) {
    slot.runs.clear();
    slot.rowRuns.assign(size_t(slot.height) + 1, 0);
    for (int row = 0; row < slot.height; ++row) {
        const uint8_t* keyed = slot.keyed.data() + size_t(row) * size_t(slot.width);
        int column = 0;
        while (column < slot.width) {
            while (column < slot.width && keyed[column])
                ++column;
            const int start = column;
            while (column < slot.width && !keyed[column])
                ++column;
            if (column > start)
                slot.runs.push_back(OpaqueRun{start, column});
        }
        slot.rowRuns[size_t(row) + 1] = uint32_t(slot.runs.size());
    }
    slot.runs.shrink_to_fit();
    slot.fullyOpaque = std::find(slot.keyed.begin(), slot.keyed.end(), 1) == slot.keyed.end();
}

// Copies the cell [x, x + width) x [y, y + height) of the picture into a slot
// and marks it ready.
void FillSlot(ImageSlot& slot, const Picture& picture, int x, int y, int width, int height,
              Colour key) {
    slot.width = width;
    slot.height = height;
    slot.pixels.resize(size_t(width) * size_t(height));
    slot.keyed.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            uint32_t pixel =
                picture.pixels[size_t(y + row) * size_t(picture.width) + size_t(x + column)];
            size_t at = size_t(row) * size_t(width) + size_t(column);
            slot.pixels[at] = pixel;
            slot.keyed[at] = pixel == key ? 1 : 0;
        }
    }
    FindOpaqueRuns(slot);
    slot.state.store(kReady, std::memory_order_release);
}

ImageSlot* SlotOf(int handle) {
    if (!IsImageHandle(handle))
        return nullptr;
    int index = handle - kImageHandleBase;
    if (index >= imagesUsed || index >= kMaxImages)
        return nullptr;
    return &images[index];
}

// Hands out `count` consecutive slots in the loading state; -1 when the
// table is full.
int TakeSlots(int count) {
    if (count > kMaxImages - imagesUsed) {
        std::fprintf(stderr, "warning: too many pictures (at most %d)\n", kMaxImages);
        return -1;
    }
    int first = imagesUsed;
    for (int i = 0; i < count; ++i)
        images[first + i].state.store(kLoading, std::memory_order_relaxed);
    imagesUsed += count;
    return first;
}

void ReleaseSlots(int first, int count) {
    for (int i = 0; i < count; ++i) {
        ImageSlot& slot = images[first + i];
        slot.pixels = {};
        slot.keyed = {};
        slot.runs = {};
        slot.rowRuns = {};
        slot.state.store(kFree, std::memory_order_relaxed);
    }
}

}  // namespace

bool ImageReady(int handle, ImageView* view) {
    ImageSlot* slot = SlotOf(handle);
    if (!slot || slot->state.load(std::memory_order_acquire) != kReady)
        return false;
    *view =
        ImageView{slot->pixels.data(), slot->keyed.data(), slot->runs.data(), slot->rowRuns.data(),
                  slot->width,         slot->height,       slot->fullyOpaque};
    return true;
}

int ImageStillLoading(int handle) {
    ImageSlot* slot = SlotOf(handle);
    if (!slot)
        return -1;
    int state = slot->state.load(std::memory_order_acquire);
    if (state == kFree)
        return -1;
    return state == kLoading ? 1 : 0;
}

void ImagesReset() {
    ForgetDrawSources();
    ReleaseSlots(0, imagesUsed);
    imagesUsed = 0;
    colourKey = 0x000000;
}

int SetColourKey(int r, int g, int b) {
    colourKey = MakeColour(r, g, b);
    return 0;
}

int LoadImageFile(const char* path, int /*flags*/) {
    if (!path)
        return -1;
    int slot = TakeSlots(1);
    if (slot < 0)
        return -1;
    const bool background = LoaderBackground();
    LoaderSubmit([file = GameFilePath(path), slot, key = colourKey] {
        Picture picture;
        if (!ReadBmp(file, picture)) {
            images[slot].state.store(kFailed, std::memory_order_release);
            return;
        }
        FillSlot(images[slot], picture, 0, 0, picture.width, picture.height, key);
    });
    if (!background && images[slot].state.load(std::memory_order_acquire) != kReady) {
        ReleaseSlots(slot, 1);
        return -1;
    }
    return kImageHandleBase + slot;
}

// Cuts a picture into `total` cells of width x height, numbered row by row,
// left to right, from its top-left corner. Returns 0; -1 when the request
// makes no sense, or (without background loading) when the picture cannot
// be read or is too small for the cells, with every handle set to -1.
int LoadImageCells(const char* path, int total, int columns, int rows, int width, int height,
                   int* handles, int /*flags*/) {
    if (!path || !handles || total <= 0 || columns <= 0 || rows <= 0 || width <= 0 || height <= 0 ||
        int64_t(total) > int64_t(columns) * int64_t(rows)) {
        return -1;
    }
    const int first = TakeSlots(total);
    if (first < 0) {
        for (int i = 0; i < total; ++i)
            handles[i] = -1;
        return -1;
    }
    const bool background = LoaderBackground();
    LoaderSubmit([file = GameFilePath(path), first, total, columns, rows, width, height,
                  key = colourKey] {
        Picture picture;
        bool ok = ReadBmp(file, picture);
        if (ok &&
            (int64_t(columns) * width > picture.width || int64_t(rows) * height > picture.height)) {
            std::fprintf(stderr, "warning: picture %s is too small for %d x %d cells of %d x %d\n",
                         file.c_str(), columns, rows, width, height);
            ok = false;
        }
        for (int i = 0; i < total; ++i) {
            if (ok) {
                FillSlot(images[first + i], picture, (i % columns) * width, (i / columns) * height,
                         width, height, key);
            } else {
                images[first + i].state.store(kFailed, std::memory_order_release);
            }
        }
    });
    if (!background && images[first].state.load(std::memory_order_acquire) != kReady) {
        ReleaseSlots(first, total);
        for (int i = 0; i < total; ++i)
            handles[i] = -1;
        return -1;
    }
    for (int i = 0; i < total; ++i)
        handles[i] = kImageHandleBase + first + i;
    return 0;
}
