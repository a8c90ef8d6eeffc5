#pragma once
// The splash window: the program's bitmap 102 over the main frame for five seconds after start
// (measured on the program's clock),
// or until the user presses a key or a mouse button anywhere in the program. That press only
// hides the splash; it does nothing else.
#include "platform/clock.h"
#include "platform/qt_pictures.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace pondix {

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    // Whether the splash is wanted at all (off until start-up asks for it). A wanted splash has
    // its bitmap read at once, on a thread of its own, while the frame is built.
    static void EnableSplashScreen(bool enable = true);
    static bool IsSplashScreenEnabled();
    // Shows the splash owned by parentFrame, unless it is not wanted or one is showing already.
    // Its five seconds are measured on clock, which outlives the frame.
    static void ShowSplashScreen(QWidget* parentFrame, Clock& clock);
    // Sees every event of the program while the splash shows: a key, system key or mouse button
    // press hides it and is consumed (true).
    static bool PreTranslateAppMessage(QEvent* event);
    // The splash showing now, or nullptr.
    static CSplashWnd* Current();

    ~CSplashWnd() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd(QWidget* parentFrame, const QPixmap& bitmap, Clock& clock);
    void CenterOverFrame();
    // Hides the splash once its time is up on the clock, or looks again a little later.
    void CheckTime();
    void HideSplashScreen();

    QPixmap bitmap_;
    Clock& clock_;
    std::int64_t shownAtMicros_ = 0;
    QTimer timer_;
    QPointer<QWidget> frame_;

    static inline CSplashWnd* current_ = nullptr;
    static inline bool enabled_ = false;
    // The bitmap being read for the next splash, if one is.
    static inline std::optional<PictureBitmapReading> reading_;
};

} // namespace pondix
