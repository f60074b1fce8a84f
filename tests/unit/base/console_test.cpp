/*
 * Drives Console against a temporary stdio file and checks what arrives there. Printed text is
 * queued and reaches the file through a writer thread, an explicit flush or the destructor, so the
 * tests settle which of these applies before they compare. Contents re-reads the whole file from
 * offset zero, which lets a test poll it while the console is still using the stream. Once a sink
 * is set, text goes there and the file stays empty.
 */
#include "base/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vesk::base {
namespace {

/// What has reached the file, read without moving the stream's position (the writer thread may
/// be writing at it meanwhile).
std::string Contents(std::FILE* f) {
    std::fflush(f);
    std::string text;
    char buf[4096];
    // pread works on the descriptor and bypasses the stdio buffer, hence the flush above. The
    // length read so far is the next offset; end of file or an error ends the loop.
    for (ssize_t n; (n = ::pread(::fileno(f), buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(Console, LinesFromManyThreadsStayWholeAndInOrder) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    {
        Console console(out);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&console, t] {
                for (int i = 0; i < kLines; ++i) {
                    // Both calls must give the same line form, so the checks below need not know
                    // which one wrote a line.
                    if (i % 2 == 0) {
                        console.Println("thread " + std::to_string(t) + " line " + std::to_string(i));
                    } else {
                        console.Print("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
                    }
                }
            });
        }
        for (auto& th : threads) th.join();
    }  // the destructor writes what is still queued
    std::istringstream lines(Contents(out));
    std::map<int, int> next;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i));
        // A new map entry starts at 0, so each thread's numbers must run 0, 1, 2 and so on; a
        // lost, repeated or reordered line breaks the match.
        EXPECT_EQ(i, next[t]++) << line;
    }
    EXPECT_EQ(count, kThreads * kLines);
    std::fclose(out);
}

TEST(Console, FlushWritesAtOnceAndTheWriterWritesWithoutIt) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    Console console(out);
    console.Println("recv test req");
    console.Flush();
    EXPECT_EQ(Contents(out), "recv test req\n");

    console.Print("listen server ...\n");
    // No flush: the writer thread writes it within its interval.
    std::string text;
    while ((text = Contents(out)) != "recv test req\nlisten server ...\n") std::this_thread::yield();
    EXPECT_EQ(text, "recv test req\nlisten server ...\n");
    std::fclose(out);
}

TEST(Console, SinkGetsTextsAtOnce) {
    std::FILE* out = std::tmpfile();
    Console console(out);
    std::string seen;
    console.SetSink([&seen](std::string_view t) { seen += t; });
    console.Println("a");
    console.Print("b");
    EXPECT_EQ(seen, "a\nb");
    EXPECT_EQ(Contents(out), "");
    std::fclose(out);
}

}  // namespace
}  // namespace vesk::base
