/*
 * Shows a LiveTrend in a dialog. CTrendPlotView paints one band per series over a window of trend
 * seconds. CTrendDialog owns that view, a span list, a pause button and a statistics table.
 * Refresh moves the window to the newest point and refills the table unless paused. Picture stacks
 * a two-line title, a grab of the plots and a grab of the table into one image, which OnSave
 * writes as PNG through the Prompter.
 */
#include "trend/trend_dialog.h"

#include "comm/text_arguments.h"
#include "platform/prompter.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "trend/trend_axes.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pondix {

// The series of the trend, one band each, over the span that ends at the newest point.
class CTrendPlotView : public QWidget {
public:
    // Each series gets at least 140 px of height, and an empty trend still reserves one band. The
    // white Window colour only shows because auto-fill is on.
    explicit CTrendPlotView(const LiveTrend& trend, QWidget* parent)
        : QWidget(parent), trend_(trend) {
        setMinimumSize(560,
                       140 * static_cast<int>(std::max<std::size_t>(1, trend.Series().size())));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
    }
    // from and to are trend seconds; update() schedules a repaint rather than painting now.
    void SetWindow(double from, double to) {
        from_ = from;
        to_ = to;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& series = trend_.Series();
        if (series.empty())
            return;
        // The height is split evenly by integer division, so any remainder stays blank at the
        // bottom.
        const int bandHeight = height() / static_cast<int>(series.size());
        static const QColor kColours[] = {QColor(0x1f, 0x4e, 0x9c), QColor(0xc0, 0x39, 0x2b),
                                          QColor(0x1e, 0x84, 0x49)};
        for (std::size_t i = 0; i < series.size(); ++i) {
            const QRect band(0, static_cast<int>(i) * bandHeight, width(), bandHeight);
            // The insets leave 70 px on the left for value labels, 22 px above for the title and
            // 22 px below for time labels. Colours repeat once there are more series than colours.
            PaintSeries(painter, band.adjusted(70, 22, -12, -22), series[i],
                        kColours[i % std::size(kColours)]);
        }
    }

private:
    // Paints in this order: title, time grid, value grid with frame, then the line, so the line
    // lies over the grid.
    void PaintSeries(QPainter& painter, const QRect& area, const TrendSeries& series,
                     const QColor& colour) {
        painter.setPen(Qt::black);
        QString title = QString::fromStdString(series.Name());
        if (!series.Unit().empty())
            title += QStringLiteral(" (%1)").arg(QString::fromStdString(series.Unit()));
        painter.drawText(area.left(), area.top() - 6, title);

        // The span is kept above zero so x() never divides by zero.
        const double span = std::max(1e-9, to_ - from_);
        // Maps trend seconds to pixels, with from_ at the left edge and to_ at the right.
        const auto x = [&](double seconds) {
            return area.left() + (seconds - from_) / span * area.width();
        };
        const QColor grid(0xe4, 0xe4, 0xe4);
        const QFontMetrics metrics(painter.font());
        // Time ticks and grid lines at round times back from the newest point.
        const int timeTicks =
            std::max(2, area.width() / (metrics.horizontalAdvance(QStringLiteral("-00 min")) * 2));
        const double timeStep = TimeTickStep(span, timeTicks);
        for (const double back : TimeTicks(span, timeTicks)) {
            // back is zero or negative, so to_ + back walks left from the right edge.
            const int at = static_cast<int>(std::lround(x(to_ + back)));
            painter.setPen(grid);
            painter.drawLine(at, area.top(), at, area.bottom());
            painter.setPen(Qt::darkGray);
            painter.drawLine(at, area.bottom(), at, area.bottom() + 4);
            const QString text = QString::fromStdString(TimeTickText(back, timeStep));
            const int width = metrics.horizontalAdvance(text);
            // The newest tick's text ends at the plot's right edge.
            const int left = back == 0.0 ? at - width : at - width / 2;
            painter.drawText(QRect(left, area.bottom() + 5, width, metrics.height()),
                             Qt::AlignCenter, text);
        }

        double low = 0.0;
        double high = 0.0;
        bool any = false;
        for (const TrendPoint& point : series.Points()) {
            // Only points at or after the window start, and not NaN, set the value range.
            if (point.seconds < from_ || std::isnan(point.value))
                continue;
            low = any ? std::min(low, point.value) : point.value;
            high = any ? std::max(high, point.value) : point.value;
            any = true;
        }
        // With no value to show, only the frame is drawn: no value axis and no line.
        if (!any) {
            painter.setPen(QColor(0xc8, 0xc8, 0xc8));
            painter.drawRect(area);
            return;
        }
        // A flat series gets one display division of room either way; the axis then widens to
        // round values with a grid line at each.
        const double division = DivisionOfDecimals(series.Decimals());
        if (high - low < division) {
            low -= division;
            high += division;
        }
        const ValueScale scale =
            RoundValueScale(low, high, std::max(2, area.height() / (metrics.height() + 8)));
        // The widened bounds replace low and high, so the outer ticks fall exactly on the plot's
        // top and bottom edges.
        low = scale.low;
        high = scale.high;
        const auto y = [&](double value) {
            return area.bottom() - (value - low) / (high - low) * area.height();
        };
        for (const double value : scale.ticks) {
            const int at = static_cast<int>(std::lround(y(value)));
            painter.setPen(grid);
            painter.drawLine(area.left(), at, area.right(), at);
            painter.setPen(Qt::darkGray);
            painter.drawLine(area.left() - 4, at, area.left(), at);
            // Value labels are right-aligned in the left margin, ending 6 px short of the plot.
            painter.drawText(QRect(0, at - metrics.height() / 2, area.left() - 6, metrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(value, 'f', scale.decimals));
        }
        painter.setPen(QColor(0xc8, 0xc8, 0xc8));
        painter.drawRect(area);

        QPainterPath path;
        bool drawing = false;
        for (const TrendPoint& point : series.Points()) {
            if (point.seconds < from_)
                continue;
            if (std::isnan(point.value)) {
                drawing = false; // a gap in the line
                continue;
            }
            const QPointF at(x(point.seconds), y(point.value));
            // After a NaN, drawing is false, so the next point starts a new subpath with moveTo.
            if (drawing)
                path.lineTo(at);
            else
                path.moveTo(at);
            drawing = true;
        }
        painter.setPen(QPen(colour, 1.5));
        painter.drawPath(path);
    }

    // Held by reference: the trend must outlive the view.
    const LiveTrend& trend_;
    double from_ = 0.0;
    // The window runs 0 to 60 s until SetWindow is first called.
    double to_ = 60.0;
};

namespace {
// The order of these headers must match the cells array built in ShowStatistics.
const char* const kStatisticsColumns[] = {"Count", "Minimum",   "Maximum",
                                          "Mean",  "Std. dev.", "Noise (div.)"};
} // namespace

// Span items are labelled in seconds below 120 and in minutes from 120 up, and carry their seconds
// as item data. The table gets one row per series that exists now. The constructor ends with
// Refresh, so the dialog opens with its plot and table filled.
CTrendDialog::CTrendDialog(const LiveTrend& trend, Prompter& prompter, QWidget* parent)
    : QDialog(parent), trend_(trend), prompter_(prompter) {
    setObjectName(QStringLiteral("CTrendDialog"));
    setWindowTitle(tr("Trend"));
    plot_ = new CTrendPlotView(trend, this);
    plot_->setObjectName(QStringLiteral("trendPlots"));

    span_ = new QComboBox(this);
    for (const int seconds : kSpans)
        span_->addItem(seconds < 120 ? tr("%1 s").arg(seconds) : tr("%1 min").arg(seconds / 60),
                       seconds);
    // The connection is made after the list is filled, so adding the first item, which selects it,
    // does not reach SetSpanSeconds.
    connect(span_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetSpanSeconds(span_->itemData(index).toInt()); });
    pause_ = new QPushButton(tr("&Pause"), this);
    pause_->setCheckable(true);
    connect(pause_, &QPushButton::toggled, this, &CTrendDialog::SetPaused);
    auto* reset = new QPushButton(tr("&Reset statistics"), this);
    connect(reset, &QPushButton::clicked, this, &CTrendDialog::ResetStatistics);
    auto* save = new QPushButton(tr("&Save picture..."), this);
    connect(save, &QPushButton::clicked, this, &CTrendDialog::OnSave);
    auto* close = new QPushButton(tr("&Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    table_ = new QTableWidget(static_cast<int>(trend.Series().size()),
                              static_cast<int>(std::size(kStatisticsColumns)), this);
    for (int c = 0; c < table_->columnCount(); ++c)
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem(tr(kStatisticsColumns[c])));
    for (int r = 0; r < table_->rowCount(); ++r)
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::fromStdString(
                                             trend.Series()[static_cast<std::size_t>(r)].Name())));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The height is capped to the header plus one default row per series and 6 px, so the plots
    // take the rest.
    table_->setMaximumHeight(table_->horizontalHeader()->sizeHint().height() +
                             table_->rowCount() * table_->verticalHeader()->defaultSectionSize() +
                             6);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("Span:"), this));
    controls->addWidget(span_);
    controls->addWidget(pause_);
    controls->addStretch();
    controls->addWidget(reset);
    controls->addWidget(save);
    controls->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addWidget(table_);
    layout->addLayout(controls);
    Refresh();
}

// Can be called from code or by the button. The button is set only when it differs, keeping it in
// step without a second toggle. Unpausing refreshes at once, so the picture catches up with points
// that came in while paused.
void CTrendDialog::SetPaused(bool paused) {
    paused_ = paused;
    if (pause_->isChecked() != paused)
        pause_->setChecked(paused);
    if (!paused)
        Refresh();
}

// A value not in the list is still used, but the list keeps its selection. While paused, the new
// span waits for the next Refresh after unpausing.
void CTrendDialog::SetSpanSeconds(int seconds) {
    spanSeconds_ = seconds;
    const int index = span_->findData(seconds);
    if (index >= 0 && span_->currentIndex() != index)
        span_->setCurrentIndex(index);
    Refresh();
}

// Calls ShowStatistics directly rather than Refresh, so the table restarts even while paused.
void CTrendDialog::ResetStatistics() {
    statisticsFrom_ = trend_.LastSeconds();
    ShowStatistics();
}

void CTrendDialog::Refresh() {
    if (paused_)
        return;
    // Until the trend holds a full span, the window stays 0..span and the line grows from the
    // left. With a 60 s span, newest point 25 gives 0..60 and newest point 100 gives 40..100.
    const double to = std::max(trend_.LastSeconds(), static_cast<double>(spanSeconds_));
    plot_->SetWindow(to - spanSeconds_, to);
    // Records the wall-clock end of the window for the picture's title.
    shownEnd_ = QDateTime::currentDateTime();
    ShowStatistics();
}

void CTrendDialog::ShowStatistics() {
    // The later of the reset point and the span's start is used. With span 60 and newest point
    // 100, a reset at 70 counts from 70, while the default -1 or a reset at 20 counts from 40.
    const double from = std::max(statisticsFrom_, trend_.LastSeconds() - spanSeconds_);
    for (int r = 0; r < table_->rowCount(); ++r) {
        const TrendSeries& series = trend_.Series()[static_cast<std::size_t>(r)];
        const SeriesStatistics s = series.StatisticsSince(from);
        // Mean and standard deviation get one decimal more than the instrument shows, and noise is
        // whole divisions. With no points, every cell but the count is blank.
        const int decimals = std::clamp(series.Decimals(), 0, 9);
        const auto number = [&](double value, int places) {
            return s.count == 0 ? QString() : QString::number(value, 'f', places);
        };
        const QString cells[] = {
            QString::number(s.count),
            number(s.minimum, decimals),
            number(s.maximum, decimals),
            number(s.mean, decimals + 1),
            number(s.standardDeviation, decimals + 1),
            number(PeakToPeakDivisions(s, DivisionOfDecimals(decimals)), 0),
        };
        for (int c = 0; c < table_->columnCount(); ++c) {
            auto* item = table_->item(r, c);
            // Items are created, right-aligned, on the first fill and reused afterwards.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(r, c, item);
            }
            item->setText(cells[c]);
        }
    }
}

void CTrendDialog::SetInstrumentSource(std::function<TrendInstrument()> source) {
    instrument_ = std::move(source);
}

QString CTrendDialog::PictureTitle() const {
    // With no source set, a default instrument is used, and an empty serial number is shown as
    // "-".
    const TrendInstrument instrument = instrument_ ? instrument_() : TrendInstrument{};
    const std::string serial = instrument.serialNumber.empty() ? "-" : instrument.serialNumber;
    // The end falls back to now only when no unpaused refresh has recorded one. The start is the
    // end minus the span.
    const QDateTime end = shownEnd_.isValid() ? shownEnd_ : QDateTime::currentDateTime();
    const QDateTime begin = end.addSecs(-spanSeconds_);
    const QString time = QStringLiteral("HH:mm:ss");
    const std::string line1 =
        FillArguments(LoadString(str::kTrendPictureInstrument),
                      {instrument.type, std::to_string(instrument.address), serial});
    const std::string line2 =
        FillArguments(LoadString(str::kTrendPictureSpan),
                      {begin.toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
                       begin.toString(time).toStdString(), end.toString(time).toStdString(),
                       span_->currentText().toStdString()});
    // Picture splits the title at this newline into its two lines.
    return QString::fromStdString(line1 + "\n" + line2);
}

QImage CTrendDialog::Picture() {
    const QPixmap plots = plot_->grab();
    const QPixmap table = table_->grab();
    // Grabs come in device pixels, so sizes are taken device-independent and the image is scaled
    // by the plot grab's ratio.
    const qreal ratio = plots.devicePixelRatio();
    const QSize plotSize = plots.deviceIndependentSize().toSize();
    const QSize tableSize = table.deviceIndependentSize().toSize();
    QFont font = this->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QStringList lines = PictureTitle().split(QLatin1Char('\n'));
    constexpr int kMargin = 10;
    int titleWidth = 0;
    for (const QString& line : lines)
        titleWidth = std::max(titleWidth, metrics.horizontalAdvance(line));
    // Example: two lines with a line spacing of 16 give 10 + 32 = 42, so the plots start at 52.
    const int titleHeight = kMargin + static_cast<int>(lines.size()) * metrics.lineSpacing();
    // The image is as wide as the widest of the plots, the table and the bold title plus its
    // margins.
    const int width = std::max({plotSize.width(), tableSize.width(), titleWidth + 2 * kMargin});
    const int height = titleHeight + kMargin + plotSize.height() + kMargin + tableSize.height();

    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = kMargin;
    for (const QString& line : lines) {
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    y = titleHeight + kMargin;
    painter.drawPixmap(0, y, plots);
    y += plotSize.height() + kMargin;
    painter.drawPixmap(0, y, table);
    return image;
}

bool CTrendDialog::SavePicture(const QString& path) {
    return Picture().save(path, "PNG");
}

void CTrendDialog::OnSave() {
    FileChoice choice;
    choice.save = true;
    choice.filter = "PNG pictures (*.png)|*.png";
    choice.defaultExtension = "png";
    std::string path;
    // A cancelled file choice returns quietly; a failed write shows the error text with the path
    // on a second line.
    if (!prompter_.ChooseFile(ToOwnerHandle(this), choice, path))
        return;
    if (!SavePicture(QString::fromStdString(path)))
        prompter_.ShowError(ToOwnerHandle(this), LoadString(str::kPictureNotWritten) + "\n" + path);
}

} // namespace pondix
