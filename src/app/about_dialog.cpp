#include "app/about_dialog.h"

#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace pondix {
namespace {

constexpr int kIdOk = 1;
constexpr int kIdVersion = 1164;
constexpr int kAppIcon = 128;

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const QString& version) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Pondix"));
    setModal(true);

    auto* icon = new QLabel(this);
    // The application icon's picture, drawn at 32 pixels.
    icon->setPixmap(PictureIconPixmap(kAppIcon, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name = new QLabel(QStringLiteral("Pondix Version"), this);
    auto* versionText = SetControlId(
        new QLabel(version.trimmed().isEmpty() ? QStringLiteral("????") : version, this),
        kIdVersion);
    // The version can be selected with the mouse, so it can be copied.
    versionText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* maker = new QLabel(QStringLiteral("Karvell industrial weighing instruments"), this);
    auto* copyright =
        new QLabel(QStringLiteral("Copyright \u00A9 Karvell. All rights reserved."), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), kIdOk)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // Row 0, column 0, spanning three rows and one column.
    layout->addWidget(icon, 0, 0, 3, 1);
    auto* versionRow = new QHBoxLayout;
    // The row is a layout inside a grid whose spacings differ, so it would inherit none and run
    // "Version" into the number: it keeps a blank's width between them.
    versionRow->setSpacing(name->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    versionRow->addWidget(name);
    versionRow->addWidget(versionText);
    versionRow->addStretch();
    layout->addLayout(versionRow, 0, 1);
    layout->addWidget(maker, 1, 1);
    layout->addWidget(copyright, 2, 1);
    layout->addWidget(buttons, 0, 2, 3, 1, Qt::AlignTop);
    // The dialog keeps its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace pondix
