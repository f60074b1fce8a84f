/*
 * Tests the making of .xlsx workbooks at three levels: a single cell's text through XlsxCellText,
 * a whole table saved in one call by WriteXlsx, and rows added one by one to an XlsxWriter and
 * then saved. Both ways of saving return an empty string on success and some other text on
 * failure. Tests that save a workbook do so in a temporary directory of their own and examine the
 * result from outside: ReadXlsx gives cells as stored and as decoded, ZipPart gives the bytes of
 * one part, and xmllint judges the XML. The tests share no state, so their order does not matter,
 * but they need unzip and xmllint installed.
 */
#include "base/xlsx.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::base {
namespace {

TEST(Xlsx, CharactersXmlForbidsBecomeReplacementCharacters) {
    // Each pair holds the text given and the text stored. Tab and line feed stay, while a carriage
    // return becomes an escape, since an XML parser would otherwise turn it into a line feed.
    // Replacement goes byte by byte for invalid UTF-8, so the three bytes of the encoded surrogate
    // give three U+FFFD. The string with a NUL needs its explicit length of 5, or it would end
    // after the first letter. Its expected text is split before "b" because a hex escape would
    // take the letter as another digit.
    const std::pair<std::string, std::string> cases[] = {
        {"plain <&>", "plain <&>"},
        {"tab\tline\ncr\r", "tab\tline\ncr_x000D_"},
        {"user\xEF\xBF\xBF", "user\xEF\xBF\xBD"},  // U+FFFF
        {"\xEF\xBF\xBEx", "\xEF\xBF\xBDx"},        // U+FFFE
        {std::string("a\0b\x01\x1F", 5),
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"bad \xFF", "bad \xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"\xEF\xBF\xBD \xE4\xB8\xAD \xF0\x9F\x98\x80", "\xEF\xBF\xBD \xE4\xB8\xAD \xF0\x9F\x98\x80"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(XlsxCellText(in), out) << in;

    // The workbook of such texts is well-formed XML for a strict reader.
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    // The forbidden characters stand in a header cell as well as in data cells, because both must
    // be cleaned before they reach the XML.
    XlsxTable table{{"用户\xEF\xBF\xBF", "次数"}, {{"name\xEF\xBF\xBF\xEF\xBF\xBE", "1"}, {"a\x01", "2"}}};
    ASSERT_EQ(WriteXlsx(file, table), "");
    // The loop variable is a std::string so that the part name can be joined to the command with
    // +.
    for (const std::string part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        // The shell reports the exit code of the last command in the pipe, so it is xmllint that
        // decides. A part that is missing reaches it as empty input, which is not a well-formed
        // document either. The relative file name works because the command runs inside the
        // temporary directory.
        const auto unzip = test::RunProcess(
            {"/usr/bin/sh", "-c", "unzip -p book.xlsx " + part + " | xmllint --noout - 2>&1"}, dir.path());
        EXPECT_EQ(unzip.exit_code, 0) << part << ": " << unzip.out;
        EXPECT_EQ(unzip.out, "") << part;
    }
    const auto book = test::ReadXlsx(file);
    // The header is row 0 of what is read back, so two data rows make three. The assertion stops
    // the test before the indexes below could run past the end.
    ASSERT_EQ(book.rows.size(), 3u);
    EXPECT_EQ(book.rows[0][0].text, "用户\xEF\xBF\xBD");
    EXPECT_EQ(book.rows[1][0].text, "name\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(book.rows[2][0].text, "a\xEF\xBF\xBD");
}

// Joins n copies of s. The count is of copies and not of bytes: 32767 copies of a three-byte
// Chinese character make 98301 bytes.
std::string Repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Two rules meet here. An underscore that would begin an escape of the form _xHHHH_ is itself
// written as _x005F_, and the stored text may hold at most 32767 UTF-16 units. The limit applies
// after escaping and cleaning, so a text that fits as given can still be cut.
TEST(Xlsx, EscapesAndTheLengthLimitAreExcels) {
    const std::string a32767 = Repeat("a", 32767);
    struct Case {
        const char* name;
        std::string in;
        std::string out;
        // Whether the text lost anything to the limit. Escaping and replacing characters do not
        // count as a cut.
        bool cut;
    };
    // The escaped form of _x0041_ has 13 units, so it fits after 32754 letters (32767 in all) and
    // loses its last underscore after 32755. After 32761 letters the 7 units of _x005F_ would end
    // at 32768, so the whole escape is left out. A carriage return counts as one unit although it
    // is written as seven characters. Characters outside the basic plane count two: 16383 of them
    // use 32766 units, and the one unit left cannot hold another.
    const Case cases[] = {
        {"escape", "_x0041_", "_x005F_x0041_", false},
        {"escapes of both cases", "a_xABCD_b_xabcd_", "a_x005F_xABCD_b_x005F_xabcd_", false},
        {"escaped escape", "_x005F_x0041_", "_x005F_x005F_x005F_x0041_", false},
        {"escapes sharing an underscore", "_x0041_x0042_", "_x005F_x0041_x005F_x0042_", false},
        {"double underscore", "__x0041_", "__x005F_x0041_", false},
        {"three digits", "_x041_", "_x041_", false},
        {"no closing underscore", "_x0041", "_x0041", false},
        {"not hex", "_x00G1_", "_x00G1_", false},
        {"capital X", "_X0041_", "_X0041_", false},
        {"escape beside Chinese", "井_x0041_", "井_x005F_x0041_", false},
        {"at the limit", a32767, a32767, false},
        {"one past the limit", a32767 + "b", a32767, true},
        {"Chinese counted by character", Repeat("中", 40000), Repeat("中", 32767), true},
        {"surrogate pair at the limit kept whole", Repeat("a", 32765) + "\xF0\x9F\x98\x80",
         Repeat("a", 32765) + "\xF0\x9F\x98\x80", false},
        {"surrogate pair across the limit left out", Repeat("a", 32766) + "\xF0\x9F\x98\x80z", Repeat("a", 32766),
         true},
        {"astral characters count two", Repeat("\xF0\x9F\x98\x80", 20000), Repeat("\xF0\x9F\x98\x80", 16383), true},
        {"invalid bytes counted as U+FFFD", Repeat("\xFF", 40000), Repeat("\xEF\xBF\xBD", 32767), true},
        {"escape counted as stored", Repeat("a", 32754) + "_x0041_", Repeat("a", 32754) + "_x005F_x0041_", false},
        {"escape cut as stored", Repeat("a", 32755) + "_x0041_", Repeat("a", 32755) + "_x005F_x0041", true},
        {"escape never split", Repeat("a", 32761) + "_x0041_", Repeat("a", 32761), true},
        {"carriage return counted as one", Repeat("a", 32766) + "\r", Repeat("a", 32766) + "_x000D_", false},
        {"carriage return past the limit", a32767 + "\r", a32767, true},
        {"underscore before a carriage return counted as stored", Repeat("a", 32755) + "_x0041\r",
         Repeat("a", 32755) + "_x005F_x0041", true},
    };
    for (const auto& c : cases) {
        // The flag starts as false for each case, so a cut in one case cannot show up in the next.
        bool cut = false;
        EXPECT_EQ(XlsxCellText(c.in, &cut), c.out) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
    }
}

// Spreadsheet programs decode `_xHHHH_` left to right, each escape after the one before; every
// stored text must read back as it was, with only the underscores escaped that would otherwise
// begin an escape. Texts that were always written right keep their bytes.
TEST(Xlsx, StoredTextsReadBackExactly) {
    struct Case {
        const char* name;
        std::string in;
        std::string written;
        // Only a text with a forbidden character needs this, since U+FFFD cannot be turned back
        // into what it replaced.
        const char* read = nullptr;  ///< what is read back, when not the stored text
    };
    // The hard cases are those where a written carriage return closes an escape that the text left
    // open. In "a_x005F\rb" the return is written _x000D_, and its first underscore would complete
    // _x005F_, so the underscore before x005F is escaped too. Reading a_x005F_x005F_x000D_b from
    // the left gives "a", "_", "x005F", a carriage return and "b", which is the text given. With
    // only three hex digits, as in "_x00D\r", no escape can form and nothing is added.
    const Case cases[] = {
        {"plain", "plain text", "plain text"},
        {"carriage return alone", "\r", "_x000D_"},
        {"line ends", "a\r\nb\n", "a_x000D_\nb\n"},
        {"escape", "a_x0041_b", "a_x005F_x0041_b"},
        {"escape of an underscore", "_x005F_", "_x005F_x005F_"},
        {"escape before a carriage return", "a_x005F\rb", "a_x005F_x005F_x000D_b"},
        {"upper-case hex before a carriage return", "_xABCD\r", "_x005F_xABCD_x000D_"},
        {"lower-case hex before a carriage return", "_xabcd\r", "_x005F_xabcd_x000D_"},
        {"escapes sharing an underscore", "_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
        {"escapes sharing an underscore, then a carriage return", "_x0041_x0042\r", "_x005F_x0041_x005F_x0042_x000D_"},
        {"escape before two underscores", "_x0041__", "_x005F_x0041__"},
        {"double underscore", "__x0041_", "__x005F_x0041_"},
        {"three hex digits before a carriage return", "_x00D\r", "_x00D_x000D_"},
        {"capital X before a carriage return", "_X0041\r", "_X0041_x000D_"},
        {"no underscore before the hex", "x0041\r", "x0041_x000D_"},
        {"not hex before a carriage return", "_x00G1\r", "_x00G1_x000D_"},
        {"tab after the hex", "_x0041\t", "_x0041\t"},
        {"line feed after the hex", "_x0041\n_", "_x0041\n_"},
        {"control character after the hex", "_x0041\x01", "_x0041\xEF\xBF\xBD", "_x0041\xEF\xBF\xBD"},
        {"escape of a carriage return stored as text", "_x000D_\r", "_x005F_x000D__x000D_"},
        {"Chinese around", "井_x1234\r井", "井_x005F_x1234_x000D_井"},
    };
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    XlsxTable table{{"text"}, {}};
    // Each text is checked on its own and also becomes a one-cell row, so that a single workbook
    // serves to read them all back.
    for (const Case& c : cases) {
        EXPECT_EQ(XlsxCellText(c.in), c.written) << c.name;
        table.rows.push_back({c.in});
    }
    ASSERT_EQ(WriteXlsx(file, table), "");
    const auto book = test::ReadXlsx(file);
    ASSERT_EQ(book.rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Data rows start at 1, after the header. The field compared is the decoded text, not the
        // stored one.
        EXPECT_EQ(book.rows[i + 1].at(0).shown, c.read ? c.read : c.in) << c.name;
    }
}

TEST(Xlsx, LongAndEscapedCellsKeepTheWorkbook) {
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    // The first 32766 characters leave one unit free, and the next character needs two. It is
    // dropped and the text ends there: the letters that follow must not fill the free unit, or the
    // cell would hold text with a hole in it.
    const std::string long_text = Repeat("中", 32766) + "\xF0\x9F\x98\x80" + Repeat("b", 7233);  // 40,000 characters
    XlsxTable table{{"名称", "_x0041_"}, {{long_text, "_x0041_"}, {Repeat("a", 40000), "x"}}};
    std::size_t cut = 0;
    ASSERT_EQ(WriteXlsx(file, table, &cut), "");
    // Counts cells that were cut, not characters lost: the long Chinese text and the 40,000
    // letters. The escaped cells grew but were not cut.
    EXPECT_EQ(cut, 2u);
    for (const std::string part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        const auto lint = test::RunProcess(
            {"/usr/bin/sh", "-c", "unzip -p book.xlsx " + part + " | xmllint --noout - 2>&1"}, dir.path());
        EXPECT_EQ(lint.exit_code, 0) << part << ": " << lint.out;
    }
    const auto book = test::ReadXlsx(file);
    ASSERT_EQ(book.rows.size(), 3u);
    // This field is the text as stored, so the escape is still visible in it.
    EXPECT_EQ(book.rows[0][1].text, "_x005F_x0041_");
    EXPECT_EQ(book.rows[1][0].text, Repeat("中", 32766));
    EXPECT_EQ(book.rows[1][1].text, "_x005F_x0041_");
    EXPECT_EQ(book.rows[2][0].text, Repeat("a", 32767));
    EXPECT_EQ(book.shared.size(), 5u);  // the two escaped cells share one string
}

// One alignment and what the style must then say. The name becomes part of the test's name, and
// empty strings stand for an attribute that is not set.
struct AlignCase {
    const char* name;
    XlsxAlign align;
    const char* horizontal;
    const char* vertical;
    bool applied;
};

class XlsxAlignTest : public ::testing::TestWithParam<AlignCase> {};

// Every cell, header or data, is stored as a shared string and uses the same style, and that style
// carries the alignment asked for. Numbers get no special treatment: "12" must come back with type
// "s", like any other text.
TEST_P(XlsxAlignTest, EveryCellIsASharedTextInTheOneStyle) {
    const AlignCase& c = GetParam();
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    XlsxTable table{{"名称", "次数"}, {{"井 <1>", "12"}, {"b&c", "0"}}, c.align};
    ASSERT_EQ(WriteXlsx(file, table), "");

    const auto book = test::ReadXlsx(file);
    EXPECT_EQ(book.sheets, std::vector<std::string>{"sheet1"});
    ASSERT_EQ(book.rows.size(), 3u);
    const std::vector<std::vector<std::string>> want{{"名称", "次数"}, {"井 <1>", "12"}, {"b&c", "0"}};
    // The first cell's style number is the reference for all the others. The test does not fix its
    // value, only that it is the same throughout.
    const int style = book.rows[0][0].style;
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(book.rows[r].size(), 2u);
        for (std::size_t col = 0; col < 2; ++col) {
            const auto& cell = book.rows[r][col];
            EXPECT_EQ(cell.type, "s") << cell.ref;
            EXPECT_EQ(cell.text, want[r][col]) << cell.ref;
            EXPECT_EQ(cell.style, style) << cell.ref;
        }
    }
    // The six cells hold six different texts, so none of them share an entry.
    EXPECT_EQ(book.shared.size(), 6u);

    // The style number is used as an index on the next line, so it has to be checked first.
    ASSERT_LT(style, static_cast<int>(book.styles.size()));
    const auto& st = book.styles[style];
    EXPECT_EQ(st.font_name, "宋体");
    EXPECT_EQ(st.font_size, "11");
    EXPECT_EQ(st.horizontal, c.horizontal);
    EXPECT_EQ(st.vertical, c.vertical);
    EXPECT_EQ(st.apply_alignment, c.applied);
    EXPECT_EQ(st.num_fmt, 0);
    EXPECT_EQ(st.fill, 0);
    EXPECT_EQ(st.border, 0);
}

// The last argument names each instance after its case. Googletest accepts only letters, digits
// and underscores there, so a new case needs a name without blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Alignments, XlsxAlignTest,
                         ::testing::Values(AlignCase{"CentreCentre", XlsxAlign::kCentreCentre, "center", "center",
                                                     true},
                                           AlignCase{"RightCentre", XlsxAlign::kRightCentre, "right", "center", true},
                                           AlignCase{"None", XlsxAlign::kNone, "", "", false}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST(XlsxTest, HeaderAloneAndUnsavableFile) {
    test::TempDir dir;
    const auto file = dir.path() / "empty.xlsx";
    ASSERT_EQ(WriteXlsx(file, {{"用户名", "登录次数"}, {}, XlsxAlign::kCentreCentre}), "");
    const auto book = test::ReadXlsx(file);
    ASSERT_EQ(book.rows.size(), 1u);
    EXPECT_EQ(book.rows[0][1].text, "登录次数");

    // The directory "missing" was never made, so the file cannot be created, and the failure must
    // come back as a text that is not empty.
    EXPECT_NE(WriteXlsx(dir.path() / "missing" / "x.xlsx", {{"a"}, {}, XlsxAlign::kNone}), "");
}

// Returns the unpacked bytes of one part, or "no part" and the name when unzip reports failure. A
// caller can thus compare the result directly in either case, with no separate check for an error.
std::string ZipPart(const std::filesystem::path& file, const std::string& name) {
    const auto unzip = test::RunProcess({"/usr/bin/unzip", "-p", file.string(), name}, file.parent_path());
    return unzip.exit_code == 0 ? unzip.out : "no part " + name;
}

constexpr std::string_view kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr std::string_view kSheetTail =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";

// Puts together the whole sheet part around the given pieces. The caller passes data as the
// complete sheetData element, tags included. The order of the elements matters, because the result
// is compared byte for byte.
std::string SheetXml(std::string_view dimension, std::string_view data) {
    std::string xml(kSheetHead);
    xml.append("<dimension ref=\"").append(dimension).append("\"/>");
    xml += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>";
    xml += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    return xml.append(data).append(kSheetTail);
}

// The sheet and its shared strings byte for byte as spreadsheet programs have always been given
// them: empty texts as cells without a value, each distinct text once in the order of first use,
// carriage returns escaped, leading or trailing blanks preserved, empty rows left out.
TEST(XlsxWriter, SheetAndSharedStringsAsStored) {
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    XlsxWriter book(XlsxAlign::kRightCentre);
    book.AddRow({"名称", "a", ""});
    // An empty row writes nothing but still uses up a row number, so the next row is 3 and the
    // dimension ends at D3.
    book.AddRow({});
    book.AddRow({" lead", "cr\r", "<&>\"'", "a"});
    ASSERT_EQ(book.Save(file), "");

    EXPECT_EQ(ZipPart(file, "xl/worksheets/sheet1.xml"),
              SheetXml("A1:D3",
                       "<sheetData><row r=\"1\" spans=\"1:4\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                       "<c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\"/></row>"
                       "<row r=\"3\" spans=\"1:4\"><c r=\"A3\" s=\"1\" t=\"s\"><v>2</v></c>"
                       "<c r=\"B3\" s=\"1\" t=\"s\"><v>3</v></c><c r=\"C3\" s=\"1\" t=\"s\"><v>4</v></c>"
                       "<c r=\"D3\" s=\"1\" t=\"s\"><v>1</v></c></row></sheetData>"));
    // The count of 6 covers each cell with a text, and the unique count of 5 is lower because "a"
    // is used in B1 and again in D3. Both of those cells point to index 1. The empty C1 is in
    // neither number.
    EXPECT_EQ(ZipPart(file, "xl/sharedStrings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"6\" uniqueCount=\"5\">"
              "<si><t>名称</t></si><si><t>a</t></si><si><t xml:space=\"preserve\"> lead</t></si>"
              "<si><t>cr_x000D_</t></si><si><t>&lt;&amp;&gt;\"'</t></si></sst>");
    const auto read = test::ReadXlsx(file);
    ASSERT_EQ(read.rows.size(), 2u);
    // Row 3 of the sheet is at index 1 here, as the empty row 2 is not in the file.
    EXPECT_EQ(read.rows[1][1].text, "cr_x000D_");
    EXPECT_EQ(read.rows[1][1].shown, "cr\r");
}

// Rows share the span of their block of 16 (rows 1-16, 17-32, ...): from column A to the last
// column that any row of the block fills.
TEST(XlsxWriter, SpansPerBlockOfSixteenRows) {
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    XlsxWriter book;
    for (int row = 1; row <= 33; ++row) {
        std::vector<std::string> cells;
        // At most one of these conditions holds for a row. Row 5 is wider than the rest of its
        // block, so rows 1 to 4, added before it, must still get the span 1:3. A span is therefore
        // known only once its block is complete.
        if (row == 5) cells = {"a", "b", "c"};
        if (row <= 16 && row != 5) cells = {"a"};
        if (row == 17) cells = {"a", "b"};
        if (row == 30) cells = {"a"};
        if (row == 33) cells = {"a", "b", "c", "d", "e"};
        // Rows without cells are added too, since that is what moves the row number on.
        book.AddRow(cells);
    }
    ASSERT_EQ(book.Save(file), "");
    const std::string sheet = ZipPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<dimension ref=\"A1:E33\"/>"), std::string::npos);
    const std::pair<int, const char*> spans[] = {{1, "1:3"},  {5, "1:3"},  {16, "1:3"},
                                                 {17, "1:2"}, {30, "1:2"}, {33, "1:5"}};
    for (const auto& [row, span] : spans) {
        const std::string tag = "<row r=\"" + std::to_string(row) + "\" spans=\"" + span + "\">";
        EXPECT_NE(sheet.find(tag), std::string::npos) << tag;
    }
    EXPECT_EQ(sheet.find("<row r=\"18\""), std::string::npos);  // rows without cells are left out
    // Sixteen rows from the first block, plus rows 17, 30 and 33.
    EXPECT_EQ(test::ReadXlsx(file).rows.size(), 19u);
}

// A workbook of cells without values has no shared-string table, and names none.
TEST(XlsxWriter, NoTextNoSharedStrings) {
    test::TempDir dir;
    const auto file = dir.path() / "book.xlsx";
    XlsxWriter book;
    book.AddRow({"", ""});
    ASSERT_EQ(book.Save(file), "");
    // Cells with empty text still count for the dimension and the span, and they keep their style;
    // they only lack a type and a value.
    EXPECT_EQ(ZipPart(file, "xl/worksheets/sheet1.xml"),
              SheetXml("A1:B1",
                       "<sheetData><row r=\"1\" spans=\"1:2\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"1\"/>"
                       "</row></sheetData>"));
    EXPECT_EQ(ZipPart(file, "xl/sharedStrings.xml"), "no part xl/sharedStrings.xml");
    EXPECT_EQ(ZipPart(file, "[Content_Types].xml").find("sharedStrings"), std::string::npos);
    EXPECT_EQ(ZipPart(file, "xl/_rels/workbook.xml.rels").find("sharedStrings"), std::string::npos);
}

// A sheet holds 1,048,576 rows; a workbook with a row past them is refused, not written.
TEST(XlsxWriter, RowsPastTheSheetsLastFailTheSave) {
    test::TempDir dir;
    XlsxWriter fits;
    XlsxWriter over;
    // Both writers get 1,048,575 empty rows. One then puts a text in row 1,048,576, the last that
    // a sheet has, while the other adds one more empty row and puts its text in row 1,048,577.
    for (int row = 0; row < 1048575; ++row) {
        fits.AddRow({});
        over.AddRow({});
    }
    fits.AddRow({"last"});
    over.AddRow({});
    over.AddRow({"past"});
    ASSERT_EQ(fits.Save(dir.path() / "fits.xlsx"), "");
    // Only one cell is filled, so the dimension is a single reference and not a range.
    EXPECT_NE(ZipPart(dir.path() / "fits.xlsx", "xl/worksheets/sheet1.xml").find("<dimension ref=\"A1048576\"/>"),
              std::string::npos);
    EXPECT_NE(over.Save(dir.path() / "over.xlsx"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "over.xlsx"));
}

}  // namespace
}  // namespace vesk::base
