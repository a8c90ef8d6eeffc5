// The simulator's link to its device: it takes a free path or the stale link of a stopped
// simulator, and never replaces or removes anything of the user's.
#include "sim/bus.h"
#include "sim/pty_host.h"

#include "setup_file_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pondix::sim {
namespace {

namespace fs = std::filesystem;

TEST(SimLink, RefusesAPathThatHoldsSomethingElseAndLeavesItAlone) {
    test::TempDir dir;
    const std::string file = dir.File("notes.txt");
    test::WriteBytes(file, "my notes\n");
    const std::string folder = dir.File("folder");
    fs::create_directory(folder);
    const std::string userLink = dir.File("userlink");
    fs::create_symlink(file, userLink);
    // A link to a pseudo-terminal that exists (this test's own standard device stands in for a
    // terminal that somebody uses) is not stale either.
    const std::string liveLink = dir.File("livelink");
    fs::create_symlink("/dev/null", liveLink);

    Bus bus;
    for (const std::string& path : {file, folder, userLink, liveLink}) {
        PtyHost host(bus, {0, path, 20});
        std::string error;
        EXPECT_FALSE(host.Start(error)) << path;
        EXPECT_NE(error.find(path + ": exists and is not a link of the simulator"),
                  std::string::npos)
            << error;
        EXPECT_FALSE(host.Running());
    }
    EXPECT_EQ(test::ReadBytes(file), "my notes\n");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::read_symlink(userLink).string(), file);
    EXPECT_EQ(fs::read_symlink(liveLink).string(), "/dev/null");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 4)
        << "no temporary left behind";
}

TEST(SimLink, TakesAStaleSimulatorLinkAndRemovesOnlyItsOwn) {
    test::TempDir dir;
    const std::string link = dir.File("ttySIM0");
    fs::create_symlink("/dev/pts/999999", link); // a stopped simulator's device, long gone
    Bus bus;
    PtyHost host(bus, {0, link, 20});
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    EXPECT_EQ(fs::read_symlink(link).string(), host.SlavePath());
    host.Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    // A file the user puts at the path while the simulator serves stays when it stops.
    ASSERT_TRUE(host.Start(error)) << error;
    fs::remove(link);
    test::WriteBytes(link, "mine\n");
    host.Stop();
    EXPECT_EQ(test::ReadBytes(link), "mine\n");
}

// A simulator that was killed leaves its link naming its pseudo-terminal; the system hands the
// same number to the next pseudo-terminal made, usually the next simulator's own. The link is
// taken over all the same.
TEST(SimLink, TakesTheLinkOfAKilledSimulatorWhoseDeviceItGetsAgain) {
    test::TempDir dir;
    const std::string link = dir.File("ttySIM0");
    Bus bus;
    std::string error;
    std::string killedDevice;
    {
        PtyHost killed(bus, {0, "", 20});
        ASSERT_TRUE(killed.Start(error)) << error;
        killedDevice = killed.SlavePath();
    }
    fs::create_symlink(killedDevice, link);
    PtyHost host(bus, {0, link, 20});
    ASSERT_TRUE(host.Start(error)) << error;
    EXPECT_EQ(fs::read_symlink(link).string(), host.SlavePath());
    host.Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

} // namespace
} // namespace pondix::sim
