// The real executable saving in stream mode (keys from a pipe), where its input can end while
// a failure is on the screen: nothing of a failed save may stay on disk, and no name makes the
// reader wait.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string F2 = std::string("\0\x3c", 2);
const std::string PAST_TITLES = "  ";

// The status of a child that could not make the world it was to run in.
constexpr int NO_WORLD = 125;

// Runs the reader in `directory` with `keys` as its whole input, once `world` is made in its
// process (NO_WORLD when it cannot be); its exit status, or nothing when it was still running
// after ten seconds (it is then killed).
std::optional<int> run_reader(
    const fs::path& directory, const std::string& keys, bool (*world)() = [] { return true; }) {
    int input[2];
    if (pipe(input) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        if (!world()) _exit(NO_WORLD);
        dup2(input[0], STDIN_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(input[1]);
        if (chdir(directory.c_str()) == 0)
            execl(LINKPAPER_BINARY, LINKPAPER_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    const bool written =
        write(input[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    close(input[1]);
    int status = 0;
    for (int tick = 0; tick < 200; ++tick) {
        if (waitpid(child, &status, WNOHANG) == child) {
            if (!written || !WIFEXITED(status)) return std::nullopt;
            return WEXITSTATUS(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
}

// A 16 KiB memory file system, as a nearly full disk; only root may mount one.
struct SmallDisk {
    TempDir dir;
    bool mounted = false;
    SmallDisk() {
        mounted = geteuid() == 0 && mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=16k") == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
    }
};

TEST(SaveProcess, DiskFullWhileSavingLeavesNoFileWhenTheInputEndsAtTheMessage) {
    SmallDisk disk;
    if (!disk.mounted) GTEST_SKIP() << "needs root to mount a small file system";
    std::ofstream(disk.dir.file("kept")) << "the old text";
    // Fillers C, the MIDI lesson, is larger than the disk; the input ends at the failure.
    EXPECT_EQ(run_reader(disk.dir.path, PAST_TITLES + "fc" + F2 + "fresh\r"), 0);
    EXPECT_EQ(run_reader(disk.dir.path, PAST_TITLES + "fc" + F2 + "kept\r"), 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.dir.path))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"kept"});
    EXPECT_EQ(read_file(disk.dir.file("kept")), "the old text");
    // A short article still fits, and replaces the old file.
    EXPECT_EQ(run_reader(disk.dir.path, PAST_TITLES + "sc" + F2 + "kept\r"), 0);
    EXPECT_TRUE(read_file(disk.dir.file("kept")).starts_with("Saved from LinkPaper Magazine"));
}

// A chroot or a small container: /proc hidden under an empty file system.
bool without_proc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, "size=4k") == 0;
}

// The address sanitizer reads its options and ends with its leak check through /proc.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool NEEDS_PROC = true;
#else
constexpr bool NEEDS_PROC = false;
#endif

TEST(SaveProcess, WithoutProcArticlesAreSavedOverAnOldFileAndUnderANewName) {
    if (NEEDS_PROC) GTEST_SKIP() << "a sanitizer build cannot run without /proc";
    TempDir dir;
    std::ofstream(dir.file("kept")) << "the old text";
    const auto status =
        run_reader(dir.path, PAST_TITLES + "sc" + F2 + "kept\r" + F2 + "fresh\r", without_proc);
    if (status == NO_WORLD) GTEST_SKIP() << "needs root and mount namespaces to hide /proc";
    EXPECT_EQ(status, 0);
    for (const char* name : {"kept", "fresh"})
        EXPECT_TRUE(read_file(dir.file(name)).starts_with("Saved from LinkPaper Magazine")) << name;
}

bool as_nobody() {
    const passwd* user = getpwnam("nobody");
    return user != nullptr && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 &&
           setuid(user->pw_uid) == 0;
}

// As `echo x > shared` would let it: a file it may write, in a directory of root's that it may
// not, with a second name. Both names show the article; root still owns the file.
TEST(SaveProcess, AnUnprivilegedUserSavesOverAFileOfRootsInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make the files and become nobody";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    std::ofstream(dir.file("shared")) << "the old text";
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 0666), 0);
    ASSERT_EQ(link(dir.file("shared").c_str(), dir.file("second").c_str()), 0);
    const auto status = run_reader(dir.path, PAST_TITLES + "sc" + F2 + "shared\r", as_nobody);
    if (status == NO_WORLD) GTEST_SKIP() << "there is no user nobody to become";
    EXPECT_EQ(status, 0);
    for (const char* name : {"shared", "second"})
        EXPECT_TRUE(read_file(dir.file(name)).starts_with("Saved from LinkPaper Magazine")) << name;
    struct stat status_after {};
    ASSERT_EQ(stat(dir.file("shared").c_str(), &status_after), 0);
    EXPECT_EQ(status_after.st_uid, 0u);
}

TEST(SaveProcess, FifoWithoutAReaderIsReportedAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(run_reader(dir.path, PAST_TITLES + "fc" + F2 + "pipe\rk\x1bri"), 0);
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
}

}  // namespace
