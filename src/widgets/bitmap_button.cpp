/*
 * Draws a button from four resource pictures chosen by its state, and paints a framed text label
 * when the picture for the present state is missing.
 */
#include "widgets/bitmap_button.h"

#include "platform/qt_pictures.h"

#include <QPainter>

namespace pondix {
namespace {

// The path is the name plus the face letter: "TARE" with 'U' gives ":/pondix/bitmap/TAREU.png". A
// missing resource gives a null pixmap, which HasPictures and paintEvent check for.
QPixmap ButtonPicture(const QString& name, QChar face) {
    PondixLoadPictureResources();
    return QPixmap(QStringLiteral(":/pondix/bitmap/%1%2.png").arg(name, face));
}

} // namespace

CBitmapButton::CBitmapButton(const QString& name, QWidget* parent)
    : QAbstractButton(parent), up_(ButtonPicture(name, u'U')), down_(ButtonPicture(name, u'D')),
      focused_(ButtonPicture(name, u'F')), disabled_(ButtonPicture(name, u'X')) {
    setText(name); // for the keyboard and for screen readers; the pictures carry the face
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool CBitmapButton::HasPictures() const {
    return !up_.isNull() && !down_.isNull() && !focused_.isNull() && !disabled_.isNull();
}

// The order sets the priority: a disabled button shows X even while pressed, and a pressed one
// shows D even when it has focus.
char CBitmapButton::Face() const {
    if (!isEnabled())
        return 'X';
    if (isDown())
        return 'D';
    if (hasFocus())
        return 'F';
    return 'U';
}

QSize CBitmapButton::sizeHint() const {
    // The size follows the up picture and falls back to 64x40 only when that picture is missing.
    return up_.isNull() ? QSize(64, 40) : up_.deviceIndependentSize().toSize();
}

void CBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const char face = Face();
    const QPixmap& picture = face == 'X'   ? disabled_
                             : face == 'D' ? down_
                             : face == 'F' ? focused_
                                           : up_;
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
        return;
    }
    // Without its pictures the button still shows what it does.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pondix
