// The files uploaded for a well over SQLite files: the list and the download of one file's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "shared/services.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"
#include "support/text_search.hpp"

namespace vesk::test {
namespace {

// Keeps a count of the rows added so that a test knows the record number of each file without
// asking the database. Rows and stored bytes are made separately, so a row can point at a missing
// file, a folder or nothing.
class WellFiles : public FieldServiceTest {
  protected:
    /// Registers a file; returns its record number.
    int AddFile(const std::string& well_sql, const std::string& name_sql, const std::string& path_sql) {
        // The three arguments go into the statement as SQL text, so the caller brings the quotes:
        // "'a.txt'" stores a name, "''" an empty one and "NULL" no value. A path made at run time
        // goes through Quote first.
        ExecSqlite(main_, "INSERT INTO UPLOADFILES ([6831], [6834], [6835]) VALUES (" + well_sql + ", " + name_sql +
                              ", " + path_sql + ");");
        // The number is counted here, not read back. It matches the table as long as a test adds
        // its rows through this method and the numbering starts at 1: the first call returns 1,
        // the second 2.
        return ++files_;
    }

    /// Writes a file under the test's folder; returns its absolute path.
    std::filesystem::path Stored(const std::string& name, const std::string& bytes) {
        const auto path = server_->folder() / "uploads" / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is closed and its bytes are written out at the end of
        // this statement, before the path is handed on. Binary mode and an explicit length keep
        // zero bytes and line ends as given.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    HttpReply Download(std::uint16_t port, const std::string& method, const std::string& query,
                       const std::string& form = {}) {
        Headers headers;
        // The body is marked as a form only when there is one, so a call without a form sends no
        // Content-Type.
        if (!form.empty()) headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        return HttpCall(port, method, "/veskora/download_file" + query, form, headers);
    }

    int files_ = 0;
};

TEST_F(WellFiles, ListsTheFilesOfExactlyThatWell) {
    AddFile("'顺北5-1'", "'日报.pdf'", "'a'");
    AddFile("'顺北5-1'", "'曲线.las'", "'b'");
    // This name begins with the whole name asked for below, so a match by prefix would wrongly
    // list a third file.
    AddFile("'顺北5-10'", "'other.txt'", "'c'");
    const auto body = Post("get_well_files", R"({"wellname":"顺北5-1"})");
    // No order is asked of the database: compare as a set.
    const std::string first = R"({"id":1,"filename":"日报.pdf"})";
    const std::string second = R"({"id":2,"filename":"曲线.las"})";
    EXPECT_TRUE(body == R"({"data":[)" + first + "," + second + "]}" ||
                body == R"({"data":[)" + second + "," + first + "]}")
        << body;
    // "顺北5" is the beginning of all three stored names and still finds nothing. An unknown well
    // and a body that is not JSON get the same empty list, not an error.
    EXPECT_EQ(Post("get_well_files", R"({"wellname":"顺北5"})"), R"({"data":[]})");
    EXPECT_EQ(Post("get_well_files", R"({"wellname":"塔河12-3"})"), R"({"data":[]})");
    EXPECT_EQ(Post("get_well_files", "not json"), R"({"data":[]})");
    EXPECT_TRUE(Has(LogText(), "get_well_files recv req end, use time: "));
}

TEST_F(WellFiles, UnreadableFileRowIsDroppedWithItsLine) {
    // Row 1 has no name and cannot be read as text. The answer must go on to row 2 and keep its
    // own number, so the list holds id 2 alone.
    AddFile("'W'", "NULL", "'a'");
    AddFile("'W'", "'b.txt'", "'b'");
    EXPECT_EQ(Post("get_well_files", R"({"wellname":"W"})"), R"({"data":[{"id":2,"filename":"b.txt"}]})");
    EXPECT_TRUE(Has(LogText(), "get_well_files scan database err: ")) << LogText();
}

TEST_F(WellFiles, DownloadWithoutARegisteredPathAnswersEmptyAndUntyped) {
    const int id = AddFile("'W'", "'a.txt'", "''");
    AddFile("'W'", "'b.txt'", "NULL");
    // The queries cover a missing, empty or non-numeric id, a number without a row (99), and
    // twenty digits, which do not fit in 64 bits. The last two name real rows: id 1 has an empty
    // path and id 2 a NULL one.
    for (const std::string& query :
         std::vector<std::string>{"", "?id=", "?id=abc", "?id=99", "?id=1.0", "?id=+-1", "?id=99999999999999999999",
                                  "?id=" + std::to_string(id), "?id=2"}) {
        const auto reply = Download(server_->api_port(), "GET", query);
        EXPECT_EQ(reply.status, 200) << query;
        EXPECT_EQ(reply.body, "") << query;
        // The missing type tells this case apart from a registered path that cannot be opened,
        // which also has an empty body but is sent as application/octet-stream.
        EXPECT_EQ(reply.Header("Content-Type"), "") << query;
    }
    EXPECT_TRUE(Has(LogText(), "download_file scan database err: ")) << LogText();
    EXPECT_FALSE(Has(LogText(), "download_file recv req"));
}

TEST_F(WellFiles, FileThatCannotBeOpenedAnswersAnEmptyOctetStream) {
    // Writing the file first creates the uploads folder, which the second row needs as its path.
    // Removing the file then leaves a well-formed path with nothing behind it.
    const auto gone = Stored("gone.bin", "x");
    std::filesystem::remove(gone);
    const int missing = AddFile("'W'", "'gone.bin'", Quote(gone.string()));
    const int folder = AddFile("'W'", "'uploads'", Quote(gone.parent_path().string()));
    for (const int id : {missing, folder}) {
        const auto reply = Download(server_->api_port(), "GET", "?id=" + std::to_string(id));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "");
        EXPECT_EQ(reply.Header("Content-Type"), "application/octet-stream");
    }
}

TEST_F(WellFiles, FormValueOfTheBodyComesBeforeTheQuery) {
    const int one = AddFile("'W'", "'one'", Quote(Stored("one", "first file").string()));
    const int two = AddFile("'W'", "'two'", Quote(Stored("two", "second file").string()));
    const auto port = server_->api_port();
    // Query and form name different files, so the body shows which of the two was used.
    EXPECT_EQ(Download(port, "POST", "?id=" + std::to_string(one), "id=" + std::to_string(two)).body, "second file");
    // "%32" decodes to "2", and the first id of the form wins over the later id=1 as well as over
    // the query.
    EXPECT_EQ(Download(port, "POST", "?id=" + std::to_string(one), "x=1&id=%32&id=1").body, "second file");
    // A form without an id does not hide the one in the query.
    EXPECT_EQ(Download(port, "POST", "?id=" + std::to_string(two), "other=1").body, "second file");
    // "%2B" decodes to a plus sign, so the id arrives as "+1" and is read as 1. A bare "+" in a
    // query would mean a space.
    EXPECT_EQ(Download(port, "GET", "?id=%2B" + std::to_string(one)).body, "first file");
    // A body of another type is no form.
    EXPECT_EQ(HttpCall(port, "POST", "/veskora/download_file?id=" + std::to_string(one), "id=2",
                       {{"Content-Type", "text/plain"}})
                  .body,
              "first file");
    const auto head = Download(port, "HEAD", "?id=" + std::to_string(one));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.Header("Content-Type"), "application/octet-stream");
    // The length is that of the body a GET would send: "first file" has 10 bytes.
    EXPECT_EQ(head.Header("Content-Length"), "10");
    // The connection serves the next request after a file body.
    RawConnection conn(port);
    conn.Send("GET /veskora/download_file?id=" + std::to_string(one) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    conn.Send("GET /veskora/download_file?id=" + std::to_string(two) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string both = conn.ReadUntil("second file");
    // The second status line must follow the first body directly. A byte too many or too few in
    // the first answer would break this run of text.
    EXPECT_TRUE(Has(both, "\r\n\r\nfirst fileHTTP/1.1 200 OK\r\n")) << both;
}

TEST_F(WellFiles, LargeFileComesBackByteForByteOnBothPorts) {
    std::string bytes(64u << 20, '\0');
    // A xorshift generator with a fixed start gives the same bytes on each run. The start must not
    // be zero, since zero would stay zero. With such varied bytes, a lost, repeated or shifted
    // block shows up in the comparison, which a constant fill would hide.
    std::uint32_t x = 2463534242u;
    for (size_t i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    const int id = AddFile("'W'", "'big.bin'", Quote(Stored("big.bin", bytes).string()));
    for (const auto port : {server_->api_port(), server_->download_port()}) {
        const auto get = Download(port, "GET", "?id=" + std::to_string(id));
        EXPECT_EQ(get.status, 200);
        // The comparison is made inside EXPECT_TRUE so that a failure prints the size and not 64
        // MiB of bytes.
        EXPECT_TRUE(get.body == bytes) << "GET on " << port << ": " << get.body.size() << " bytes";
        const auto post = Download(port, "POST", "", "id=" + std::to_string(id));
        EXPECT_TRUE(post.body == bytes) << "POST on " << port << ": " << post.body.size() << " bytes";
        EXPECT_EQ(post.Header("Content-Type"), "application/octet-stream");
    }
}

}  // namespace
}  // namespace vesk::test
