/*
 * Checks the CSV layer from single fields up to finished export files. AppendField repairs and
 * quotes one field, Begin and AppendRecord build a document out of such fields, and ExportWriter
 * streams the same format into a download folder. An export gets its lasting file only through
 * Finish; dropping the writer earlier removes what it wrote. FileAnswer wraps the resulting name
 * in a response, or logs the reason when producing the file throws.
 */
#include "base/csv.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace csv = vesk::base::csv;

TEST(Csv, QuotesOnlyWhereNeeded) {
    struct Case {
        std::string field;
        std::string written;
    };
    // A field is quoted when it holds a comma, a quote, CR or LF, when it starts with white space
    // (Unicode spaces included), or when it is exactly \. and nothing more. Trailing space does
    // not count. Inside quotes each quote is doubled, so a lone quote becomes four characters.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"Decoding value", "Decoding value"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" lead", "\" lead\""},
        {"\tlead", "\"\tlead\""},
        {"\xC2\xA0nbsp", "\"\xC2\xA0nbsp\""},          // U+00A0
        {"\xE3\x80\x80wide", "\"\xE3\x80\x80wide\""},  // U+3000 ideographic space
        {"\xE2\x80\x8Bzw", "\xE2\x80\x8Bzw"},          // U+200B is no white space
        {"trail ", "trail "},
        {"\\.", "\"\\.\""},
        {"\\.x", "\\.x"},
        {"x\\.", "x\\."},
        {"误码", "误码"},
        {"\xFF bad", "\xEF\xBF\xBD bad"},
    };
    for (const auto& c : cases) {
        std::string out;
        csv::AppendField(out, c.field);
        EXPECT_EQ(out, c.written) << "field: " << c.field;
    }
}

TEST(Csv, FieldsAreWrittenAsTheUtf8TheByteOrderMarkAnnounces) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string field;
        std::string written;
    };
    // In these cases every byte of a broken sequence becomes its own U+FFFD: the two bytes E4 B8
    // give two, the surrogate ED A0 80 gives three. Quoting is still decided by commas, quotes and
    // leading white space, and the replacement character itself never causes it.
    const std::vector<Case> cases = {
        {"a\xC0\xAF", "a" + r + r},                                                        // overlong
        {"\xE4\xB8", r + r},                                                               // cut sequence
        {"\xED\xA0\x80", r + r + r},                                                       // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},                                               // past U+10FFFF
        {"\x80\xBF", r + r},                                                               // continuation bytes alone
        {"a,\xFF", "\"a," + r + "\""},                                                     // quoted after the repair
        {"\"\xFE", "\"\"\"" + r + "\""},                                                   // inner quote doubled
        {"\xFF lead", r + " lead"},                                                        // U+FFFD is no white space
        {"\xE3\x80\x80\xFF", "\"\xE3\x80\x80" + r + "\""},                                 // U+3000 first still quotes
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90"},  // noncharacters are UTF-8
        {"井\xF0\x9F\x98\x80" + r, "井\xF0\x9F\x98\x80" + r},
    };
    for (const auto& c : cases) {
        std::string out;
        csv::AppendField(out, c.field);
        EXPECT_EQ(out, c.written) << "field: " << c.field;
    }
    // Header and record fields go through the same repair as single fields, so the bytes after the
    // byte order mark stay valid UTF-8.
    std::string doc = csv::Begin(std::vector<std::string>{"h\xFF"});
    csv::AppendRecord(doc, std::vector<std::string>{"\xC3", "x"});
    EXPECT_EQ(doc, "\xEF\xBB\xBFh" + r + "\n" + r + ",x\n");
}

TEST(Csv, DocumentStartsWithBomAndEndsRecordsWithLf) {
    const std::vector<std::string> header = {"Time", "Depth", "Decoding value"};
    std::string doc = csv::Begin(header);
    const std::vector<std::string> row = {"", "a\"b", "x"};
    csv::AppendRecord(doc, row);
    // An empty first field is written as nothing, which leaves the record starting with its comma.
    EXPECT_EQ(doc, "\xEF\xBB\xBFTime,Depth,Decoding value\n,\"a\"\"b\",x\n");
}

TEST(Csv, ExportWriterStreamsRecordsAndLeavesNoPartialFile) {
    vesk::test::TempDir tmp;
    vesk::base::DownloadFolder folder;
    folder.Set(tmp.path());
    // The cast is needed because the system clock's tick may be coarser than a nanosecond, and
    // chrono refuses such a lossy conversion implicitly.
    const vesk::base::SysTime start{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(1700000000123456789))};
    const std::vector<std::string> header = {"Time", "Depth"};

    auto out = csv::ExportWriter::Create(folder, start, header);
    for (int i = 0; i < 3; ++i) out.Record(std::vector<std::string>{std::to_string(i), "a,b"});
    const auto name = out.Finish();
    // The name is the start time in nanoseconds plus the extension. The check is fatal because the
    // name is used to open the file next.
    ASSERT_EQ(name, "1700000000123456789.csv");
    std::ifstream in(tmp.path() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\xEF\xBB\xBFTime,Depth\n0,\"a,b\"\n1,\"a,b\"\n2,\"a,b\"\n");

    // An export abandoned before it is finished takes its file with it.
    {
        auto abandoned = csv::ExportWriter::Create(folder, start, header);
        abandoned.Record(header);
    }
    // A default-constructed directory iterator is the end, so the distance is the number of
    // entries. Only the finished export may remain, with neither a final nor a temporary file from
    // the abandoned one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);

    vesk::base::DownloadFolder missing;
    missing.Set(tmp.path() / "absent");
    EXPECT_THAT([&] { csv::ExportWriter::Create(missing, start, header); },
                ::testing::ThrowsMessage<vesk::base::ExportError>(::testing::Not(::testing::IsEmpty())));
}

TEST(Csv, FileAnswerNamesTheFileOrLogsWhyThereIsNone) {
    struct Resp {
        std::string fileId;
    };
    vesk::test::TempDir tmp;
    vesk::base::Log::Options options;
    options.folder = tmp.path();
    options.midnight_task = false;
    {
        // The log lives in its own scope so that it is closed before its file is read.
        vesk::base::Log log;
        log.Open(options);
        EXPECT_EQ(csv::FileAnswer<Resp>("1.csv").fileId, "1.csv");
        EXPECT_EQ(csv::FileAnswer<Resp>(log, [] { return std::string("2.csv"); }).fileId, "2.csv");
        // The return type must be spelled out: the body only throws, so it would otherwise be
        // deduced as void.
        const auto failed = []() -> std::string { throw vesk::base::ExportError("disk full"); };
        EXPECT_EQ(csv::FileAnswer<Resp>(log, failed).fileId, "");
    }
    // Only the missing file is logged, marked with the line that asked for the answer.
    EXPECT_THAT(vesk::test::ReadFile(tmp.path() / "veskora.log"),
                ::testing::MatchesRegex("[^\n]* \\[E\\] \\[csv_test\\.cpp:[0-9]+\\]  disk full\n"));
}
