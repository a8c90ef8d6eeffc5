#pragma once
// Acting on a modal dialog that the code under test is about to run: the action is queued before
// the code opens the dialog and runs as soon as the dialog is the active modal widget.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pondix::test {

template <class Dialog>
void OnNextModal(std::function<void(Dialog*)> action, int deadlineMs = 5000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, deadlineMs] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (clock->elapsed() > deadlineMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className() << " appeared";
        }
    });
    timer->start(10);
}

} // namespace pondix::test
