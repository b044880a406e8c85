/*
 * Tests how the program chooses its folder, where user data lives, and how whole files are
 * replaced. ProgramFolder can be redirected by a test override, and clearing it brings back the
 * executable's own folder. ResolveProgramFolder keeps the executable folder when it is passed
 * true; when passed false, it creates the data folder and fills it with the shipped data files,
 * leaving files already there alone. WriteFileAtomically and TryWriteFileAtomically must leave
 * either the old or the new contents and no temporary file, even while RemoveLeftoverWrites runs
 * at the same time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/classes/ProgramFolder.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/classes/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    // The old value is copied into a std::string before setenv runs, because the pointer getenv
    // returned may be overwritten by it. A null value unsets the variable.
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // A variable that was absent before the guard is unset again, not set to an empty string.
    ~EnvGuard() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept; every caller here passes a string literal, which outlives the
    // guard.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Sorted, so comparisons with expected vectors do not depend on the order the directory lists its
// entries.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// An empty override clears the redirection. The expected folder always ends in '/'.
TEST(ProgramFolder, TestsCanRedirectIt) {
    TempFolder folder;
    SetProgramFolderForTests(folder.Path());
    EXPECT_EQ(ProgramFolder(), folder.Path() + "/");
    SetProgramFolderForTests("");
    // The test program's own folder is writable, so it is the program folder.
    EXPECT_EQ(ProgramFolder(), ExecutableFolder());
    EXPECT_EQ(ExecutableFolder(), fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
}

TEST(ProgramFolder, ReadOnlyExecutableFolderFallsBackToTheFilledDataFolder) {
    TempFolder exe, home;
    TempFolder::Write(exe.File("Tesk.mdb"), "database");
    TempFolder::Write(exe.File("English.lng"), "language");
    TempFolder::Write(exe.File("tesk"), "program");
    fs::permissions(exe.File("tesk"), fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directory(exe.File("subfolder"));

    // With true, the executable folder is returned and the data folder is never created.
    EXPECT_EQ(ResolveProgramFolder(exe.Path(), true, home.File("data")), exe.Path() + "/");
    EXPECT_FALSE(fs::exists(home.File("data")));

    std::string data = home.File("share/Tesk");
    EXPECT_EQ(ResolveProgramFolder(exe.Path(), false, data), data + "/");
    // Only the data files are copied; the executable "tesk" and "subfolder" are left out.
    EXPECT_EQ(FileNames(data), (std::vector<std::string>{"English.lng", "Tesk.mdb"}));
    EXPECT_EQ(TempFolder::Read(data + "/Tesk.mdb"), "database");

    // Later starts add what is missing and leave the user's files alone.
    TempFolder::Write(data + "/Tesk.mdb", "user data");
    fs::remove(data + "/English.lng");
    // The changed Tesk.mdb must survive, while the removed English.lng is copied again.
    ResolveProgramFolder(exe.Path(), false, data);
    EXPECT_EQ(TempFolder::Read(data + "/Tesk.mdb"), "user data");
    EXPECT_EQ(TempFolder::Read(data + "/English.lng"), "language");
}

// A regular file named "share" makes creating share/Tesk fail with ENOTDIR. The message carries
// that reason and notes that the executable folder is not writable.
TEST(ProgramFolder, ADataFolderThatCannotBeCreatedIsReportedWithItsReason) {
    TempFolder exe, home;
    TempFolder::Write(home.File("share"), "a file where a folder should be");
    const std::string data = home.File("share/Tesk");
    try {
        ResolveProgramFolder(exe.Path(), false, data);
        FAIL() << "no error";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "Cannot create the program folder " + data + ". Not a directory (" + exe.Path() +
                                   " is not writable)");
    }
    EXPECT_TRUE(fs::is_regular_file(home.File("share")));
}

TEST(ProgramFolder, UserDataFolderFollowsXdg) {
    {
        EnvGuard xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(UserDataFolder(), "/srv/data/Tesk/");
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", "/home/anna");
        EXPECT_EQ(UserDataFolder(), "/home/anna/.local/share/Tesk/");
    }
    {
        // A relative XDG_DATA_HOME is ignored, so HOME decides, just as when the variable is
        // unset.
        EnvGuard xdg("XDG_DATA_HOME", "relative/ignored");
        EnvGuard home("HOME", "/home/anna");
        EXPECT_EQ(UserDataFolder(), "/home/anna/.local/share/Tesk/");
    }
}

TEST(WriteFileAtomically, ReplacesWholeFilesKeepingModeAndLinks) {
    TempFolder folder;
    std::string file = folder.File("settings.xml");
    // The explicit length 8 keeps the bytes after the NUL, so the write must go by length, not by
    // C string.
    WriteFileAtomically(file, AnsiString("new\0file", 8));
    EXPECT_EQ(TempFolder::Read(file), AnsiString("new\0file", 8));

    // Mode 0640 is set here so the next replacement can be checked to keep it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    WriteFileAtomically(file, "second");
    EXPECT_EQ(TempFolder::Read(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::create_symlink(file, folder.File("link.xml"));
    // Writing through the link changes the target and leaves the link a symlink.
    WriteFileAtomically(folder.File("link.xml"), "through the link");
    EXPECT_TRUE(fs::is_symlink(folder.File("link.xml")));
    EXPECT_EQ(TempFolder::Read(file), "through the link");

    // No temporary file is left behind.
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"link.xml", "settings.xml"}));
}

TEST(WriteFileAtomically, FailuresRaiseAndLeaveTheOldFile) {
    TempFolder folder;
    fs::create_directory(folder.File("dir"));
    // One path has a missing parent and the other is a directory. Both must raise EFCreateError.
    const std::string names[] = {folder.File("missing/x.txt"), folder.File("dir")};
    for (const auto& name : names) {
        try {
            WriteFileAtomically(name, "x");
            ADD_FAILURE() << "wrote " << name;
        } catch (const EFCreateError& e) {
            // rfind at position 0 is a prefix test, because the text after ". " depends on the
            // error.
            EXPECT_EQ(e.Message().rfind("Cannot create file " + name + ". ", 0), 0u) << e.Message();
        }
    }
    EXPECT_TRUE(fs::is_directory(folder.File("dir")));
    EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"dir"}));
}

// Another start's clean-up of killed writes, again and again beside a
// running writer: a write's temporary file is held from its first moment, so
// the clean-up takes none of them and every write ends with its contents.
TEST(WriteFileAtomically, AStartsCleanUpNeverTakesAWriteInProgress) {
    TempFolder folder;
    const std::string file = folder.File("Tesk.ini");
    // Stopped and joined on every way out of the test.
    std::jthread cleanUp([&](std::stop_token Stop) {
        while (!Stop.stop_requested()) RemoveLeftoverWrites(folder.Path());
    });
    // Five hundred writes race the clean-up thread.
    constexpr int kWrites = 500;
    int failed = 0;
    std::string firstFailure;
    for (int i = 0; i < kWrites; ++i) {
        const TAtomicWrite write = TryWriteFileAtomically(file, "[General]\r\nWrite=" + std::to_string(i) + "\r\n");
        // The post-increment compares the old count, so only the first failure's reason is kept.
        if (write.Error && failed++ == 0) firstFailure = std::strerror(write.Error);
    }
    // The clean-up is stopped and joined before the checks, so it cannot touch the folder while it
    // is read.
    cleanUp.request_stop();
    cleanUp.join();
    EXPECT_EQ(failed, 0) << "first: " << firstFailure;
    // The last write, i = 499, must be the one left in the file.
    EXPECT_EQ(TempFolder::Read(file), "[General]\r\nWrite=" + std::to_string(kWrites - 1) + "\r\n");
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"Tesk.ini"});
}
