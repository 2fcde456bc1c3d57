// stillart OUTPUT_FOLDER
//
// Draws the language folder's two still pictures at build time, so that the
// artwork is kept as code:
// - OUTPUT_FOLDER/wait.jpg: what the motion region editor shows while it
//   waits for a camera's still picture, and keeps when none comes; 320 x 240
//   (the editor's picture size), an hourglass on a slate ground, the 8 x 8
//   block grid the regions snap to faintly marked so that regions can be
//   placed on it.
// - OUTPUT_FOLDER/empty.jpg: the camera web panel's picture before a page is
//   shown; 320 x 240 of the same ground without marks.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kBlock = 8;
const QColor kGround(52, 60, 70);
const QColor kGrid(62, 71, 82);
const QColor kGlass(196, 204, 212);
const QColor kSand(214, 178, 96);

QImage Ground() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

QImage DrawWait() {
    QImage image = Ground();
    QPainter painter(&image);
    painter.setPen(kGrid);
    for (int x = 0; x < kWidth; x += kBlock) {
        painter.drawLine(x, 0, x, kHeight - 1);
    }
    for (int y = 0; y < kHeight; y += kBlock) {
        painter.drawLine(0, y, kWidth - 1, y);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const int cx = kWidth / 2;
    const int cy = kHeight / 2;
    // The glass: two triangles meeting at the centre, framed top and bottom.
    painter.setPen(QPen(kGlass, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(
        QPolygon({QPoint(cx - 30, cy - 45), QPoint(cx + 30, cy - 45), QPoint(cx + 3, cy),
                  QPoint(cx + 30, cy + 45), QPoint(cx - 30, cy + 45), QPoint(cx - 3, cy)}));
    painter.drawLine(cx - 38, cy - 48, cx + 38, cy - 48);
    painter.drawLine(cx - 38, cy + 48, cx + 38, cy + 48);
    // The sand: a little left above, a heap below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSand);
    painter.drawPolygon(
        QPolygon({QPoint(cx - 12, cy - 18), QPoint(cx + 12, cy - 18), QPoint(cx, cy - 4)}));
    painter.drawPolygon(
        QPolygon({QPoint(cx - 26, cy + 42), QPoint(cx + 26, cy + 42), QPoint(cx, cy + 20)}));
    return image;
}

bool Save(const QImage& image, const std::filesystem::path& file) {
    if (!image.save(QString::fromStdString(file.string()), "JPG", 90)) {
        std::fprintf(stderr, "stillart: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stillart OUTPUT_FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return Save(DrawWait(), folder / "wait.jpg") && Save(Ground(), folder / "empty.jpg") ? 0 : 1;
}
