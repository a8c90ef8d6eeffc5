#pragma once
// The program's pictures by their resource numbers: icons (application 128, instrument families
// 130-134 and 184), bitmaps (splash 102, list picture 146) and tool-bar buttons by command. They
// are compiled into the user interface library, so only that layer may use these functions.
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The resources sit in a static library, where nothing else would pull them into the program.
inline void PondixLoadPictureResources() {
    Q_INIT_RESOURCE(pondix);
}

namespace pondix {

// A null pixmap when the program has no such bitmap.
inline QPixmap PictureBitmap(int id) {
    PondixLoadPictureResources();
    return QPixmap(QStringLiteral(":/pondix/bitmap/%1.png").arg(id));
}

// Every size the icon is drawn in (16, 32 and for some 48 pixels); a null icon when none.
inline QIcon PictureIcon(int id) {
    PondixLoadPictureResources();
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        const QString path = QStringLiteral(":/pondix/icon/%1-%2.png").arg(id).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

// The icon drawn at exactly size x size pixels; a null pixmap when there is none of that size.
inline QPixmap PictureIconPixmap(int id, int size) {
    PondixLoadPictureResources();
    return QPixmap(QStringLiteral(":/pondix/icon/%1-%2.png").arg(id).arg(size));
}

// The 16 x 15 tool-bar button of a command.
inline QIcon ToolBarIcon(int command) {
    PondixLoadPictureResources();
    return QIcon(QStringLiteral(":/pondix/toolbar/%1.png").arg(command));
}

} // namespace pondix
