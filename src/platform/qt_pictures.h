#pragma once
// The program's pictures by their resource numbers: icons (application 128, instrument families
// 130-134 and 184), bitmaps (splash 102, list picture 146) and tool-bar buttons by command. They
// are compiled into the user interface library, so only that layer may use these functions.
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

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

namespace detail {

inline QString PictureIconPath(int id, int size) {
    return QStringLiteral(":/pondix/icon/%1-%2.png").arg(id).arg(size);
}

// An icon of the program whose pictures are read when it is first drawn, not when it is made: a
// window makes its icons before it is first painted, and most of them (the families' icons of
// the list, the application's icon offscreen) are not drawn then. Its sizes are known without
// reading; drawing goes to the icon of those pictures, made on the first need.
class PictureIconEngine : public QIconEngine {
public:
    PictureIconEngine(int id, QList<QSize> sizes) : id_(id), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Pictures().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // The sizes asked for here are in device pixels already.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Pictures().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Pictures().pixmap(size / scale, scale, mode, state);
    }
    // As the icon of the pictures has it: the smallest picture at least as large as asked for,
    // or else the largest, fitted into the size asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const auto area = [](const QSize& s) { return s.width() * s.height(); };
        QSize best;
        for (const QSize& candidate : sizes_) {
            if (best.isEmpty()) {
                best = candidate;
                continue;
            }
            const bool bothLargeEnough = std::min(area(best), area(candidate)) >= area(size);
            if (bothLargeEnough ? area(candidate) < area(best) : area(candidate) > area(best))
                best = candidate;
        }
        if (best.width() > size.width() || best.height() > size.height())
            best.scale(size, Qt::KeepAspectRatio);
        return best;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return mode == QIcon::Normal && state == QIcon::Off ? sizes_ : QList<QSize>{};
    }
    bool isNull() override { return sizes_.isEmpty(); }
    QString key() const override { return QStringLiteral("PondixPictureIconEngine"); }
    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

private:
    const QIcon& Pictures() {
        if (!pictures_) {
            pictures_.emplace();
            for (const QSize& size : sizes_)
                pictures_->addFile(PictureIconPath(id_, size.width()), size);
        }
        return *pictures_;
    }

    int id_;
    QList<QSize> sizes_;
    std::optional<QIcon> pictures_;
};

} // namespace detail

// Every size the icon is drawn in (16, 32 and for some 48 pixels); a null icon when none. The
// pictures are read when the icon is first drawn.
inline QIcon PictureIcon(int id) {
    PondixLoadPictureResources();
    QList<QSize> sizes;
    for (const int size : {16, 32, 48}) {
        if (QFile::exists(detail::PictureIconPath(id, size)))
            sizes.append(QSize(size, size));
    }
    if (sizes.isEmpty())
        return QIcon();
    return QIcon(new detail::PictureIconEngine(id, std::move(sizes)));
}

// A bitmap read on a thread of its own from the moment this is made, for a window that shows it
// at once: its reading goes on while the window is built. Take() hands it over on the
// user-interface thread, once, waiting for the reading if it is not done; a null pixmap when the
// program has no such bitmap.
class PictureBitmapReading {
public:
    explicit PictureBitmapReading(int id) {
        PondixLoadPictureResources();
        image_ = std::async(std::launch::async, [id] {
            return QImage(QStringLiteral(":/pondix/bitmap/%1.png").arg(id));
        });
    }
    QPixmap Take() { return image_.valid() ? QPixmap::fromImage(image_.get()) : QPixmap(); }

private:
    std::future<QImage> image_;
};

// The icon drawn at exactly size x size pixels; a null pixmap when there is none of that size.
inline QPixmap PictureIconPixmap(int id, int size) {
    PondixLoadPictureResources();
    return QPixmap(detail::PictureIconPath(id, size));
}

// The 16 x 15 tool-bar button of a command.
inline QIcon ToolBarIcon(int command) {
    PondixLoadPictureResources();
    return QIcon(QStringLiteral(":/pondix/toolbar/%1.png").arg(command));
}

} // namespace pondix
