// The trend dialog offscreen over a trend fed with a known ramp: the statistics of the span shown,
// pause and reset, the span choice, and the saved picture (a PNG that shows the line).
#include "screenshot.h"
#include "scripted_prompter.h"
#include "trend/trend_dialog.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <string>

namespace pondix {
namespace {

// A missing item gives an empty string, so a cell the dialog never filled fails the comparison
// instead of dereferencing null.
QString Cell(const CTrendDialog& dialog, int row, int column) {
    const QTableWidgetItem* item = dialog.Statistics()->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Weight 100.0, 100.1, ... one point a second; the signal steady at 1.2345.
void FeedRamp(LiveTrend& trend, int from, int to) {
    // Point i lies at i seconds; the weight is formatted with one decimal, so for example i = 120
    // gives "112.0".
    for (int i = from; i < to; ++i) {
        char weight[32];
        std::snprintf(weight, sizeof weight, "%.1f", 100.0 + 0.1 * i);
        trend.Add(static_cast<double>(i), {weight, "1.2345"});
    }
}

class TrendDialogTest : public ::testing::Test {
protected:
    // Row 0 of the statistics table belongs to the weight, row 1 to the input signal.
    LiveTrend trend{{TrendSeries("Weight", "kg"), TrendSeries("Input signal", "mV/V")}};
    test::ScriptedPrompter prompter;
};

TEST_F(TrendDialogTest, StatisticsOfTheSpanShown) {
    // 181 points at 0 to 180 s.
    FeedRamp(trend, 0, 181); // three minutes
    CTrendDialog dialog(trend, prompter);
    dialog.show();
    // The first minute's span: points 120-180, weights 112.0-118.0.
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("61"));
    // Points 120 to 180 are 61 points (column 0) from 112.0 to 118.0; an even ramp gives the mean
    // (112.0 + 118.0) / 2 = 115.00.
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("112.0"));
    EXPECT_EQ(Cell(dialog, 0, 2), QStringLiteral("118.0"));
    EXPECT_EQ(Cell(dialog, 0, 3), QStringLiteral("115.00"));
    EXPECT_EQ(Cell(dialog, 0, 5), QStringLiteral("60")) << "6.0 kg in divisions of 0.1";
    // With every signal value 1.2345, columns 4 and 5 of row 1 come out zero.
    EXPECT_EQ(Cell(dialog, 1, 4), QStringLiteral("0.00000")) << "a steady signal";
    EXPECT_EQ(Cell(dialog, 1, 5), QStringLiteral("0"));

    // A 300 s span covers all 181 points, so the minimum goes back to point 0, 100.0.
    dialog.SetSpanSeconds(300);
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("181"));
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("100.0"));
}

TEST_F(TrendDialogTest, PauseHoldsThePictureAndResetStartsAgain) {
    FeedRamp(trend, 0, 30);
    CTrendDialog dialog(trend, prompter);
    dialog.show();
    dialog.SetPaused(true);
    FeedRamp(trend, 30, 40);
    // While paused a Refresh keeps the 30 points already shown.
    dialog.Refresh();
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("30")) << "paused";
    dialog.SetPaused(false);
    // Unpausing alone brings in the 10 points added meanwhile, with no Refresh call.
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("40"));

    // The reset keeps only the newest point, 39 at 103.9.
    dialog.ResetStatistics();
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("1")) << "only the newest point";
    FeedRamp(trend, 40, 45);
    dialog.Refresh();
    // Point 39 plus points 40 to 44 make 6; the minimum 103.9 is the point the reset kept.
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("6"));
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("103.9"));
}

TEST_F(TrendDialogTest, SavedPictureShowsTheLine) {
    FeedRamp(trend, 0, 60);
    CTrendDialog dialog(trend, prompter);
    dialog.resize(700, 500);
    dialog.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.png"));
    ASSERT_TRUE(dialog.SavePicture(path));
    QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Counts bluish pixels; more than 100 of them means the line was drawn.
            if (c.blue() > 120 && c.red() < 90) // the weight's line colour
                ++coloured;
        }
    }
    EXPECT_GT(coloured, 100) << "the ramp is drawn";
    // Saving into a folder that does not exist reports failure.
    EXPECT_FALSE(dialog.SavePicture(dir.filePath(QStringLiteral("no/such/dir/trend.png"))));
}

// A saved picture says what it shows: a title with the instrument, its address and serial number,
// the date and the times of the span, above the plots, and the statistics table below them.
TEST_F(TrendDialogTest, SavedPictureCarriesTheTitleAndTheStatistics) {
    FeedRamp(trend, 0, 60);
    CTrendDialog dialog(trend, prompter);
    // Type, address and serial number supplied here make up the title's first line.
    dialog.SetInstrumentSource([] { return TrendInstrument{"ORV 3", 7, "123456"}; });
    dialog.resize(700, 500);
    dialog.show();
    const QStringList title = dialog.PictureTitle().split(QLatin1Char('\n'));
    ASSERT_EQ(title.size(), 2);
    EXPECT_EQ(title[0], QStringLiteral("ORV 3, address 7, serial no. 123456"));
    const QRegularExpression span(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}, (\d{2}):(\d{2}):(\d{2}) to (\d{2}):(\d{2}):(\d{2}) \(60 s\)$)"));
    const QRegularExpressionMatch times = span.match(title[1]);
    EXPECT_TRUE(times.hasMatch()) << title[1].toStdString();
    if (times.hasMatch()) {
        const QTime from(times.captured(1).toInt(), times.captured(2).toInt(),
                         times.captured(3).toInt());
        const QTime to(times.captured(4).toInt(), times.captured(5).toInt(),
                       times.captured(6).toInt());
        // Adding a day before the modulo keeps a span across midnight right: 23:59:30 to 00:00:30
        // gives -86340 seconds, and (-86340 + 86400) % 86400 = 60.
        EXPECT_EQ((from.secsTo(to) + 86400) % 86400, 60) << "the span shown";
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.png"));
    ASSERT_TRUE(dialog.SavePicture(path));
    test::Screenshot(&dialog, "trend_dialog");
    test::KeepPicture(path, "trend_picture");
    // Converted to RGB32 like the grabs below, so pixel comparisons do not depend on the file's
    // format.
    const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    auto* plots = dialog.findChild<QWidget*>(QStringLiteral("trendPlots"));
    ASSERT_NE(plots, nullptr);
    const QImage plotImage = plots->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage tableImage =
        dialog.findChild<QTableWidget*>()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The statistics table ends the picture.
    EXPECT_EQ(picture.copy(0, picture.height() - tableImage.height(), tableImage.width(),
                           tableImage.height()),
              tableImage);
    // The plots stand below a band that holds the title's two lines of text.
    int plotTop = -1;
    // Scans down row by row for the first place, at the left edge, where the picture holds the
    // plots' grab exactly.
    for (int y = 0; y + plotImage.height() <= picture.height() && plotTop < 0; ++y) {
        if (picture.copy(0, y, plotImage.width(), plotImage.height()) == plotImage)
            plotTop = y;
    }
    ASSERT_GT(plotTop, 0) << "the plots are in the picture, below its title";
    // Room for at least two lines of text above the plots, one per title line.
    EXPECT_GE(plotTop, 2 * dialog.fontMetrics().lineSpacing());
    int dark = 0;
    // Pixels with a grey level under 100 in the band above the plots; more than 200 of them show
    // text was written there.
    for (int y = 0; y < plotTop; ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 200) << "the title is written above the plots";
}

} // namespace
} // namespace pondix
