/* The floor: the least a 60-frames-a-second SDL window can cost here.
 *
 * It opens a 640 x 480 window without OpenGL (frame buffer acceleration
 * off), and every 1/60 s changes one pixel of the window surface and shows
 * it. With --double it goes full screen and doubles a whole 640 x 480 frame
 * into the window surface each time instead, as a game that scales by hand
 * would. Frames are paced in cycles of 60 per second, like the game's, and
 * with MORVISK_FRAME_LOG=FILE each present's time is logged the way the
 * game logs it, so bench/realtime.sh reads both alike.
 *
 * Built by bench/realtime.sh; runs until SIGTERM. */
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

static volatile sig_atomic_t stop = 0;
static void OnSignal(int s) {
    (void)s;
    stop = 1;
}

static void LogPresent(FILE* log) {
    struct timeval now;
    if (log == NULL)
        return;
    gettimeofday(&now, NULL);
    fprintf(log, "%lld 0\n", (long long)now.tv_sec * 1000000LL + now.tv_usec);
}

static void DoubleInto(SDL_Surface* surface, const Uint32* frame) {
    int x0 = (surface->w - 1280) / 2, y0 = (surface->h - 960) / 2;
    if (x0 < 0 || y0 < 0 || surface->format->BytesPerPixel != 4)
        return;
    for (int y = 0; y < 480; ++y) {
        Uint32* row =
            (Uint32*)((Uint8*)surface->pixels + (size_t)(y0 + 2 * y) * surface->pitch) + x0;
        for (int x = 0; x < 640; ++x)
            row[2 * x] = row[2 * x + 1] = frame[y * 640 + x];
        memcpy((Uint8*)row + surface->pitch, row, 1280 * 4);
    }
}

int main(int argc, char** argv) {
    int twice = argc > 1 && strcmp(argv[1], "--double") == 0;
    const char* logPath = getenv("MORVISK_FRAME_LOG");
    FILE* log = logPath ? fopen(logPath, "w") : NULL;
    static Uint32 frame[640 * 480];
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640, 480, twice ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (window == NULL)
        return 1;
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    Uint64 cycleStart = SDL_GetTicks64();
    for (Uint64 n = 0; !stop; ++n) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                stop = 1;
        int index = (int)(n % 60);
        if (index == 0 && n > 0) {
            Uint64 due = cycleStart + 1000, now = SDL_GetTicks64();
            if (due > now)
                SDL_Delay((Uint32)(due - now));
            cycleStart = SDL_GetTicks64();
        } else if (index > 0) {
            Uint64 due = cycleStart + (Uint64)(index * 1000.0 / 60.0), now = SDL_GetTicks64();
            if (due > now)
                SDL_Delay((Uint32)(due - now));
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == NULL)
            continue;
        SDL_LockSurface(surface);
        frame[(n * 7919) % (640 * 480)] = (Uint32)n * 2654435761u;
        if (twice)
            DoubleInto(surface, frame);
        else
            ((Uint32*)surface->pixels)[(n * 7919) % (Uint64)(surface->h * surface->pitch / 4)] =
                (Uint32)n;
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
        LogPresent(log);
    }
    if (log)
        fclose(log);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
