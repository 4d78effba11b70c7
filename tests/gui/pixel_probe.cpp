// Reads a binary PPM screenshot and answers questions about its pixels, for the GUI tests:
//   pixel_probe <file.ppm> hruns <r> <g> <b> <min>   rows of horizontal runs of that colour at
//                                                    least <min> pixels long: "y x0 x1"
//   pixel_probe <file.ppm> vruns <r> <g> <b> <min>   the same for vertical runs: "x y0 y1"
//   pixel_probe <file.ppm> column <x> <r> <g> <b>    the rows of that colour in a column
//   pixel_probe <file.ppm> find <icon.ppm>           where the icon appears: "x y"
//   pixel_probe <file.ppm> tiles <x0> <y0> <x1> <y1> <r> <g> <b>
//                                                    the 16-column tiles of ink (pixels not of
//                                                    the background colour) in the box, each
//                                                    starting at its first ink column: "x ink
//                                                    hash" (a single ink column is skipped)
//   pixel_probe <file.ppm> ink <r> <g> <b>           the box of the pixels not of that colour:
//                                                    "x0 y0 x1 y1"
//   pixel_probe <file.ppm> coloured                  the number of pixels that are not grey
//   pixel_probe <file.ppm> pixel <x> <y>             the colour of a pixel: "r g b"
// A colour matches within 12 of each component (the toolkit may blend line edges).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned char> mPixels;
    const unsigned char *at(int inX, int inY) const {
        return &mPixels[3 * (static_cast<size_t>(inY) * mWidth + inX)];
    }
    bool is(int inX, int inY, const int *inColor) const {
        const unsigned char *p = at(inX, inY);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - inColor[i]) > 12)
                return false;
        return true;
    }
};

bool readPpm(const char *inPath, Image &outImage) {
    FILE *file = fopen(inPath, "rb");
    if (file == nullptr)
        return false;
    int maxValue = 0;
    bool ok = fscanf(file, "P6 %d %d %d", &outImage.mWidth, &outImage.mHeight, &maxValue) == 3 &&
              maxValue == 255 && fgetc(file) != EOF && outImage.mWidth > 0 && outImage.mHeight > 0;
    if (ok) {
        outImage.mPixels.resize(3 * static_cast<size_t>(outImage.mWidth) * outImage.mHeight);
        ok = fread(outImage.mPixels.data(), 1, outImage.mPixels.size(), file) ==
             outImage.mPixels.size();
    }
    fclose(file);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: pixel_probe <file.ppm> hruns|vruns|column ...\n");
        return 2;
    }
    Image image;
    if (!readPpm(argv[1], image)) {
        fprintf(stderr, "pixel_probe: cannot read %s as a binary PPM\n", argv[1]);
        return 2;
    }
    std::string what = argv[2];
    if ((what == "hruns" || what == "vruns") && argc == 7) {
        int color[3] = {atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
        int minimum = atoi(argv[6]);
        bool horizontal = what == "hruns";
        int lines = horizontal ? image.mHeight : image.mWidth;
        int length = horizontal ? image.mWidth : image.mHeight;
        for (int line = 0; line < lines; ++line) {
            int start = -1;
            for (int i = 0; i <= length; ++i) {
                bool on = i < length &&
                          (horizontal ? image.is(i, line, color) : image.is(line, i, color));
                if (on && start < 0)
                    start = i;
                if (!on && start >= 0) {
                    if (i - start >= minimum)
                        printf("%d %d %d\n", line, start, i - 1);
                    start = -1;
                }
            }
        }
        return 0;
    }
    if (what == "column" && argc == 7) {
        int x = atoi(argv[3]);
        int color[3] = {atoi(argv[4]), atoi(argv[5]), atoi(argv[6])};
        if (x < 0 || x >= image.mWidth)
            return 1;
        for (int y = 0; y < image.mHeight; ++y)
            if (image.is(x, y, color))
                printf("%d\n", y);
        return 0;
    }
    if (what == "find" && argc == 4) {
        Image icon;
        if (!readPpm(argv[3], icon)) {
            fprintf(stderr, "pixel_probe: cannot read %s as a binary PPM\n", argv[3]);
            return 2;
        }
        for (int y = 0; y + icon.mHeight <= image.mHeight; ++y)
            for (int x = 0; x + icon.mWidth <= image.mWidth; ++x) {
                bool same = true;
                for (int j = 0; same && j < icon.mHeight; ++j)
                    for (int i = 0; same && i < icon.mWidth; ++i) {
                        const unsigned char *p = icon.at(i, j);
                        int color[3] = {p[0], p[1], p[2]};
                        same = image.is(x + i, y + j, color);
                    }
                if (same)
                    printf("%d %d\n", x, y);
            }
        return 0;
    }
    if (what == "tiles" && argc == 10) {
        int x0 = atoi(argv[3]), y0 = atoi(argv[4]), x1 = atoi(argv[5]), y1 = atoi(argv[6]);
        int background[3] = {atoi(argv[7]), atoi(argv[8]), atoi(argv[9])};
        auto inkAt = [&](int inX, int inY) { return !image.is(inX, inY, background); };
        auto inkColumn = [&](int inX) {
            for (int y = y0; y <= y1; ++y)
                if (inkAt(inX, y))
                    return true;
            return false;
        };
        for (int x = x0; x <= x1 && x < image.mWidth; ++x) {
            if (!inkColumn(x))
                continue;
            int ink = 0, columns = 0;
            unsigned long long hash = 1469598103934665603ull;
            for (int i = 0; i < 16 && x + i < image.mWidth; ++i) {
                columns += inkColumn(x + i) ? 1 : 0;
                for (int y = y0; y <= y1; ++y) {
                    ink += inkAt(x + i, y) ? 1 : 0;
                    for (int c = 0; c < 3; ++c)
                        hash = (hash ^ image.at(x + i, y)[c]) * 1099511628211ull;
                }
            }
            if (columns > 1)
                printf("%d %d %llx\n", x, ink, hash);
            x += 15;
        }
        return 0;
    }
    if (what == "ink" && argc == 6) {
        int color[3] = {atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
        int left = image.mWidth, top = image.mHeight, right = -1, bottom = -1;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if (!image.is(x, y, color)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right >= 0)
            printf("%d %d %d %d\n", left, top, right, bottom);
        return 0;
    }
    if (what == "pixel" && argc == 5) {
        int x = atoi(argv[3]), y = atoi(argv[4]);
        if (x < 0 || y < 0 || x >= image.mWidth || y >= image.mHeight)
            return 1;
        printf("%d %d %d\n", image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2]);
        return 0;
    }
    if (what == "coloured" && argc == 3) {
        long count = 0;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x) {
                const unsigned char *p = image.at(x, y);
                int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
                count += high - low > 24 ? 1 : 0;
            }
        printf("%ld\n", count);
        return 0;
    }
    fprintf(stderr, "pixel_probe: unknown question %s\n", what.c_str());
    return 2;
}
