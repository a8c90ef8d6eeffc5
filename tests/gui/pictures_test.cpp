// The program's pictures are in the program, at the sizes the windows expect.
#include "platform/qt_pictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace pondix {
namespace {

TEST(Pictures, BitmapsHaveTheirSizes) {
    EXPECT_EQ(PictureBitmap(102).size(), QSize(520, 317)); // splash
    EXPECT_EQ(PictureBitmap(146).size(), QSize(242, 127)); // beside the instrument list
    EXPECT_EQ(PictureBitmap(166).size(), QSize(96, 160));  // beside the MIV window
    EXPECT_TRUE(PictureBitmap(999).isNull());
}

TEST(Pictures, ToolBarHasAButtonPerCommand) {
    for (const int command : {32772, 32771, 32773, 32774, 57664}) {
        const QIcon icon = ToolBarIcon(command);
        ASSERT_FALSE(icon.isNull()) << command;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 15)}) << command;
    }
}

TEST(Pictures, EveryInstrumentFamilyHasItsOwnIconInBothSizes) {
    // In image-list order: none, ORV, MIV, PEL, I/O modules, ZUN.
    const int families[] = {133, 130, 131, 132, 134, 184};
    for (const int size : {16, 32}) {
        std::vector<QImage> images;
        for (const int id : families) {
            const QPixmap pixmap = PictureIconPixmap(id, size);
            ASSERT_EQ(pixmap.size(), QSize(size, size)) << id;
            EXPECT_TRUE(PictureIcon(id).availableSizes().contains(QSize(size, size))) << id;
            images.push_back(pixmap.toImage());
        }
        for (std::size_t i = 0; i < images.size(); ++i)
            for (std::size_t j = i + 1; j < images.size(); ++j)
                EXPECT_NE(images[i], images[j]) << families[i] << " and " << families[j];
    }
    EXPECT_EQ(PictureIconPixmap(128, 32).size(), QSize(32, 32));
    EXPECT_EQ(PictureIconPixmap(128, 16).size(), QSize(16, 16));
}

// The program's icons read their pictures when first drawn; they must draw and measure as an icon
// that reads them at once (Qt's own, made here from the same files) does, in every mode.
TEST(Pictures, IconsDrawAsTheirPicturesRead) {
    for (const int id : {128, 133, 130, 184}) {
        QIcon read;
        for (const QSize& size : PictureIcon(id).availableSizes())
            read.addFile(QStringLiteral(":/pondix/icon/%1-%2.png").arg(id).arg(size.width()), size);
        ASSERT_FALSE(read.isNull()) << id;
        for (const int size : {8, 15, 16, 20, 32, 40, 48, 64}) {
            const QSize asked(size, size);
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
                const QIcon icon = PictureIcon(id); // unread, for each question
                EXPECT_EQ(icon.actualSize(asked, mode), read.actualSize(asked, mode))
                    << id << " at " << size << " mode " << mode;
                EXPECT_EQ(icon.pixmap(asked, mode).toImage(), read.pixmap(asked, mode).toImage())
                    << id << " at " << size << " mode " << mode;
                EXPECT_EQ(icon.availableSizes(mode), read.availableSizes(mode)) << id;
            }
        }
    }
    EXPECT_TRUE(PictureIcon(999).isNull());
}

} // namespace
} // namespace pondix
