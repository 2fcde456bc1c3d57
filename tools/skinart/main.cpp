// skinart SKIN.skn RECIPE.art OUTPUT_FOLDER
//
// Draws the image sheets of a skin at build time, so that the suite's skin
// artwork is kept as text: every image <element>_<look> of the skin's
// [Images] table becomes a button of its rectangle's size, with its
// element's label (recipe [Labels], else the element's name) in the colours
// of its look (recipe [Looks]: face, edge and label colour). A look named in
// the recipe by one letter with only a mark to show (X) is drawn as a small
// round mark in the image's upper right corner on a transparent ground.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/ui/look_text.h"
#include "platform/ui/skin_file.h"
#include "pv/ini/ini_document.h"

namespace {

struct LookColours {
    QColor face, edge, label;
};

QColor ColourOf(uint32_t vb) {
    return QColor(int(vb & 0xFF), int((vb >> 8) & 0xFF), int((vb >> 16) & 0xFF));
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ParseLooks(const pv::ini::IniDocument& recipe, std::map<std::string, LookColours>& looks) {
    for (const auto& [name, value] : recipe.Entries("Looks")) {
        std::vector<uint32_t> colours;
        std::string text(value);
        std::stringstream parts(text);
        std::string part;
        while (std::getline(parts, part, ',')) {
            const auto start = part.find_first_not_of(" \t");
            const auto end = part.find_last_not_of(" \t");
            const auto colour = pv::ui::ParseColour(
                start == std::string::npos ? "" : part.substr(start, end - start + 1));
            if (!colour) {
                std::fprintf(stderr, "skinart: [Looks] %s: bad colour \"%s\"\n",
                             std::string(name).c_str(), part.c_str());
                return false;
            }
            colours.push_back(*colour);
        }
        if (colours.size() != 3) {
            std::fprintf(stderr, "skinart: [Looks] %s needs three colours\n",
                         std::string(name).c_str());
            return false;
        }
        looks[std::string(name)] = {ColourOf(colours[0]), ColourOf(colours[1]),
                                    ColourOf(colours[2])};
    }
    return true;
}

void DrawButton(QPainter& painter, const QRect& area, const LookColours& look,
                const QString& label) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(shape, look.face);
    painter.setPen(QPen(look.edge, 1));
    painter.drawPath(shape);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(std::max(8, std::min(14, area.height() * 9 / 20)));
    painter.setFont(font);
    painter.setPen(look.label);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, label);
}

void DrawMark(QPainter& painter, const QRect& area, const LookColours& look) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.face);
    painter.drawEllipse(QPoint(area.right() - 5, area.top() + 5), 3, 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: skinart SKIN.skn RECIPE.art OUTPUT_FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const pv::ui::SkinParse skin = pv::ui::ParseSkin(ReadFile(argv[1]));
    if (!skin) {
        std::fprintf(stderr, "skinart: %s: %s\n", argv[1], skin.error.c_str());
        return 1;
    }
    const pv::ini::IniDocument recipe = pv::ini::IniDocument::Parse(ReadFile(argv[2]));
    std::map<std::string, LookColours> looks;
    if (!ParseLooks(recipe, looks)) {
        return 1;
    }

    // Each sheet is as large as the images placed on it.
    std::map<std::string, QImage> sheets;
    std::map<std::string, QSize> extents;
    for (const pv::ui::SkinImageDef& image : skin.skin.images) {
        QSize& extent = extents[image.sheet];
        extent = extent.expandedTo(
            QSize(image.rect.left + image.rect.width, image.rect.top + image.rect.height));
    }
    for (const auto& [sheet, extent] : extents) {
        QImage canvas(extent, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        sheets.emplace(sheet, canvas);
    }
    for (const pv::ui::SkinImageDef& image : skin.skin.images) {
        const std::size_t bar = image.name.rfind('_');
        const std::string element =
            bar == std::string::npos ? image.name : image.name.substr(0, bar);
        const std::string lookName = bar == std::string::npos ? "N" : image.name.substr(bar + 1);
        const auto look = looks.find(lookName);
        if (look == looks.end()) {
            std::fprintf(stderr, "skinart: no colours for the look \"%s\" of image %s\n",
                         lookName.c_str(), image.name.c_str());
            return 1;
        }
        const auto label = recipe.Find("Labels", element);
        QPainter painter(&sheets[image.sheet]);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect area(image.rect.left, image.rect.top, image.rect.width, image.rect.height);
        painter.setClipRect(area);
        if (lookName == "X") {
            DrawMark(painter, area, look->second);
        } else {
            DrawButton(painter, area, look->second,
                       QString::fromStdString(std::string(label ? *label : element)));
        }
    }
    for (const auto& [sheet, canvas] : sheets) {
        const std::filesystem::path out = std::filesystem::path(argv[3]) / sheet;
        if (!canvas.save(QString::fromStdString(out.string()), "PNG")) {
            std::fprintf(stderr, "skinart: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
