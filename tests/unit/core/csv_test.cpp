/*
 * Pins down the CSV text byte by byte: which fields get quotes, and how a document is put
 * together. Begin returns the byte order mark and the header record, and AppendRecord then adds to
 * that same string.
 */
#include "core/csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace csv = vesk::core::csv;

TEST(Csv, QuotesOnlyWhereNeeded) {
    struct Case {
        std::string field;
        std::string written;
    };
    // Quotes depend on a separator, quote or line break anywhere, or on white space at the start,
    // but not at the end. A field that is exactly \. is quoted too, while longer text containing
    // it is not. Invalid UTF-8 passes through unchanged.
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
        {"\xFF bad", "\xFF bad"},
    };
    for (const auto& c : cases) {
        std::string out;
        csv::AppendField(out, c.field);
        EXPECT_EQ(out, c.written) << "field: " << c.field;
    }
}

TEST(Csv, DocumentStartsWithBomAndEndsRecordsWithLf) {
    const std::vector<std::string> header = {"Time", "Depth", "Decoding value"};
    std::string doc = csv::Begin(header);
    const std::vector<std::string> row = {"", "a\"b", "x"};
    csv::AppendRecord(doc, row);
    EXPECT_EQ(doc, "\xEF\xBB\xBFTime,Depth,Decoding value\n,\"a\"\"b\",x\n");
}
