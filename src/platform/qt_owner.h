#pragma once
// Owner handles for widgets: the core passes owners on as opaque handles, the user interface
// turns its widgets into handles and the prompter turns them back.
#include "platform/owner.h"

#include <QWidget>

namespace pondix {

inline OwnerHandle ToOwnerHandle(QWidget* widget) {
    return reinterpret_cast<OwnerHandle>(widget);
}

inline QWidget* ToWidget(OwnerHandle owner) {
    return reinterpret_cast<QWidget*>(owner);
}

} // namespace pondix
