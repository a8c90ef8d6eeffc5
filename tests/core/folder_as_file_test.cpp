// A folder chosen where a file is wanted: the readers of set-up files and program files say so
// with the system's own text for it, once, and nothing else is claimed about the "file".
#include "files/setup_file_listing.h"
#include "scripted_prompter.h"
#include "setup_file_test_support.h"
#include "upgrade/software_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace pondix {
namespace {

TEST(FolderAsFile, ReadersSayItIsAFolder) {
    test::TempDir dir;
    const std::string folder = dir.File("backups");
    std::filesystem::create_directory(folder);
    const std::vector<std::string> isAFolder = {std::strerror(EISDIR)};

    test::ScriptedPrompter prompter;
    std::string listing;
    EXPECT_NE(ListSetUpFile(folder, prompter, listing), SetUpFileResult::Ok);
    EXPECT_EQ(prompter.Texts(), isAFolder) << "set-up file";
    EXPECT_EQ(listing, "");

    prompter.Clear();
    SoftwareFile file;
    std::string info;
    EXPECT_FALSE(LoadSoftwareFile(folder, file, info, prompter, kNoOwner));
    EXPECT_EQ(prompter.Texts(), isAFolder) << "program file";
}

} // namespace
} // namespace pondix
