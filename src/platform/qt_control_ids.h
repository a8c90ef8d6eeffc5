#pragma once
// Dialog controls keep the numbers the system knows them by, as objectName "id<number>", so that
// code and tests find a control by its number.
#include <QObject>
#include <QString>

namespace pondix {

inline QString ControlName(int id) {
    return QStringLiteral("id%1").arg(id);
}

template <class Widget> Widget* SetControlId(Widget* control, int id) {
    control->setObjectName(ControlName(id));
    return control;
}

// The control with that number under root (at any depth), or nullptr.
template <class Widget> Widget* FindControl(const QObject* root, int id) {
    return root->findChild<Widget*>(ControlName(id));
}

} // namespace pondix
