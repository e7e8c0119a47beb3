// The save file on disk: nothing under the name until the save is complete, an existing file
// replaced only by a complete save where nothing of it is lost and written in place otherwise,
// links followed, FIFOs and devices written as they are.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// The usual mask, which a mode copied through a new file's creation would lose bits to.
struct UsualMask {
    mode_t previous = umask(022);
    ~UsualMask() { umask(previous); }
};

TEST(SaveFile, ExistingFileStaysAsItWasUntilTheSaveEndsThenIsReplacedWithItsPermissions) {
    WorkingTempDir dir;
    const UsualMask mask;
    make_file("old", "the previous text, longer than the new one");
    ASSERT_EQ(chmod("old", 0666), 0);
    const ino_t before = status_of("old").st_ino;
    DosTextFile file;
    ASSERT_TRUE(file.open("old"));
    file.write("new\n");
    EXPECT_EQ(read_file("old"), "the previous text, longer than the new one");
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file("old"), "new\r\n");
    EXPECT_EQ(status_of("old").st_mode & 07777, 0666u);
    EXPECT_NE(status_of("old").st_ino, before);  // a new file took its place
    EXPECT_EQ(entries(), std::set<std::string>{"old"});
}

TEST(SaveFile, ANewFileHasTheUsualMode) {
    WorkingTempDir dir;
    const UsualMask mask;
    DosTextFile file;
    ASSERT_TRUE(file.open("new"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(status_of("new").st_mode & 07777, 0644u);
}

// Where a new file would lose something of the old one, the old one is written in place: a
// second name would keep the old text, extended attributes (ACLs, labels) would be dropped.
void save_in_place(const std::string& name) {
    const ino_t before = status_of(name).st_ino;
    DosTextFile file;
    ASSERT_TRUE(file.open(name)) << name;
    file.write("new\n");
    EXPECT_TRUE(file.close()) << name;
    EXPECT_EQ(read_file(name), "new\r\n");
    EXPECT_EQ(status_of(name).st_ino, before) << name;
}

TEST(SaveFile, AFileWithASecondNameIsWrittenInPlaceSoBothNamesShowTheNewArticle) {
    WorkingTempDir dir;
    make_file("big", "the old article, longer than the new one");
    ASSERT_EQ(link("big", "big.hardlink"), 0);
    save_in_place("big");
    EXPECT_EQ(read_file("big.hardlink"), "new\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"big", "big.hardlink"}));
}

TEST(SaveFile, AFileWithExtendedAttributesIsWrittenInPlaceAndKeepsThem) {
    WorkingTempDir dir;
    make_file("noted", "the old article");
    if (setxattr("noted", "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    save_in_place("noted");
    char note[8] = {};
    EXPECT_EQ(getxattr("noted", "user.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "kept");
    EXPECT_EQ(entries(), std::set<std::string>{"noted"});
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

// Renames a file back and forth in a directory of its own while it lives, as other programs on
// the machine do at any time (other tests, run at once).
struct RenamesElsewhere {
    TempDir dir;
    std::atomic<bool> stop = false;
    std::thread renamer;
    RenamesElsewhere() {
        make_file(dir.file("a"), "");
        renamer = std::thread([this] {
            const std::string a = dir.file("a"), b = dir.file("b");
            while (!stop) {
                std::rename(a.c_str(), b.c_str());
                std::rename(b.c_str(), a.c_str());
            }
        });
    }
    ~RenamesElsewhere() {
        stop = true;
        renamer.join();
    }
};

// Names as the fuzzers type them, kept inside a directory "root" that they must not leave,
// whatever is renamed elsewhere meanwhile (a lookup through ".." that is kept inside a
// directory is refused for the moment when anything is renamed anywhere during it).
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
    const RenamesElsewhere renames;
    for (int round = 0; round < 50; ++round) {
        for (const Case& c : cases) {
            if (c.lands == nullptr) {
                EXPECT_FALSE(file.open(c.typed)) << c.typed;
                continue;
            }
            ASSERT_TRUE(file.open(c.typed)) << c.typed << " in round " << round;
            file.write(c.typed);
            EXPECT_TRUE(file.close()) << c.typed;
            EXPECT_EQ(read_file("root/" + std::string(c.lands)), c.typed);
        }
    }
    EXPECT_EQ(entries(), std::set<std::string>{"root"});
    // Without the confinement the same link does lead out.
    DosTextFile free;
    ASSERT_TRUE(free.open("root/up_link"));
    EXPECT_TRUE(free.close());
    EXPECT_TRUE(fs::exists("up"));
}

// The worlds a save is tried in, each made in a child process and false where it cannot be made
// here (they need root, or a kernel that allows them).
using World = std::vector<std::function<bool()>>;

// Makes the call `number` fail with `error` whenever its argument `argument` has any of `bits`
// set, as a kernel or file system that lacks the feature would.
bool refuse_call(unsigned number, unsigned argument, std::uint32_t bits, int error) {
    const auto low_half =
        static_cast<std::uint32_t>(offsetof(seccomp_data, args) + argument * sizeof(std::uint64_t));
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low_half),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A file system without files that have no name.
bool without_unnamed_files() {
    return refuse_call(__NR_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP);
}

// A kernel before 6.10 to an unprivileged user: a file without a name is linked only through
// /proc.
bool without_links_by_descriptor() { return refuse_call(__NR_linkat, 4, AT_EMPTY_PATH, ENOENT); }

// No file made under a temporary name: a save may only link a file without a name.
bool without_temporary_names() { return refuse_call(__NR_openat, 2, O_EXCL, EACCES); }

bool own_mount_namespace() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A chroot or a small container: /proc hidden under an empty file system.
bool without_proc() {
    return own_mount_namespace() && mount("none", "/proc", "tmpfs", 0, "size=4k") == 0 &&
           access("/proc/self/fd", F_OK) != 0;
}

const passwd* nobody() { return getpwnam("nobody"); }

bool as_nobody() {
    const passwd* user = nobody();
    return user != nullptr && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 &&
           setuid(user->pw_uid) == 0;
}

enum class Outcome { SAVED, NOT_OPENED, NOT_STORED, NO_WORLD, ENDED_ABNORMALLY };

const std::string NEW_TEXT = "new\n";
const std::string NEW_STORED = "new\r\n";

// Saves NEW_TEXT as `name` in a child process, in `world`, with the call `failing_call` failing.
Outcome save_in_child(const World& world, const std::string& name,
                      std::size_t failing_call = DosTextFile::NEVER) {
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& make : world)
            if (!make()) _exit(static_cast<int>(Outcome::NO_WORLD));
        DosTextFile file;
        file.fail_call(failing_call);
        if (!file.open(name)) _exit(static_cast<int>(Outcome::NOT_OPENED));
        file.write(NEW_TEXT);
        _exit(static_cast<int>(file.close() ? Outcome::SAVED : Outcome::NOT_STORED));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Outcome::ENDED_ABNORMALLY;
    return static_cast<Outcome>(WEXITSTATUS(status));
}

// Without /proc the file without a name is linked by its descriptor (no temporary name is
// needed for that), and where the kernel allows that only through /proc, a temporary name
// stands in for it.
TEST(SaveFile, ASaveNeedsNoProc) {
    struct Case {
        const char* what;
        World world;
    };
    const Case cases[] = {
        {"/proc hidden", {without_proc}},
        {"/proc hidden and temporary names refused", {without_proc, without_temporary_names}},
        {"links by descriptor refused", {without_links_by_descriptor}},
        {"/proc hidden and links by descriptor refused",
         {without_proc, without_links_by_descriptor}},
    };
    for (const Case& c : cases) {
        WorkingTempDir dir;
        make_file("old", "kept");
        for (const char* name : {"old", "fresh"}) {
            const Outcome outcome = save_in_child(c.world, name);
            if (outcome == Outcome::NO_WORLD)
                GTEST_SKIP() << "no " << c.what << " here: it needs root and mount namespaces";
            EXPECT_EQ(outcome, Outcome::SAVED) << c.what << ", " << name;
            EXPECT_EQ(read_file(name), NEW_STORED) << c.what << ", " << name;
        }
        EXPECT_EQ(entries(), (std::set<std::string>{"old", "fresh"})) << c.what;
    }
}

// However long the name, the temporary one beside it fits, in every way a file gets its name.
TEST(SaveFile, ANameOf250BytesReachedThroughASymbolicLinkIsSaved) {
    const std::string existing(250, 'e');
    const std::string fresh(250, 'f');
    const World worlds[] = {{}, {without_unnamed_files}, {without_links_by_descriptor}};
    for (const World& world : worlds) {
        WorkingTempDir dir;
        make_file(existing, "old");
        fs::create_symlink(existing, "to_existing");
        fs::create_symlink(fresh, "to_fresh");
        for (const char* link : {"to_existing", "to_fresh"}) {
            const Outcome outcome = save_in_child(world, link);
            if (outcome == Outcome::NO_WORLD)
                GTEST_SKIP() << "this system allows no seccomp filter";
            EXPECT_EQ(outcome, Outcome::SAVED) << link << " in world " << &world - worlds;
            EXPECT_EQ(read_file(link), NEW_STORED) << link << " in world " << &world - worlds;
        }
        EXPECT_EQ(entries(), (std::set<std::string>{existing, fresh, "to_existing", "to_fresh"}));
    }
}

bool protected_regular() { return read_file("/proc/sys/fs/protected_regular") != "0\n"; }

// An unprivileged user saves over a file as `echo x > file` would let it, and a file keeps its
// owner: where the directory takes no new file, or the owner cannot be given to one, the file
// is written in place.
TEST(SaveFile, AnUnprivilegedUserSavesOverEveryFileItMayWriteAndTheOwnerStays) {
    const passwd* user = nobody();
    if (geteuid() != 0 || user == nullptr) GTEST_SKIP() << "needs root and a user nobody";
    enum class Expect { IN_PLACE, REPLACED, REFUSED };
    constexpr uid_t ROOT = 0;
    constexpr uid_t THIRD = 4242;  // neither root nor nobody
    struct Case {
        const char* what;
        mode_t directory_mode;
        uid_t owner;
        mode_t file_mode;
        Expect expect;
    };
    const Case cases[] = {
        {"its own file in a directory of root's", 0755, user->pw_uid, 0644, Expect::IN_PLACE},
        {"root's world-writable file in a directory of root's", 0755, ROOT, 0666, Expect::IN_PLACE},
        {"root's world-writable file in a world-writable directory", 0777, ROOT, 0666,
         Expect::IN_PLACE},
        {"its own file in a world-writable directory", 0777, user->pw_uid, 0644, Expect::REPLACED},
        {"root's file that only root may write", 0777, ROOT, 0644, Expect::REFUSED},
        // A shared sticky directory such as /tmp: the kernel may keep others' files from it.
        {"a third user's world-writable file in a sticky directory", 01777, THIRD, 0666,
         protected_regular() ? Expect::REFUSED : Expect::IN_PLACE},
    };
    for (const Case& c : cases) {
        WorkingTempDir dir;
        ASSERT_EQ(chmod(".", 0711), 0);
        fs::create_directory("sub");
        ASSERT_EQ(chmod("sub", c.directory_mode), 0);
        make_file("sub/file", "the old article");
        ASSERT_EQ(chown("sub/file", c.owner, c.owner), 0);
        ASSERT_EQ(chmod("sub/file", c.file_mode), 0);
        const struct stat before = status_of("sub/file");
        const Outcome outcome = save_in_child({as_nobody}, "sub/file");
        const struct stat after = status_of("sub/file");
        if (c.expect == Expect::REFUSED) {
            EXPECT_EQ(outcome, Outcome::NOT_OPENED) << c.what;
            EXPECT_EQ(read_file("sub/file"), "the old article") << c.what;
        } else {
            EXPECT_EQ(outcome, Outcome::SAVED) << c.what;
            EXPECT_EQ(read_file("sub/file"), NEW_STORED) << c.what;
        }
        EXPECT_EQ(after.st_ino == before.st_ino, c.expect != Expect::REPLACED) << c.what;
        EXPECT_EQ(after.st_uid, c.owner) << c.what;
        EXPECT_EQ(after.st_mode & 07777, c.file_mode) << c.what;
        EXPECT_EQ(entries("sub"), std::set<std::string>{"file"}) << c.what;
    }
}

// No new file can be renamed over a file mounted there (a bind mount, as containers have for
// their /etc/hosts): that one is written in place.
TEST(SaveFile, AFileMountedOverANameIsWrittenInPlace) {
    WorkingTempDir dir;
    make_file("source", "the old article");
    make_file("target", "under the mount");
    const Outcome outcome =
        save_in_child({own_mount_namespace,
                       [] { return mount("source", "target", nullptr, MS_BIND, nullptr) == 0; }},
                      "target");
    if (outcome == Outcome::NO_WORLD) GTEST_SKIP() << "needs root and mount namespaces";
    EXPECT_EQ(outcome, Outcome::SAVED);
    EXPECT_EQ(read_file("source"), NEW_STORED);
    EXPECT_EQ(read_file("target"), "under the mount");
    EXPECT_EQ(entries(), (std::set<std::string>{"source", "target"}));
}

// Where no new file can be made for want of room (no inodes left), the old file is not risked
// by writing it in place: the save cannot be opened.
TEST(SaveFile, AnOldFileIsNotWrittenInPlaceWhenNoNewFileFitsBesideIt) {
    WorkingTempDir dir;
    make_file("old", "kept");
    const auto no_room = [] {
        return refuse_call(__NR_openat, 2, O_TMPFILE & ~O_DIRECTORY, ENOSPC);
    };
    const Outcome outcome = save_in_child({no_room}, "old");
    if (outcome == Outcome::NO_WORLD) GTEST_SKIP() << "this system allows no seccomp filter";
    EXPECT_EQ(outcome, Outcome::NOT_OPENED);
    EXPECT_EQ(read_file("old"), "kept");
}

// Where the file system has no files without a name, a failure at any call of the save leaves
// no file that was not there before, and the old file as it was until it has been replaced.
TEST(SaveFile, UnderATemporaryNameAFailureAtAnyCallLeavesNoNewFile) {
    for (const std::string name : {"old", "fresh"}) {
        std::vector<std::string> old_after;  // the old file after each failure, in order
        for (std::size_t call = 0; call < 20; ++call) {
            WorkingTempDir dir;
            make_file("old", "kept");
            const Outcome outcome = save_in_child({without_unnamed_files}, name, call);
            if (outcome == Outcome::NO_WORLD)
                GTEST_SKIP() << "this system allows no seccomp filter";
            if (outcome == Outcome::SAVED) break;
            ASSERT_EQ(outcome, Outcome::NOT_STORED) << name << ", call " << call;
            EXPECT_EQ(entries(), std::set<std::string>{"old"}) << name << ", call " << call;
            old_after.push_back(read_file("old"));
        }
        // The calls: make the file, write, sync it, rename, sync the directory; only a failure
        // of the last comes after the old file has been replaced.
        ASSERT_EQ(old_after.size(), 5u) << name;
        for (std::size_t call = 0; call + 1 < old_after.size(); ++call)
            EXPECT_EQ(old_after[call], "kept") << name << ", call " << call;
        EXPECT_EQ(old_after.back(), name == "old" ? NEW_STORED : "kept") << name;
    }
}

}  // namespace
