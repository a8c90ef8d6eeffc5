// The splash over a real frame, offscreen: shown when wanted, once, and hidden by the first key
// or mouse press, which reaches nothing else.
#include "app/splash_window.h"

#include "platform/qt_pictures.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace pondix {
namespace {

int VisibleSplashes() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CSplashWnd*>(w) != nullptr && w->isVisible())
            ++count;
    return count;
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&frame_);
        edit_ = new QLineEdit(&frame_);
        button_ = new QPushButton(QStringLiteral("Button"), &frame_);
        layout->addWidget(edit_);
        layout->addWidget(button_);
        quit_ = new QAction(&frame_);
        quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        frame_.addAction(quit_);
        frame_.resize(800, 600);
        frame_.show();
        frame_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
        edit_->setFocus();
        CSplashWnd::EnableSplashScreen(true);
    }
    void TearDown() override {
        delete CSplashWnd::Current();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CSplashWnd::EnableSplashScreen(false);
    }

    test::VirtualClock clock_;
    QWidget frame_;
    QLineEdit* edit_ = nullptr;
    QPushButton* button_ = nullptr;
    QAction* quit_ = nullptr;
};

TEST_F(SplashTest, NotWantedShowsNone) {
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(VisibleSplashes(), 0);
}

TEST_F(SplashTest, ShowsTheBitmapOnceCentredOverTheFrame) {
    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(520, 317));
    EXPECT_LE((splash->geometry().center() - frame_.frameGeometry().center()).manhattanLength(), 2);
    // Painted as the bitmap stands.
    EXPECT_EQ(splash->grab().toImage().convertToFormat(QImage::Format_RGB32),
              PictureBitmap(102).toImage().convertToFormat(QImage::Format_RGB32));

    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    EXPECT_EQ(CSplashWnd::Current(), splash);
    EXPECT_EQ(VisibleSplashes(), 1);
}

TEST_F(SplashTest, KeyPressHidesItAndGoesNowhereElse) {
    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QTest::keyClick(edit_, Qt::Key_A);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(VisibleSplashes(), 0);
    EXPECT_EQ(edit_->text(), QString());

    QTest::keyClick(edit_, Qt::Key_B); // with the splash gone, keys work as usual
    EXPECT_EQ(edit_->text(), QStringLiteral("b"));
}

TEST_F(SplashTest, ShortcutKeyHidesItWithoutActing) {
    QSignalSpy triggered(quit_, &QAction::triggered);
    QTest::keyClick(edit_, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(triggered.count(), 1); // the shortcut works here
    triggered.clear();

    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    // The offscreen platform activates every window it shows; a desktop leaves the frame active.
    frame_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QTest::keyClick(edit_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(triggered.count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame_.activateWindow(); // offscreen, the gone splash's window keeps the focus
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &frame_; }));
    QTest::keyClick(edit_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(SplashTest, MousePressHidesItWithoutClicking) {
    QSignalSpy clicked(button_, &QPushButton::clicked);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        CSplashWnd::ShowSplashScreen(&frame_, clock_);
        ASSERT_NE(CSplashWnd::Current(), nullptr);
        QTest::mouseClick(button_, button);
        EXPECT_EQ(CSplashWnd::Current(), nullptr) << button;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(SplashTest, GoesByItselfAfterFiveSeconds) {
    CSplashWnd::ShowSplashScreen(&frame_, clock_);
    QPointer<CSplashWnd> splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    // A millisecond short of five seconds on its clock it stays: the splash looks at the clock at
    // least every 100 ms of the event loop, so 300 ms give it several looks.
    clock_.Advance(4'999'000);
    QTest::qWait(300);
    EXPECT_FALSE(splash.isNull());
    EXPECT_EQ(CSplashWnd::Current(), splash.data());
    clock_.Advance(1'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000)); // hidden and destroyed
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

} // namespace
} // namespace pondix
