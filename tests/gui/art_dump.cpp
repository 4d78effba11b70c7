// Writes one of the desktop's standard toolbar images, as the toolkit gives it at 16 by 16
// pixels, laid over a background colour, as a binary PPM, for the GUI tests to look for:
//   art_dump <open|save|print|copy> <r> <g> <b> <out.ppm>
#include <wx/wx.h>

#include <wx/artprov.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: art_dump <open|save|print|copy> <r> <g> <b> <out.ppm>\n");
        return 2;
    }
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "art_dump: no display\n");
        return 2;
    }
    const struct {
        const char *mName;
        wxArtID mId;
    } kArt[] = {{"open", wxART_FILE_OPEN},
                {"save", wxART_FILE_SAVE},
                {"print", wxART_PRINT},
                {"copy", wxART_COPY}};
    wxArtID id;
    for (const auto &art : kArt)
        if (strcmp(argv[1], art.mName) == 0)
            id = art.mId;
    if (id.empty()) {
        fprintf(stderr, "art_dump: unknown image %s\n", argv[1]);
        return 2;
    }
    wxImage image = wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, wxSize(16, 16))
                        .GetBitmap(wxSize(16, 16))
                        .ConvertToImage();
    int background[3] = {atoi(argv[2]), atoi(argv[3]), atoi(argv[4])};
    FILE *file = fopen(argv[5], "wb");
    if (file == nullptr || !image.IsOk())
        return 2;
    fprintf(file, "P6\n%d %d\n255\n", image.GetWidth(), image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            unsigned char rgb[3] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
            for (int c = 0; c < 3; ++c)
                fputc((rgb[c] * alpha + background[c] * (255 - alpha) + 127) / 255, file);
        }
    fclose(file);
    wxEntryCleanup();
    return 0;
}
