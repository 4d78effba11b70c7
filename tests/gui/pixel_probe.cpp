// Reads a binary PPM screenshot and answers questions about its pixels, for the GUI tests:
//   pixel_probe <file.ppm> hruns <r> <g> <b> <min>   rows of horizontal runs of that colour at
//                                                    least <min> pixels long: "y x0 x1"
//   pixel_probe <file.ppm> vruns <r> <g> <b> <min>   the same for vertical runs: "x y0 y1"
//   pixel_probe <file.ppm> column <x> <r> <g> <b>    the rows of that colour in a column
// A colour matches within 12 of each component (the toolkit may blend line edges).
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
    bool is(int inX, int inY, const int *inColor) const {
        const unsigned char *p = &mPixels[3 * (static_cast<size_t>(inY) * mWidth + inX)];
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
    if (argc < 4) {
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
    fprintf(stderr, "pixel_probe: unknown question %s\n", what.c_str());
    return 2;
}
