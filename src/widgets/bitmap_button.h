#pragma once
// A push button drawn from four pictures named after it with the suffixes U (up), D (down),
// F (focused) and X (disabled): TAREU, TARED, TAREF, TAREX for the button "TARE".
#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace pondix {

class CBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    CBitmapButton(const QString& name, QWidget* parent);

    // False when a picture of the button is missing.
    bool HasPictures() const;
    // The picture drawn in the button's present state: 'U', 'D', 'F' or 'X'.
    char Face() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap up_;
    QPixmap down_;
    QPixmap focused_;
    QPixmap disabled_;
};

} // namespace pondix
