// The save file on disk: nothing under the name until the save is complete, an existing file
// replaced only by a complete save, links followed, FIFOs and devices written as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "saving/save_file.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& directory = ".") {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

void make_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Ends the test process if a call that must never wait does wait.
struct WaitGuard {
    WaitGuard() { alarm(10); }
    ~WaitGuard() { alarm(0); }
};

TEST(SaveFile, StoresEveryLineFeedAsCrLfUnderTheNameOnlyWhenComplete) {
    WorkingTempDir dir;
    DosTextFile file;
    ASSERT_TRUE(file.open("a.txt"));
    file.write("one\ntwo\r\n\n");
    EXPECT_TRUE(entries().empty());  // nothing that could pass for a saved article yet
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file("a.txt"), "one\r\ntwo\r\r\n\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"a.txt"});
}

TEST(SaveFile, ExistingFileStaysAsItWasUntilTheSaveEndsThenIsReplacedWithItsPermissions) {
    WorkingTempDir dir;
    make_file("old", "the previous text, longer than the new one");
    fs::permissions("old", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    DosTextFile file;
    ASSERT_TRUE(file.open("old"));
    file.write("new\n");
    EXPECT_EQ(read_file("old"), "the previous text, longer than the new one");
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file("old"), "new\r\n");
    EXPECT_EQ(fs::status("old").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), std::set<std::string>{"old"});
}

// The file takes bytes below the limit only; "abc\n" is stored as the five bytes "abc\r\n".
TEST(SaveFile, WriteFailingAtAChosenByteLeavesNothingAndTheOldFileAsItWas) {
    struct Case {
        std::size_t fail_from;
        bool saved;
    };
    for (const Case c :
         {Case{0, false}, Case{3, false}, Case{4, false}, Case{5, true}, Case{6, true}}) {
        WorkingTempDir dir;
        make_file("old", "kept");
        DosTextFile file;
        file.fail_writes_from(c.fail_from);
        for (const char* name : {"old", "new"}) {
            ASSERT_TRUE(file.open(name));
            file.write("abc\n");
            EXPECT_EQ(file.close(), c.saved) << c.fail_from;
        }
        if (c.saved) {
            EXPECT_EQ(read_file("old"), "abc\r\n") << c.fail_from;
            EXPECT_EQ(entries(), (std::set<std::string>{"old", "new"})) << c.fail_from;
        } else {
            EXPECT_EQ(read_file("old"), "kept") << c.fail_from;
            EXPECT_EQ(entries(), std::set<std::string>{"old"}) << c.fail_from;
        }
        // A failed save does not make the next one fail.
        file.fail_writes_from(DosTextFile::NEVER);
        ASSERT_TRUE(file.open("again"));
        file.write("x");
        EXPECT_TRUE(file.close()) << c.fail_from;
        EXPECT_EQ(read_file("again"), "x");
    }
}

// The name is given at the end; if it can no longer be had (a directory took it meanwhile),
// the save fails and leaves nothing of itself.
TEST(SaveFile, NameTakenByADirectoryDuringTheSaveFailsAndLeavesNothing) {
    WorkingTempDir dir;
    DosTextFile file;
    ASSERT_TRUE(file.open("x"));
    file.write("text\n");
    fs::create_directory("x");
    EXPECT_FALSE(file.close());
    EXPECT_EQ(entries(), std::set<std::string>{"x"});
    EXPECT_TRUE(fs::is_empty("x"));
}

TEST(SaveFile, SymbolicLinksAreFollowedToTheFileTheyName) {
    WorkingTempDir dir;
    fs::create_directory("sub");
    make_file("sub/real", "old");
    fs::create_symlink("sub/real", "link");
    fs::create_symlink("link", "chain");
    fs::create_symlink("../sub/missing", "sub/dangling");
    fs::create_symlink("loop_b", "loop_a");
    fs::create_symlink("loop_a", "loop_b");
    DosTextFile file;
    for (const char* name : {"link", "chain", "sub/dangling"}) {
        ASSERT_TRUE(file.open(name)) << name;
        file.write(name);
        EXPECT_TRUE(file.close()) << name;
        EXPECT_TRUE(fs::is_symlink(name)) << name;
    }
    EXPECT_EQ(read_file("sub/real"), "chain");
    EXPECT_EQ(read_file("sub/missing"), "sub/dangling");
    EXPECT_FALSE(file.open("loop_a"));
    EXPECT_EQ(entries(), (std::set<std::string>{"sub", "link", "chain", "loop_a", "loop_b"}));
    EXPECT_EQ(entries("sub"), (std::set<std::string>{"real", "dangling", "missing"}));
}

TEST(SaveFile, DeviceIsWrittenAsItIsAndItsFailureReported) {
    DosTextFile file;
    ASSERT_TRUE(file.open("/dev/full"));
    file.write("x");
    EXPECT_FALSE(file.close());
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    ASSERT_TRUE(file.open("/dev/null"));
    file.write("x");
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SaveFile, FifoWithoutAReaderFailsAtOnceAndWithOneIsWrittenLikeAFile) {
    WorkingTempDir dir;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    DosTextFile file;
    {
        WaitGuard guard;
        EXPECT_FALSE(file.open("pipe"));
    }
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    {
        WaitGuard guard;
        ASSERT_TRUE(file.open("pipe"));
        std::thread drain([&] {
            fcntl(reader, F_SETFL, 0);
            char buffer[4096];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                received.append(buffer, n);
        });
        const std::string page(100000, 'p');  // more than the pipe holds at once
        file.write(page + "\n");
        EXPECT_TRUE(file.close());
        drain.join();
    }
    ::close(reader);
    EXPECT_EQ(received, std::string(100000, 'p') + "\r\n");
    EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST(SaveFile, FifoWhoseReaderHasGoneFailsWithoutEndingTheProgram) {
    WorkingTempDir dir;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    DosTextFile file;
    ASSERT_TRUE(file.open("pipe"));
    ::close(reader);
    file.write("x");
    EXPECT_FALSE(file.close());
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Names as the fuzzers type them, kept inside a directory "root" that they must not leave.
TEST(SaveFile, NamesKeptInsideADirectoryNeverLeadOut) {
    WorkingTempDir dir;
    const fs::path outside = dir.path;
    fs::create_directory("root");
    fs::create_symlink("../up", "root/up_link");
    fs::create_symlink(outside / "absolute", "root/absolute_link");
    fs::create_symlink(outside, "root/outside_dir");
    struct Case {
        std::string typed;
        const char* lands;  // inside root; null when it cannot be opened
    };
    const Case cases[] = {{"x", "x"},
                          {"/y", "y"},
                          {"../../z", "z"},
                          {"/../w", "w"},
                          {"up_link", "up"},
                          {"absolute_link", nullptr},
                          {"outside_dir/v", nullptr},
                          {(outside / "u").string(), nullptr}};
    DosTextFile file;
    ASSERT_TRUE(file.keep_names_inside("root"));
    for (const Case& c : cases) {
        if (c.lands == nullptr) {
            EXPECT_FALSE(file.open(c.typed)) << c.typed;
            continue;
        }
        ASSERT_TRUE(file.open(c.typed)) << c.typed;
        file.write(c.typed);
        EXPECT_TRUE(file.close()) << c.typed;
        EXPECT_EQ(read_file("root/" + std::string(c.lands)), c.typed);
    }
    EXPECT_EQ(entries(), std::set<std::string>{"root"});
    // Without the confinement the same link does lead out.
    DosTextFile free;
    ASSERT_TRUE(free.open("root/up_link"));
    EXPECT_TRUE(free.close());
    EXPECT_TRUE(fs::exists("up"));
}

// Makes every open that asks for an unnamed file fail as on a file system without them.
bool refuse_unnamed_files() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags' low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where a file system has no unnamed files the save is written under a temporary name, which
// a failed write removes at once. The child process reports by its exit status.
TEST(SaveFile, WithoutUnnamedFilesATemporaryNameStandsInAndGoesOnFailure) {
    WorkingTempDir dir;
    make_file("old", "kept");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!refuse_unnamed_files()) _exit(10);
        if (::open(".", O_WRONLY | O_TMPFILE, 0600) >= 0 || errno != EOPNOTSUPP) _exit(11);
        DosTextFile file;
        if (!file.open("old")) _exit(12);
        file.write("new\n");
        if (entries().size() != 2 || read_file("old") != "kept")
            _exit(13);  // "old" and the temporary
        if (!file.close()) _exit(14);
        file.fail_writes_from(2);
        if (!file.open("fresh")) _exit(15);
        file.write("abc");
        if (entries() != std::set<std::string>{"old"}) _exit(16);  // gone before the close
        if (file.close()) _exit(17);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "this system allows no seccomp filter";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("old"), "new\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"old"});
}

}  // namespace
