/*
 * Checks how files of the download folder are served under /file/: content types, ranges, dates,
 * the listing, and which names are refused. Each test starts a server of its own, puts files
 * straight into its folder and then asks over HTTP, so what is on disk at the time of the request
 * decides the answer. A request passes two stages: the path is cleaned first, which may end in a
 * redirect, and the name left over is then looked up in the folder. The second stage is also
 * checked alone, by calling Resolve on a DownloadFolder set to the same directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/download_folder.hpp"
#include "support/http_test_server.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// request.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileServer, ServesFilesWithTypeDateAndRanges) {
    HttpTestServer server;
    // The extension decides the type, as the content is the same for all six; .bin gets the
    // general binary type. That content is 8 bytes long, a number the range checks below rely on.
    const std::pair<std::string, std::string> types[] = {
        {"1700000000000000001.csv", "text/csv; charset=utf-8"},
        {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"a.pdf", "application/pdf"},
        {"a.html", "text/html; charset=utf-8"},
        {"a.txt", "text/plain; charset=utf-8"},
        {"a.bin", "application/octet-stream"},
    };
    for (const auto& [name, type] : types) WriteFile(server.download_folder() / name, "a,b\n1,2\n");
    for (const auto port : {server.api_port(), server.download_port()}) {
        for (const auto& [name, type] : types) {
            SCOPED_TRACE(name + " on " + std::to_string(port));
            // The files are fetched with POST here and with GET further down; both methods are
            // served.
            const auto reply = HttpCall(port, "POST", "/file/" + name);
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, "a,b\n1,2\n");
            EXPECT_EQ(reply.Header("Content-Type"), type);
            EXPECT_TRUE(reply.Header("Last-Modified").ends_with(" GMT"));
        }
    }
    const std::string csv = "/file/1700000000000000001.csv";
    // Both ends of a range count: 0-2 is three bytes, "a,b", out of 8.
    const auto part = server.Call("GET", csv, "", {{"Range", "bytes=0-2"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "a,b");
    EXPECT_EQ(part.Header("Content-Range"), "bytes 0-2/8");
    // A range without a start counts from the end: the last 3 of 8 bytes are offsets 5 to 7,
    // ",2\n".
    const auto tail = server.Call("GET", csv, "", {{"Range", "bytes=-3"}});
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, ",2\n");
    // The last offset is 7, so a range from 8 on holds nothing. The answer then gives the size
    // with a star in place of the range.
    const auto beyond = server.Call("GET", csv, "", {{"Range", "bytes=8-"}});
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(beyond.Header("Content-Range"), "bytes */8");

    const auto first = server.Call("GET", csv);
    // Sending back the date just received means "not changed since", so no body comes. A date long
    // before the file was written brings the whole file.
    const auto again = server.Call("GET", csv, "", {{"If-Modified-Since", first.Header("Last-Modified")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    const auto older = server.Call("GET", csv, "", {{"If-Modified-Since", "Mon, 01 Jan 2001 00:00:00 GMT"}});
    EXPECT_EQ(older.status, 200);
}

TEST(FileServer, ListsTheFolderInNameOrder) {
    HttpTestServer server;
    const auto dir = server.download_folder();
    WriteFile(dir / "b.csv", "x");
    WriteFile(dir / "a.pdf", "x");
    // This name needs different escapes in the two places of a link: "<" becomes %3C in the
    // address but &lt; in the visible text, while "&" becomes &amp; in both.
    WriteFile(dir / "<x>&.txt", "x");
    fs::create_directory(dir / "c");
    WriteFile(dir / "c" / "inner.csv", "inner");
    const auto reply = HttpCall(server.download_port(), "GET", "/file/");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), "text/html; charset=utf-8");
    // The order is by byte value, so "<" comes before the letters. A folder stands among the files
    // and is marked by a slash.
    const std::string links[] = {
        "<a href=\"%3Cx%3E&amp;.txt\">&lt;x&gt;&amp;.txt</a>",
        "<a href=\"a.pdf\">a.pdf</a>",
        "<a href=\"b.csv\">b.csv</a>",
        "<a href=\"c/\">c/</a>",
    };
    size_t last = 0;
    for (const auto& link : links) {
        const auto pos = reply.body.find(link);
        ASSERT_NE(pos, std::string::npos) << link << "\n" << reply.body;
        // Each link must start later than the one before, which proves the order without fixing
        // the markup between them.
        EXPECT_GT(pos, last) << link;
        last = pos;
    }
    EXPECT_EQ(server.Call("GET", "/file/c/inner.csv").body, "inner");
    // A folder asked for without its slash is redirected, so that the relative links of its
    // listing resolve inside it.
    EXPECT_EQ(server.Call("GET", "/file/c").Header("Location"), "/file/c/");
    fs::remove(dir / "b.csv");
    EXPECT_EQ(server.Call("GET", "/file/b.csv").status, 404);
}

TEST(FileServer, NamesNeverReachOutsideTheFolder) {
    HttpTestServer server;
    const auto dir = server.download_folder();
    WriteFile(server.folder() / "secret.txt", "TOPSECRET");
    WriteFile(dir / "ok.csv", "fine");
    fs::create_directory(dir / "sub");
    fs::create_symlink("../secret.txt", dir / "link");
    fs::create_symlink(server.folder(), dir / "outside");
    // A link is judged by where it leads: this one stays in the folder and is served, while the
    // two above leave it and get 404.
    fs::create_symlink("ok.csv", dir / "inner_link.csv");
    // Paths with ".." or a double slash, escaped or not, are answered with a redirect to the
    // cleaned path and do not reach the folder. Names with a backslash or a zero byte pass the
    // cleaning and are refused at the lookup, as is a file name with a slash at its end.
    const std::pair<std::string, int> cases[] = {
        {"/file/../secret.txt", 301},
        {"/file/%2e%2e/secret.txt", 301},
        {"/file/%2E%2E%2Fsecret.txt", 301},
        {"/file/sub/../../secret.txt", 301},
        {"/file//etc/passwd", 301},
        {"/file/..%5Csecret.txt", 404},
        {"/file/sub%5C..%5C..%5Csecret.txt", 404},
        {"/file/ok.csv%00", 404},
        {"/file/link", 404},
        {"/file/outside/secret.txt", 404},
        {"/file/missing.csv", 404},
        {"/file/ok.csv/", 404},
        {"/file/inner_link.csv", 200},
    };
    for (const auto& [target, status] : cases) {
        SCOPED_TRACE(target);
        const auto reply = server.Call("GET", target);
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.body.find("TOPSECRET"), std::string::npos);
        if (status == 301) {
            // The new address must have its dots resolved, or the client would be sent round again
            // with the same kind of path.
            EXPECT_FALSE(reply.Header("Location").starts_with("/file/.."));
        }
        if (status == 404) {
            EXPECT_EQ(reply.body, "404 page not found\n");
        }
    }

    base::DownloadFolder folder;
    folder.Set(dir);
    // Called directly, because over HTTP most of these names would be redirected first. The length
    // 7 keeps the zero byte in the string; without it the name would end early and be the valid
    // "ok.csv".
    for (const std::string& name :
         std::vector<std::string>{"../secret.txt", "..", ".", "/etc/passwd", "sub/../../secret.txt", "sub/./x",
                                  "sub//x", "/", "a\\b", std::string("ok.csv\0", 7), "link", "outside/secret.txt"}) {
        EXPECT_FALSE(folder.Resolve(name)) << name;
    }
    EXPECT_TRUE(folder.Resolve("ok.csv"));
    EXPECT_TRUE(folder.Resolve("sub/"));
    // The empty name stands for the folder itself, which is what a request for the listing asks
    // for.
    EXPECT_TRUE(folder.Resolve(""));
}

TEST(FileServer, MissingFolderAnswers404) {
    HttpTestServer server;
    // The folder goes away while the server runs; the requests must get 404 and not a fault.
    fs::remove_all(server.download_folder());
    EXPECT_EQ(server.Call("GET", "/file/").status, 404);
    EXPECT_EQ(server.Call("GET", "/file/x.csv").status, 404);
}

}  // namespace
}  // namespace vesk::test
