// Draws the program's pictures into PNG files in the folder it is given. The pictures are
// committed (src/resources/pictures); this program is built and run only when one of them is
// redrawn:
//   cmake --build build --target pondix_draw_pictures
//   QT_QPA_PLATFORM=offscreen build/tools/pondix_draw_pictures src/resources/pictures
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Output folder for Save, set once in main before any picture is drawn; each file name is joined
// onto it.
QString g_folder;

// Draws one picture on a transparent ARGB canvas of the given size and writes it into the output
// folder as name, with QImage::save taking the format from the file's extension. A failed write is
// only reported on stderr; drawing carries on, and main still returns 0.
void Save(const QString& name, QSize size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    const QString path = QDir(g_folder).filePath(name);
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Pixel size rather than point size keeps text the same number of pixels in every picture,
// whatever the screen's resolution; text is bold unless asked otherwise.
QFont Font(int pixelSize, bool bold = true) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A weighing platform on a load cell: the program's sign. s scales a 32-pixel design.
void DrawScale(QPainter& p, QRectF box, QColor ink) {
    // The design is 32 units wide, so the splash's 170-pixel box gives s = 5.3125 and the platform
    // spans 26.6 to 143.4 pixels from the box's left. Only the width is used, and the drawing is
    // scaled evenly in both directions.
    const qreal s = box.width() / 32.0;
    // save and restore keep the translation and scale from reaching anything the caller draws
    // afterwards.
    p.save();
    p.translate(box.topLeft());
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(5, 9, 22, 3.5), 1, 1); // platform
    p.drawRect(QRectF(14.5, 12.5, 3, 8));           // column
    p.drawRoundedRect(QRectF(8, 20, 16, 4), 1, 1);  // load cell
    p.drawRect(QRectF(6, 24, 20, 2.5));             // foot
    QPainterPath weight;                            // a weight on the platform
    weight.moveTo(11, 9);
    weight.lineTo(13, 4);
    weight.lineTo(19, 4);
    weight.lineTo(21, 9);
    weight.closeSubpath();
    p.drawPath(weight);
    p.restore();
}

void DrawAppIcon(QPainter& p, int size) {
    // Inset by half a pixel so the one-pixel border falls on whole pixels instead of blurring
    // across two.
    const QRectF all(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient fill(all.topLeft(), all.bottomLeft());
    fill.setColorAt(0, QColor(0x2f, 0x7f, 0xd8));
    fill.setColorAt(1, QColor(0x12, 0x3f, 0x8a));
    p.setPen(QPen(QColor(0x0b, 0x2a, 0x5c), 1));
    p.setBrush(fill);
    // The corner radius grows with the icon: about 2.7 pixels at 16, and 8 at 48.
    p.drawRoundedRect(all, size / 6.0, size / 6.0);
    // The sign covers the whole icon, so it scales with size just as the background does.
    DrawScale(p, QRectF(0, 0, size, size), Qt::white);
}

// One instrument of a family: a housing in the family's colour with its front.
struct Family {
    // Base of the file names; main adds the size, as in icon_130_16.png.
    const char* file;
    QColor colour;
    const char* letters; // shown on the 32-pixel icon
    int front;           // 0 nothing known, 1 display, 2 display and keys, 3 terminals
};

// Scales the 32-unit design to the icon, so a 16-pixel icon draws at s = 0.5. The scale is never
// undone, which holds because each Save call gives this function a fresh painter.
void DrawFamily(QPainter& p, const Family& f, int size) {
    const qreal s = size / 32.0;
    p.scale(s, s);
    if (f.front == 0) { // no instrument, or one of no known type: a dashed place, a question
        p.setPen(QPen(f.colour, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 6, 24, 20), 3, 3);
        p.setPen(f.colour);
        p.setFont(Font(15));
        p.drawText(QRectF(4, 6, 24, 20), Qt::AlignCenter, QStringLiteral("?"));
        return;
    }
    p.setPen(QPen(f.colour.darker(160), 1.2));
    p.setBrush(f.colour);
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 23), 3, 3);
    p.setPen(Qt::NoPen);
    // Fronts 1 and 2 share the display with four green digits; front 2 adds three keys below it.
    if (f.front == 1 || f.front == 2) {
        p.setBrush(QColor(0x10, 0x30, 0x10));
        p.drawRect(QRectF(6, 8, 20, 7));
        p.setBrush(QColor(0x7c, 0xff, 0x7c));
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(8 + i * 4.3, 9.5, 3, 4));
    }
    if (f.front == 2) {
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(8.5 + i * 6, 16, 3, 3));
    }
    // Front 3 has two rows of five terminals, at the top and bottom, and no display.
    if (f.front == 3) {
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(5 + i * 4.6, 8, 3, 3));
            p.drawRect(QRectF(5 + i * 4.6, 21, 3, 3));
        }
    }
    // Letters appear only on icons of 32 pixels or more, where 7-unit text can be read; an empty
    // string, as in the unknown family, draws none.
    if (size >= 32 && f.letters[0] != '\0') {
        p.setPen(Qt::white);
        p.setFont(Font(7));
        // The text goes below the display, lower still on a keyed front where the keys take y 16
        // to 19, and between the terminal rows on front 3.
        const qreal top = f.front == 3 ? 11 : f.front == 2 ? 19.5 : 18;
        p.drawText(QRectF(2.5, top, 27, 8), Qt::AlignCenter, QString::fromLatin1(f.letters));
    }
}

void DrawToolButtons() {
    // Every toolbar picture shares this 16 by 15 size and this ink colour.
    const QSize size(16, 15);
    const QColor ink(0x20, 0x30, 0x50);
    // Instruments to view: a list of instruments with their weights.
    Save("toolbar_32772.png", size, [&](QPainter& p) {
        // Three rows 4.5 pixels apart, each a coloured square beside a line of text.
        for (int row = 0; row < 3; ++row) {
            p.fillRect(QRectF(1, 2 + row * 4.5, 4, 3), QColor(0x2f, 0x7f, 0xd8));
            p.fillRect(QRectF(7, 3 + row * 4.5, 8, 1.5), ink);
        }
    });
    // Communication parameters: a serial plug with its pins.
    Save("toolbar_32771.png", size, [&](QPainter& p) {
        QPainterPath plug;
        plug.moveTo(1, 4);
        plug.lineTo(15, 4);
        plug.lineTo(13, 11);
        plug.lineTo(3, 11);
        plug.closeSubpath();
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xc8, 0xd0, 0xdc));
        p.drawPath(plug);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The pins sit in two rows, five above and four below, with the lower row shifted by half
        // the 2.2 pitch.
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QRectF(3 + i * 2.2, 5.5, 1.6, 1.6));
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QRectF(4.1 + i * 2.2, 8.3, 1.6, 1.6));
    });
    // Select one instrument: an instrument under a magnifying glass.
    Save("toolbar_32773.png", size, [&](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0x2f, 0x7f, 0xd8));
        p.drawRect(QRectF(1.5, 1.5, 8, 7));
        // A half-transparent white lens lets the instrument show through.
        p.setBrush(QColor(255, 255, 255, 150));
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QRectF(5, 4, 6.5, 6.5));
        p.drawLine(QPointF(10.5, 9.5), QPointF(14.5, 13.5));
    });
    // Set-up files: a page with a folded corner and lines of text.
    Save("toolbar_32774.png", size, [&](QPainter& p) {
        QPainterPath page;
        page.moveTo(3, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(13, 4.5);
        page.lineTo(13, 13.5);
        page.lineTo(3, 13.5);
        page.closeSubpath();
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        // These two lines draw the fold at the corner cut off at (10, 1.5).
        p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
        p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(5, 6.5 + i * 2.3), QPointF(11, 6.5 + i * 2.3));
    });
    // About: a question mark in a speech bubble.
    Save("toolbar_57664.png", size, [&](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xff, 0xf4, 0xb0));
        p.drawEllipse(QRectF(1.5, 1, 13, 11));
        p.drawLine(QPointF(4, 11), QPointF(2.5, 14));
        p.setPen(ink);
        p.setFont(Font(10));
        p.drawText(QRectF(1.5, 1, 13, 11), Qt::AlignCenter, QStringLiteral("?"));
    });
}

void DrawSplash() {
    Save("bitmap_102.png", QSize(520, 317), [](QPainter& p) {
        QLinearGradient sky(0, 0, 0, 317);
        sky.setColorAt(0, QColor(0x1d, 0x5f, 0xb8));
        sky.setColorAt(1, QColor(0x0a, 0x24, 0x52));
        p.fillRect(QRect(0, 0, 520, 317), sky);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        // Faint 45-degree lines every 18 pixels. Starting at x = -317 makes the first line end at
        // the top-left corner, so the left part of the picture is covered too.
        for (int x = -317; x < 520; x += 18)
            p.drawLine(QPointF(x, 317), QPointF(x + 317, 0));
        // The sign in a 170-pixel box on the left, in nearly opaque white.
        DrawScale(p, QRectF(34, 70, 170, 170), QColor(255, 255, 255, 235));
        p.setPen(Qt::white);
        p.setFont(Font(64));
        p.drawText(QRectF(220, 80, 290, 90), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Pondix"));
        p.setFont(Font(15, false));
        p.drawText(QRectF(224, 170, 290, 60), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Service and configuration of Karvell weighing instruments"));
        p.setPen(QColor(0xc8, 0xd8, 0xf0));
        p.setFont(Font(12, false));
        p.drawText(QRectF(224, 270, 280, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Karvell"));
        // A 3-pixel rule under the name, just above the subtitle, which starts at y 170.
        p.setPen(QPen(QColor(0xff, 0xc8, 0x3c), 3));
        p.drawLine(QPointF(224, 165), QPointF(480, 165));
    });
}

// Beside the instrument list: an instrument on its scale, with the maker's name.
void DrawListPicture() {
    Save("bitmap_146.png", QSize(242, 127), [](QPainter& p) {
        // The background is filled first, then a border inset by half a pixel so its one-pixel
        // line lands on the outermost pixels.
        p.fillRect(QRect(0, 0, 242, 127), QColor(0xf4, 0xf6, 0xfa));
        p.setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 241, 126));
        DrawScale(p, QRectF(10, 10, 100, 100), QColor(0x12, 0x3f, 0x8a));
        p.setPen(QColor(0x12, 0x3f, 0x8a));
        p.setFont(Font(30));
        p.drawText(QRectF(110, 25, 125, 45), Qt::AlignCenter, QStringLiteral("Pondix"));
        p.setFont(Font(13, false));
        p.drawText(QRectF(110, 70, 125, 30), Qt::AlignCenter, QStringLiteral("Karvell"));
    });
}

// Beside the ORV and ZUN windows: a weighing transmitter on its rail, with its terminals, a
// status display and a load cell on its cable.
void DrawTransmitterPicture() {
    // Drawn in pixels with no scaling, since the 96 by 160 picture is the design size.
    Save("bitmap_144.png", QSize(96, 160), [](QPainter& p) {
        const QColor ink(0x20, 0x30, 0x50);
        p.setPen(Qt::NoPen);
        // The rail is drawn first so the housing covers its middle.
        p.setBrush(QColor(0xb8, 0xbe, 0xc8)); // the rail
        p.drawRect(QRectF(0, 52, 96, 10));
        QLinearGradient body(QPointF(18, 0), QPointF(78, 0));
        body.setColorAt(0, QColor(0x2f, 0x7f, 0xd8));
        body.setColorAt(1, QColor(0x12, 0x3f, 0x8a));
        p.setPen(QPen(QColor(0x0b, 0x2a, 0x5c), 1.5));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(20, 8, 56, 102), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0xec, 0xf2)); // terminal rows
        // Five terminals on each of the top and bottom rows, 10 pixels apart.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(25 + i * 10, 12, 6, 6));
            p.drawRect(QRectF(25 + i * 10, 100, 6, 6));
        }
        p.setBrush(QColor(0x10, 0x30, 0x10)); // display
        p.drawRoundedRect(QRectF(27, 28, 42, 16), 2, 2);
        p.setBrush(QColor(0x7c, 0xff, 0x7c));
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(30 + i * 9.5, 31, 6.5, 10));
        p.setBrush(QColor(0x4c, 0xd0, 0x4c)); // relay lamps
        p.drawEllipse(QRectF(30, 70, 6, 6));
        p.setBrush(QColor(0xff, 0xb0, 0x30));
        p.drawEllipse(QRectF(42, 70, 6, 6));
        p.setPen(Qt::white);
        p.setFont(Font(9));
        p.drawText(QRectF(20, 80, 56, 14), Qt::AlignCenter, QStringLiteral("Karvell"));
        // The load cell on its cable.
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        // The cable curves from the housing's lower edge at y 110 down to the load cell at y 140.
        QPainterPath cable;
        cable.moveTo(48, 110);
        cable.cubicTo(48, 130, 30, 128, 30, 142);
        p.drawPath(cable);
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xc8, 0xd0, 0xdc));
        p.drawRoundedRect(QRectF(14, 140, 68, 14), 3, 3);
        p.setBrush(ink);
        // A small block where the cable meets the load cell.
        p.drawRect(QRectF(44, 136, 8, 4));
    });
}

// Beside the MIV window: a weighing terminal with its display, status lamps and keypad, and the
// load cell on its cable.
void DrawTerminalPicture() {
    // Same layout as the transmitter picture but with lamps and a keypad and no rail; the cable
    // starts at the housing's lower edge at y 112.
    Save("bitmap_166.png", QSize(96, 160), [](QPainter& p) {
        const QColor ink(0x20, 0x30, 0x50);
        QLinearGradient body(QPointF(8, 0), QPointF(88, 0));
        body.setColorAt(0, QColor(0x3a, 0xb0, 0x5c));
        body.setColorAt(1, QColor(0x1c, 0x6e, 0x36));
        p.setPen(QPen(QColor(0x10, 0x4a, 0x22), 1.5));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(8, 8, 80, 104), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x30, 0x10)); // display
        p.drawRoundedRect(QRectF(14, 16, 68, 22), 2, 2);
        p.setBrush(QColor(0x7c, 0xff, 0x7c));
        for (int i = 0; i < 6; ++i)
            p.drawRect(QRectF(17.5 + i * 10.5, 20, 7.5, 14));
        // Lamp colours in left-to-right order, one for each level lamp.
        const QColor lamps[] = {QColor(0x4c, 0xd0, 0x4c), QColor(0xff, 0xb0, 0x30),
                                QColor(0x4c, 0xd0, 0x4c), QColor(0xe0, 0x40, 0x40)};
        for (int i = 0; i < 4; ++i) { // level lamps
            p.setBrush(lamps[i]);
            p.drawEllipse(QRectF(16 + i * 9, 43, 5, 5));
        }
        p.setBrush(QColor(0xe8, 0xec, 0xf2)); // keypad
        // A 3 by 4 keypad on a 17 by 12 pixel pitch.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRoundedRect(QRectF(16 + col * 17, 54 + row * 12, 13, 9), 1.5, 1.5);
        p.setPen(Qt::white);
        p.setFont(Font(9));
        p.drawText(QRectF(8, 92, 80, 14), Qt::AlignCenter, QStringLiteral("Karvell"));
        // The load cell on its cable.
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath cable;
        cable.moveTo(48, 112);
        cable.cubicTo(48, 130, 30, 128, 30, 142);
        p.drawPath(cable);
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xc8, 0xd0, 0xdc));
        p.drawRoundedRect(QRectF(14, 140, 68, 14), 3, 3);
        p.setBrush(ink);
        p.drawRect(QRectF(44, 136, 8, 4));
    });
}

// The operator keys of the ZUN and MIV windows, four faces each: U up, D down (pressed),
// F focused, X disabled.
void DrawKeyButtons() {
    const QSize size(60, 40);
    struct Key {
        const char* name;
        const char* symbol;
        const char* caption;
    };
    const Key keys[] = {
        {"TARE", "\u2192T\u2190", "TARE"},
        {"GRNET", "B/N", "GROSS/NET"},
        {"ZERO", "\u21920\u2190", "ZERO"},
    };
    // Writes one file for each key and face, named like key_TAREU.png, twelve in all.
    for (const Key& key : keys) {
        for (const char face : {'U', 'D', 'F', 'X'}) {
            const QString file =
                QStringLiteral("key_%1%2.png").arg(QString::fromLatin1(key.name)).arg(face);
            Save(file, size, [&](QPainter& p) {
                const bool down = face == 'D';
                const bool off = face == 'X';
                // A pressed key moves one pixel right and down and loses its shadow, so it looks
                // pushed in.
                const QRectF cap = QRectF(2.5, 2.5, 55, 35).translated(down ? 1 : 0, down ? 1 : 0);
                if (!down) { // the key's shadow
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0, 0, 0, 60));
                    p.drawRoundedRect(cap.translated(1.5, 1.5), 6, 6);
                }
                // Pressed faces reverse the gradient, darker at the top; disabled faces are a flat
                // grey.
                QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
                if (off) {
                    fill.setColorAt(0, QColor(0xe4, 0xe4, 0xe4));
                    fill.setColorAt(1, QColor(0xc8, 0xc8, 0xc8));
                } else if (down) {
                    fill.setColorAt(0, QColor(0xa8, 0xb4, 0xc4));
                    fill.setColorAt(1, QColor(0xd0, 0xd8, 0xe4));
                } else {
                    fill.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
                    fill.setColorAt(1, QColor(0xc4, 0xcc, 0xd8));
                }
                p.setPen(QPen(off ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x40, 0x50, 0x68), 1));
                p.setBrush(fill);
                p.drawRoundedRect(cap, 6, 6);
                // The focus ring sits 2.5 pixels inside the cap, with a smaller radius so it
                // follows the cap's corners.
                if (face == 'F') { // the focus ring
                    p.setPen(QPen(QColor(0x2f, 0x7f, 0xd8), 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(cap.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
                }
                const QColor ink = off ? QColor(0x9c, 0x9c, 0x9c) : QColor(0x12, 0x3f, 0x8a);
                p.setPen(ink);
                p.setFont(Font(14));
                // The symbol takes the upper 20 pixels and the caption the 12 below. Symbols are
                // decoded as UTF-8 for their arrows, captions as Latin-1.
                p.drawText(QRectF(cap.left(), cap.top() + 2, cap.width(), 20), Qt::AlignCenter,
                           QString::fromUtf8(key.symbol));
                p.setFont(Font(8));
                p.drawText(QRectF(cap.left(), cap.top() + 21, cap.width(), 12), Qt::AlignCenter,
                           QString::fromLatin1(key.caption));
            });
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The first argument names the output folder; without one, pictures go to the current folder.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Application icon at 16, 32 and 48 pixels, written as icon_128_16.png and so on.
    for (const int size : {16, 32, 48})
        Save(QStringLiteral("icon_128_%1.png").arg(size), QSize(size, size),
             [size](QPainter& p) { DrawAppIcon(p, size); });

    // One entry per family, each drawn at 16 and 32 pixels, twelve files in all.
    const Family families[] = {
        {"icon_133", QColor(0x90, 0x90, 0x90), "", 0},    // no instrument or unknown type
        {"icon_130", QColor(0x1f, 0x6f, 0xc8), "ORV", 1}, // ORV transmitters
        {"icon_131", QColor(0x2a, 0x9a, 0x4a), "MIV", 2}, // MIV terminals
        {"icon_132", QColor(0xe0, 0x7a, 0x1a), "PEL", 1}, // PEL
        {"icon_134", QColor(0x60, 0x68, 0x78), "I/O", 3}, // I/O modules
        {"icon_184", QColor(0x8a, 0x3a, 0xb8), "ZUN", 2}, // ZUN transmitters
    };
    for (const Family& f : families) {
        // The lambda captures f by reference, which holds because Save runs it before returning.
        for (const int size : {16, 32})
            Save(QStringLiteral("%1_%2.png").arg(QString::fromLatin1(f.file)).arg(size),
                 QSize(size, size), [&f, size](QPainter& p) { DrawFamily(p, f, size); });
    }
    // Each of these draws pictures of fixed sizes into files of its own, so their order does not
    // change the output.
    DrawToolButtons();
    DrawSplash();
    DrawListPicture();
    DrawTransmitterPicture();
    DrawTerminalPicture();
    DrawKeyButtons();
    return 0;
}
