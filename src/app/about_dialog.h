#pragma once
// The about box (dialog 100): the program's icon, name and version, and its maker.
#include <QCoreApplication>
#include <QDialog>
#include <QString>

namespace pondix {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // version: the program's version as the build stamped it into the application; "????" shows
    // when it has none.
    explicit CAboutDlg(QWidget* parent = nullptr,
                       const QString& version = QCoreApplication::applicationVersion());
};

} // namespace pondix
