// The settings store over QSettings, in a folder of the test's own.
#include "platform/qt_settings_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace pondix {
namespace {

class QtSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Both formats' user-scope path points at the test's own folder, so each test starts with
        // no stored values and writes nothing to the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }

    QTemporaryDir dir_;
};

TEST_F(QtSettingsStoreTest, ValuesSurviveTheStore) {
    {
        // The inner block ends this store's life before the file is looked for and a second store
        // reads, so the values are checked after the first store is gone.
        QtSettingsStore store;
        EXPECT_FALSE(store.Contains("Comm Param", "Baud"));
        EXPECT_EQ(store.GetInt("Comm Param", "Baud", 9600), 9600);
        EXPECT_EQ(store.GetText("Comm Param", "Parity", ""), "");

        store.SetInt("Comm Param", "Baud", 19200);
        store.SetText("Comm Param", "Parity", "E");
        store.SetText("Comm Param", "Com Port", "/dev/ttyUSB0");
        store.SetInt("Instr to view", "17", 1);
    }
    // Kept where QSettings("Karvell", "Pondix") keeps them.
    EXPECT_TRUE(QFile::exists(dir_.path() + "/Karvell/Pondix.conf"));

    QtSettingsStore store;
    EXPECT_TRUE(store.Contains("Comm Param", "Baud"));
    EXPECT_EQ(store.GetInt("Comm Param", "Baud", 9600), 19200);
    // An integer set with SetInt reads back through GetText as its decimal text, e.g. 19200 gives
    // "19200".
    EXPECT_EQ(store.GetText("Comm Param", "Baud", ""), "19200");
    EXPECT_EQ(store.GetText("Comm Param", "Parity", ""), "E");
    EXPECT_EQ(store.GetText("Comm Param", "Com Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(store.GetInt("Instr to view", "17", 0), 1);
    // Sections keep their values apart.
    EXPECT_FALSE(store.Contains("Instr to view", "Baud"));
    EXPECT_FALSE(store.Contains("Comm Param", "17"));
}

TEST_F(QtSettingsStoreTest, TextThatIsNoNumberReadsAsTheDefault) {
    QtSettingsStore store;
    store.SetText("Comm Param", "Com Port", "/dev/ttyS0");
    store.SetText("Comm Param", "Additional rec. timeout", "");
    // This store stays alive while a second one reads, so its values are written out first.
    store.Sync();
    QtSettingsStore again;
    // Text that is no number, such as "/dev/ttyS0" or the empty text, gives GetInt's default (1
    // and 0 here), yet the key still counts as present for Contains.
    EXPECT_EQ(again.GetInt("Comm Param", "Com Port", 1), 1);
    EXPECT_EQ(again.GetInt("Comm Param", "Additional rec. timeout", 0), 0);
    EXPECT_TRUE(again.Contains("Comm Param", "Com Port"));
}

} // namespace
} // namespace pondix
