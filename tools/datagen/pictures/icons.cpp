// The desktop icons: the window icon's art at every size the hicolor theme
// wants, as RGBA PNG files with the transparent key turned into alpha.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/picture_files.h"

namespace pictures {

namespace {

// The share of source pixel i (of `from`) that falls into the output pixel
// o (of `to`), in units of 1 / (from * to): both spans scaled to a common
// length, so the sums stay exact integers.
long Overlap(int o, int to, int i, int from) {
    const long lo = std::max(long(o) * from, long(i) * to);
    const long hi = std::min(long(o + 1) * from, long(i + 1) * to);
    return hi > lo ? hi - lo : 0;
}

}  // namespace

// Area averaging: each output pixel is the mean of the source area it
// covers, weighted by how much of each source pixel falls in it, with the
// colours weighted by their alpha so that the key never bleeds green into
// an edge. Whole-number enlargements come out as exact square blocks.
std::vector<uint8_t> ResizeToRgba(const Canvas& art, int size) {
    std::vector<uint8_t> out(size_t(size) * size * 4, 0);
    for (int oy = 0; oy < size; ++oy) {
        for (int ox = 0; ox < size; ++ox) {
            long sum[3] = {0, 0, 0};
            long alpha = 0;
            for (int sy = 0; sy < art.h; ++sy) {
                const long wy = Overlap(oy, size, sy, art.h);
                if (wy == 0)
                    continue;
                for (int sx = 0; sx < art.w; ++sx) {
                    const long w = wy * Overlap(ox, size, sx, art.w);
                    if (w == 0 || !art.Opaque(sx, sy))
                        continue;
                    const Rgb p = art.Get(sx, sy);
                    sum[0] += w * p.r;
                    sum[1] += w * p.g;
                    sum[2] += w * p.b;
                    alpha += w;
                }
            }
            uint8_t* px = &out[(size_t(oy) * size + size_t(ox)) * 4];
            const long area = long(art.w) * art.h;  // the whole weight of one output pixel
            if (alpha == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                px[c] = uint8_t((sum[c] + alpha / 2) / alpha);
            px[3] = uint8_t((alpha * 255 + area / 2) / area);
        }
    }
    return out;
}

bool WriteIcons(const std::string& themeFolder, const std::string& name) {
    const Canvas art = DrawIcon();
    for (int size : kIconSizes) {
        const std::string sized = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(themeFolder) / (sized + "x" + sized) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / (name + ".png")).string();
        if (error || !WriteRgbaPngFile(path.c_str(), size, size, ResizeToRgba(art, size).data())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace pictures
