#include "app/splash_window.h"

#include "platform/qt_pictures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace pondix {
namespace {

constexpr int kSplashBitmap = 102;
constexpr int kSplashMs = 5000;
// How often the clock is looked at while the splash shows; the last look comes exactly when the
// time is up.
constexpr int kCheckMs = 100;

bool IsSplashButton(const QEvent* event) {
    const auto button = static_cast<const QMouseEvent*>(event)->button();
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

void CSplashWnd::EnableSplashScreen(bool enable) {
    enabled_ = enable;
    if (enable && !reading_)
        reading_.emplace(kSplashBitmap);
}

bool CSplashWnd::IsSplashScreenEnabled() {
    return enabled_;
}

CSplashWnd* CSplashWnd::Current() {
    return current_;
}

void CSplashWnd::ShowSplashScreen(QWidget* parentFrame, Clock& clock) {
    if (!enabled_ || current_ != nullptr)
        return;
    QPixmap bitmap;
    if (reading_) {
        bitmap = reading_->Take();
        reading_.reset();
    } else {
        bitmap = PictureBitmap(kSplashBitmap);
    }
    if (bitmap.isNull())
        return;
    current_ = new CSplashWnd(parentFrame, bitmap, clock);
    current_->show();
    current_->raise();
}

CSplashWnd::CSplashWnd(QWidget* parentFrame, const QPixmap& bitmap, Clock& clock)
    : QWidget(parentFrame, Qt::SplashScreen | Qt::FramelessWindowHint), bitmap_(bitmap),
      clock_(clock), shownAtMicros_(clock.NowMicros()), frame_(parentFrame) {
    setFixedSize(bitmap_.deviceIndependentSize().toSize());
    setCursor(Qt::ArrowCursor);
    // The frame keeps the keyboard: the splash only watches it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    CenterOverFrame();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // five seconds, not a coarse timer's 5 % less
    connect(&timer_, &QTimer::timeout, this, &CSplashWnd::CheckTime);
    CheckTime();
    qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd() {
    if (current_ == this)
        current_ = nullptr;
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

void CSplashWnd::CenterOverFrame() {
    QRect area;
    if (frame_ != nullptr && frame_->isVisible()) {
        area = frame_->frameGeometry();
    } else {
        QScreen* screen = frame_ != nullptr ? frame_->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        area = screen->availableGeometry();
    }
    move(area.center() - rect().center());
}

void CSplashWnd::CheckTime() {
    const std::int64_t leftMicros =
        static_cast<std::int64_t>(kSplashMs) * 1000 - (clock_.NowMicros() - shownAtMicros_);
    if (leftMicros <= 0) {
        HideSplashScreen();
        return;
    }
    const std::int64_t leftMs = (leftMicros + 999) / 1000;
    timer_.start(static_cast<int>(std::min<std::int64_t>(leftMs, kCheckMs)));
}

void CSplashWnd::HideSplashScreen() {
    // Gone for the program at once; the object itself goes once the event that hid it is done.
    if (current_ == this)
        current_ = nullptr;
    qApp->removeEventFilter(this);
    timer_.stop();
    hide();
    if (frame_ != nullptr)
        frame_->update();
    deleteLater();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event) {
    if (current_ == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed for the key press that follows, so that no shortcut acts on it: that press
        // hides the splash and is consumed.
        event->accept();
        return true;
    case QEvent::KeyPress:
        current_->HideSplashScreen();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (!IsSplashButton(event))
            return false;
        current_->HideSplashScreen();
        return true;
    default:
        return false;
    }
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    if (PreTranslateAppMessage(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap_);
}

} // namespace pondix
