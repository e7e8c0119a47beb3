// The floor for a page turn: a program that does nothing but answer each key with the bytes
// the reader wrote for it, one read for the key and one write for the answer.
//
//   replay FILE
//
// FILE holds the answers in order, each as its length in decimal, a LF, then its bytes; the
// first answer is written at start, before any key. Ends after the last answer.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> read_answers(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> answers;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t line_end = text.find('\n', at);
        if (line_end == std::string::npos) break;
        const std::size_t length = std::stoul(text.substr(at, line_end - at));
        answers.push_back(text.substr(line_end + 1, length));
        at = line_end + 1 + length;
    }
    return answers;
}

void write_all(const std::string& bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay FILE\n");
        return 2;
    }
    const std::vector<std::string> answers = read_answers(argv[1]);
    // Keys one at a time without echo, and the answers' bytes through unchanged, as the
    // reader has its terminal.
    termios original{};
    const bool terminal = tcgetattr(STDIN_FILENO, &original) == 0;
    if (terminal) {
        termios modes = original;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    char key[64];
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i > 0 && read(STDIN_FILENO, key, sizeof key) <= 0) break;
        write_all(answers[i]);
    }
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &original);
}
