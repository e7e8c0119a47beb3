// The screen-stream interpreter against iconv(3) decoding the same bytes from code page 437
// to UTF-8, the least work a program that shows these bytes must do. Two inputs: the issue's
// screens as the program writes them, and a large synthetic file with the same byte mix.
// Paired rounds, medians; prints one line per input with both rates and the time ratio.
//
//   interpreter_figure [ROUNDS]
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/escape_sequences.h"
#include "console/screen_stream.h"
#include "issue/catalogue.h"

namespace {

constexpr std::size_t SYNTHETIC_BYTES = 32 << 20;

std::string issue_stream() {
    std::string stream;
    for (const CatalogueScreen& screen : catalogue_screens())
        stream += std::string(screen.screen) + "\n";
    return stream;
}

// The issue's bytes cut into sequences, line feeds and runs of text, drawn at random until the
// file is large: the same mix of work, in an order no cache or predictor has seen before.
std::string synthetic_stream(const std::string& issue) {
    std::vector<std::string_view> tokens;
    for (std::size_t at = 0; at < issue.size();) {
        std::size_t end = at + 1;
        if (issue[at] == ESCAPE) {
            while (end < issue.size() && !ends_sequence(issue[end])) ++end;
            end = std::min(end + 1, issue.size());
        } else if (issue[at] != '\n') {
            while (end < issue.size() && issue[end] != ESCAPE && issue[end] != '\n') ++end;
        }
        tokens.emplace_back(issue.data() + at, end - at);
        at = end;
    }
    std::mt19937 random(1993);
    std::string stream;
    stream.reserve(SYNTHETIC_BYTES + 4096);
    while (stream.size() < SYNTHETIC_BYTES) stream += tokens[random() % tokens.size()];
    return stream;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double interpret_seconds(const std::string& bytes, int passes) {
    TextScreen screen;
    ScreenStream interpreter(screen);
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) interpreter.write(bytes);
    const double seconds = seconds_since(start);
    volatile std::uint8_t drawn = screen.at(screen.cursor_row, screen.cursor_column).character;
    (void)drawn;
    return seconds / passes;
}

double iconv_seconds(iconv_t decoder, const std::string& bytes, std::string& utf8, int passes) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) {
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = bytes.size();
        char* out = utf8.data();
        std::size_t out_left = utf8.size();
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
            std::perror("iconv");
            std::exit(1);
        }
    }
    return seconds_since(start) / passes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const char* name, const std::string& bytes, int rounds) {
    iconv_t decoder = iconv_open("UTF-8", "CP437");
    if (decoder == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open CP437");
        std::exit(1);
    }
    std::string utf8(bytes.size() * 3, '\0');
    // About 20 ms a measurement, whatever the input's size.
    const int passes = std::max(1, static_cast<int>((8 << 20) / bytes.size()));
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(interpret_seconds(bytes, passes));
        theirs.push_back(iconv_seconds(decoder, bytes, utf8, passes));
        ratios.push_back(ours.back() / theirs.back());
    }
    iconv_close(decoder);
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    const double ratio = median(ratios);
    std::printf(
        "%s %zu bytes: interpreter %.0f MB/s, iconv %.0f MB/s: %.2f x the time of iconv "
        "(target at most 1.0 x: %s)\n",
        name, bytes.size(), megabytes / median(ours), megabytes / median(theirs), ratio,
        ratio <= 1.0 ? "meets" : "FALLS SHORT of");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string issue = issue_stream();
    compare("screens", issue, rounds);
    compare("synthetic", synthetic_stream(issue), std::max(3, rounds / 3));
}
