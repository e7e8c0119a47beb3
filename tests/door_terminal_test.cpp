// The door on a board that runs it on the caller's pseudo terminal (tmux here): each key counts
// at once and unechoed, Ctrl-C is a key, and the terminal has its own modes back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "tests/temp_dir.h"
#include "tests/tmux_session.h"

namespace {

// Plain text of the first title screen, and of the one a key brings.
constexpr const char* FIRST_TITLE = "________________";
constexpr const char* SECOND_TITLE = "Written by its readers";

// The door between two looks at the terminal's modes, in a pane of its own.
class DoorOnATerminal {
public:
    explicit DoorOnATerminal(const std::string& arguments)
        : tmux_(script(arguments), 80, 25, "xterm-256color") {}

    const TmuxSession& tmux() const { return tmux_; }
    // The door itself: the child of the script's shell.
    pid_t door_pid() const { return TmuxSession::child_of(tmux_.command_pid()); }
    std::string modes_now() const { return run_command("stty -a < " + tmux_.format("#{pane_tty}")); }
    // The door's status once the script has ended, and whether the modes after it are the ones
    // before it.
    std::string door_status() const { return tmux_.status() == "0" ? trimmed("door_status") : ""; }
    bool modes_given_back() const {
        const std::string before = trimmed("before");
        return !before.empty() && before == trimmed("after");
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    std::string script(const std::string& arguments) const {
        const std::string path = dir_.file("door.sh");
        std::ofstream(path) << "stty -g > " << dir_.file("before") << "\n"
                            << LINKPAPER_DOOR << " " << arguments << "\n"
                            << "echo $? > " << dir_.file("door_status") << "\n"
                            << "stty -g > " << dir_.file("after") << "\n";
        return "sh " + path;
    }
    std::string trimmed(const std::string& name) const {
        std::string text = read_file(dir_.file(name));
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    TempDir dir_;  // before the session, whose command is a script in it
    TmuxSession tmux_;
};

TEST(DoorOnATerminal, KeysCountAtOnceUnechoedAndCtrlCIsAKey) {
    DoorOnATerminal door("--idle 60");
    ASSERT_TRUE(door.tmux().wait_for(FIRST_TITLE));
    const std::string modes = door.modes_now();
    for (const char* mode : {"-icanon", "-echo ", "-isig"})
        EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
    // Ctrl-C reaches the door as a key, which the title takes as any other: no signal ends it.
    door.tmux().keys("C-c");
    ASSERT_TRUE(door.tmux().wait_for(SECOND_TITLE, 5));
    EXPECT_EQ(door.tmux().plain().find("^C"), std::string::npos);
    door.tmux().keys("x");
    ASSERT_TRUE(door.tmux().wait_for("[A] Announcements", 5));
    EXPECT_EQ(door.tmux().plain().find('x'), std::string::npos) << "an echo";
    door.tmux().keys("i");
    EXPECT_EQ(door.door_status(), "0");
    EXPECT_TRUE(door.modes_given_back());
}

TEST(DoorOnATerminal, AKeyDuringTheIdleWarningCountsAndTheIdleEndGivesTheModesBack) {
    DoorOnATerminal door("--idle 4");
    ASSERT_TRUE(door.tmux().wait_for("Still there?", 10));
    door.tmux().keys("x");
    ASSERT_TRUE(eventually([&] { return door.tmux().plain().find("Still there?") ==
                                        std::string::npos; }, 1.5));
    ASSERT_TRUE(door.tmux().wait_for("No key for a while", 10));
    EXPECT_EQ(door.door_status(), "0");
    EXPECT_TRUE(door.modes_given_back());
}

TEST(DoorOnATerminal, TheEndOfTheBoardsTimeAndAHangUpGiveTheModesBack) {
    {
        const TempDir board;
        const std::string drop = board.file("DOOR32.SYS");
        std::ofstream(drop) << "0\r\n0\r\n38400\r\nHarbor Light BBS 2.1\r\n17\r\nMarta Quill\r\n"
                               "QUILLPEN\r\n50\r\n0\r\n1\r\n3\r\n";
        DoorOnATerminal door(drop);
        EXPECT_EQ(door.door_status(), "0");
        EXPECT_TRUE(door.modes_given_back()) << "time left";
    }
    DoorOnATerminal door("");
    ASSERT_TRUE(door.tmux().wait_for(FIRST_TITLE));
    TmuxSession::signal_process(door.door_pid(), SIGHUP);
    EXPECT_EQ(door.door_status(), "0");
    EXPECT_TRUE(door.modes_given_back()) << "SIGHUP";
}

}  // namespace
