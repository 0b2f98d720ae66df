// find_picture SCREEN CROP: where CROP (a crop of a window taken on bare X11) lies in
// SCREEN (a screenshot of a nested desktop), as "X Y", or "none". Sampled every 4 pixels;
// a place matches when the mean difference per channel stays under 12, which allows for
// a compositor's own blending but not for another window; a place is given up as soon as
// the samples so far differ thrice as much.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: find_picture SCREEN CROP\n");
        return 2;
    }
    const QImage screen = QImage(argv[1]).convertToFormat(QImage::Format_RGB32);
    const QImage crop = QImage(argv[2]).convertToFormat(QImage::Format_RGB32);
    if (screen.isNull() || crop.isNull()) {
        std::fprintf(stderr, "find_picture: cannot read the pictures\n");
        return 2;
    }
    struct Sample {
        int x, y;
        QRgb colour;
    };
    std::vector<Sample> samples;
    for (int y = 0; y < crop.height(); y += 4)
        for (int x = 0; x < crop.width(); x += 4) samples.push_back({x, y, crop.pixel(x, y)});
    const long limit = long(samples.size()) * 3 * 12;
    long best = limit + 1;
    int bestX = -1, bestY = -1;
    for (int y = 0; y + crop.height() <= screen.height(); ++y)
        for (int x = 0; x + crop.width() <= screen.width(); ++x) {
            long sum = 0, seen = 0;
            bool farOff = false;
            for (const Sample& s : samples) {
                const QRgb c = screen.pixel(x + s.x, y + s.y);
                sum += std::abs(qRed(c) - qRed(s.colour)) + std::abs(qGreen(c) - qGreen(s.colour)) +
                       std::abs(qBlue(c) - qBlue(s.colour));
                // Far off already (thrice the allowed mean): not here.
                farOff = sum > 3 * 3 * 12 * ++seen + 3000;
                if (sum >= best || farOff) break;
            }
            if (!farOff && sum < best) best = sum, bestX = x, bestY = y;
        }
    if (bestX < 0)
        std::printf("none\n");
    else
        std::printf("%d %d\n", bestX, bestY);
}
