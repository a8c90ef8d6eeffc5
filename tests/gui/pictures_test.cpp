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

} // namespace
} // namespace pondix
