#pragma once
// CTrendDialog: the live values of an instrument window over the last minutes, each series on a
// plot of its own with the instrument's decimals and unit, and the statistics of the span shown
// (count, minimum, maximum, mean, standard deviation and the peak-to-peak noise in display
// divisions). The window feeds the trend from its own poll; the dialog only shows it. Pause
// freezes the picture while the poll goes on; the picture can be saved as PNG, headed by the
// instrument and the time span and followed by the statistics.
#include "trend/live_trend.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace pondix {

class CTrendPlotView;
class Prompter;

// The instrument a trend belongs to, as its window knows it.
struct TrendInstrument {
    std::string type; // "ORV 3"
    int address = 0;
    std::string serialNumber; // as the window shows it
};

class CTrendDialog : public QDialog {
    Q_OBJECT
public:
    // The spans that can be shown, in seconds.
    static constexpr int kSpans[] = {60, 120, 300, 600, 1800};

    CTrendDialog(const LiveTrend& trend, Prompter& prompter, QWidget* parent = nullptr);

    // The trend has new points: the picture and the statistics follow unless paused.
    void Refresh();
    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    void SetSpanSeconds(int seconds);
    int SpanSeconds() const { return spanSeconds_; }
    // The statistics start again from the newest point.
    void ResetStatistics();
    // Where the picture's title finds the instrument (asked when a picture is made).
    void SetInstrumentSource(std::function<TrendInstrument()> source);
    // The picture's title: the instrument's line, then the date and the times of the span.
    QString PictureTitle() const;
    // The title, the plots and the statistics table as one picture.
    QImage Picture();
    // Writes Picture() as a PNG file; false when it could not be written.
    bool SavePicture(const QString& path);
    // The statistics table as shown: one row per series.
    const QTableWidget* Statistics() const { return table_; }

private:
    void OnSave();
    void ShowStatistics();

    const LiveTrend& trend_;
    Prompter& prompter_;
    CTrendPlotView* plot_ = nullptr;
    QTableWidget* table_ = nullptr;
    QComboBox* span_ = nullptr;
    QPushButton* pause_ = nullptr;
    bool paused_ = false;
    int spanSeconds_ = kSpans[0];
    double statisticsFrom_ = -1.0; // seconds; the span's start when lower
    std::function<TrendInstrument()> instrument_;
    QDateTime shownEnd_; // the wall-clock time of the newest point shown
};

} // namespace pondix
