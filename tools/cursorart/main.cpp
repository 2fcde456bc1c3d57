// cursorart OUTPUT_FOLDER
//
// Draws the zoom view's eight edge cursors at build time, so that the
// artwork is kept as code: OUTPUT_FOLDER/icon/<name>.ico, each a 32 x 32
// arrow pointing to its edge (LU up-left, L left, LD down-left, RU, R, RD,
// U up, D down), white with a black outline on a transparent ground.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <filesystem>

namespace {

struct CursorArt {
    const char* name;
    double degrees;  // direction of the arrow, 0 pointing right, clockwise
};

constexpr CursorArt kCursors[] = {
    {"R", 0}, {"RD", 45}, {"D", 90}, {"LD", 135}, {"L", 180}, {"LU", 225}, {"U", 270}, {"RU", 315},
};

QImage DrawArrow(double degrees) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(16, 16);
    painter.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(14, 0);
    arrow.lineTo(2, -10);
    arrow.lineTo(2, -4);
    arrow.lineTo(-13, -4);
    arrow.lineTo(-13, 4);
    arrow.lineTo(2, 4);
    arrow.lineTo(2, 10);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cursorart OUTPUT_FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "icon";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const CursorArt& cursor : kCursors) {
        const std::filesystem::path file = folder / (std::string(cursor.name) + ".ico");
        if (!DrawArrow(cursor.degrees).save(QString::fromStdString(file.string()), "ICO")) {
            std::fprintf(stderr, "cursorart: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
