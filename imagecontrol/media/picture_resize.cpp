/*
 * Scales a picture to a given size in two passes, with one weight table for the columns and one
 * for the rows. ResizePicture first resamples every source row into a float buffer, then combines
 * those rows into the target pixels. Each direction picks its method by its own ratio, so one call
 * may shrink the width and enlarge the height.
 */
#include "imagecontrol/media/picture_resize.h"

#include <algorithm>
#include <cmath>

namespace pv::imagecontrol::media {

namespace {

// The source samples that make one target sample along one side, from
// `first` on, with their weights (summing to 1).
struct Contribution {
    int first = 0;
    std::vector<float> weights;
};

// Shrinking: each target sample is the average of the source area it
// covers (partly covered samples by their share). Enlarging: linear
// interpolation between the two nearest source samples.
std::vector<Contribution> Contributions(int from, int to) {
    // Shrinking 5 to 2 gives scale 2.5: target 0 weighs samples 0 to 2 by 0.4, 0.4 and 0.2, target
    // 1 weighs samples 2 to 4 by 0.2, 0.4 and 0.4. At equal sizes each sample gets weight 1 and
    // stays as it is.
    const double scale = static_cast<double>(from) / to;
    std::vector<Contribution> out(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        Contribution& c = out[static_cast<std::size_t>(i)];
        if (scale >= 1.0) {
            const double begin = i * scale;
            // The cap stops rounding in the product from adding a sample past the last one.
            const double end = std::min<double>((i + 1) * scale, from);
            c.first = static_cast<int>(std::floor(begin));
            for (int s = c.first; s < end; ++s) {
                const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
                c.weights.push_back(static_cast<float>(covered / scale));
            }
            continue;
        }
        // Sample centres are aligned, and the clamp repeats the edge sample. Enlarging 2 to 4,
        // target 1 lands on 0.25 and mixes samples 0 and 1 by 0.75 and 0.25.
        const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
        c.first = static_cast<int>(std::floor(centre));
        const double right = centre - c.first;
        c.weights.push_back(static_cast<float>(1.0 - right));
        // On the last sample the right share is 0, so leaving it out loses no weight.
        if (c.first + 1 < from) {
            c.weights.push_back(static_cast<float>(right));
        }
    }
    return out;
}

// Values stay floats until here, so rounding to whole levels happens only once; the clamp keeps
// the result in a byte's range before the cast.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

OwnedPicture ResizePicture(const frames::Picture& source, int width, int height) {
    OwnedPicture out;
    if (source.pixels == nullptr || source.width < 1 || source.height < 1 || width < 1 ||
        height < 1) {
        return out;
    }
    const std::vector<Contribution> across = Contributions(source.width, width);
    const std::vector<Contribution> down = Contributions(source.height, height);
    // First across every source row (three channels as floats), then down.
    std::vector<float> rows(static_cast<std::size_t>(width) * source.height * 3);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* from = source.pixels + static_cast<std::size_t>(y) * source.stride;
        float* to = rows.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const Contribution& c = across[static_cast<std::size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const uint32_t p = from[c.first + static_cast<int>(k)];
                for (int ch = 0; ch < 3; ++ch) {
                    sum[ch] += c.weights[k] * static_cast<float>((p >> (8 * ch)) & 0xFF);
                }
            }
            std::copy(sum, sum + 3, to + static_cast<std::size_t>(x) * 3);
        }
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const Contribution& c = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const float* p =
                    rows.data() +
                    (static_cast<std::size_t>(c.first + static_cast<int>(k)) * width + x) * 3;
                for (int ch = 0; ch < 3; ++ch) {
                    sum[ch] += c.weights[k] * p[ch];
                }
            }
            // The channel order is kept, while the source's top byte is dropped and set to opaque.
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | static_cast<uint32_t>(Channel(sum[2])) << 16 |
                static_cast<uint32_t>(Channel(sum[1])) << 8 | Channel(sum[0]);
        }
    }
    return out;
}

}  // namespace pv::imagecontrol::media
