/*
 * Writes tables as one-sheet .xlsx workbooks, which are zip archives of XML parts. AddRow turns
 * cells into XML that refers to shared strings by number, and gathers rows in blocks that go to a
 * temporary file once complete, so only the distinct texts and one block stay in memory. Save
 * flushes the last block, copies the temporary file into the sheet part and adds the string table
 * and the fixed parts. An error in the shared state stops further rows and is what Save returns.
 * ExportXlsx runs Save on a reserved download file, then commits or discards it.
 */
#include "base/xlsx.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "base/xlsx_theme.hpp"
#include "base/zip_writer.hpp"
#include "model/utf8.hpp"

namespace vesk::base {

namespace {

// The characters XML 1.0 allows: surrogates, U+FFFE, U+FFFF and control characters other than tab,
// line feed and carriage return are outside it, and one of them in a part would make it
// unreadable.
bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool IsHexDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

// Spreadsheet programs decode `_xHHHH_` (hex in either case) left to right, each escape after the
// one before. Each character is written either as itself or as an escape, and the written text
// must decode to the stored one.

/// A carriage return is written as its escape, since XML readers turn a bare one into a line feed.
constexpr std::string_view kEscapedCarriageReturn = "_x000D_";
/// An underscore that would begin an escape is itself written as the escape of an underscore.
constexpr std::string_view kEscapedUnderscore = "_x005F_";

/// True when the underscore at `i` must be written escaped: it is followed by `x`, four hex
/// digits and a character that is written starting with an underscore (an underscore, escaped or
/// not, or a carriage return), so a program would otherwise read an escape there.
bool UnderscoreNeedsEscape(std::u32string_view chars, std::size_t i) {
    // The length test comes first and keeps chars[i + 6] in range. For "_x0041_" the first
    // underscore qualifies, and the text is written as "_x005F_x0041_", which decodes to the
    // original instead of to "A".
    return chars.size() - i >= 7 && chars[i] == U'_' && chars[i + 1] == U'x' && IsHexDigit(chars[i + 2]) &&
           IsHexDigit(chars[i + 3]) && IsHexDigit(chars[i + 4]) && IsHexDigit(chars[i + 5]) &&
           (chars[i + 6] == U'_' || chars[i + 6] == U'\r');
}

}  // namespace

// The text is cut between whole characters or escapes, never inside one. The flag is only ever set
// to true, so the caller has to start it at false.
std::string XlsxCellText(std::string_view text, bool* cut) {
    // Plain ASCII needs no decoding: each byte is one UTF-16 unit, so the byte length can be held
    // against the limit. A carriage return or a possible escape start ("_x") takes the long way,
    // as does every non-ASCII byte.
    const bool plain = text.size() <= kXlsxMaxChars && text.find("_x") == std::string_view::npos &&
                       std::all_of(text.begin(), text.end(), [](char c) {
                           const auto b = static_cast<unsigned char>(c);
                           return (b >= 0x20 && b < 0x80) || b == '\t' || b == '\n';
                       });
    if (plain) return std::string(text);
    const std::u32string chars = model::DecodeUtf8(text);
    std::string out;
    out.reserve(text.size());
    std::size_t units = 0;  // UTF-16 units counted against the limit
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t cp = IsXmlChar(chars[i]) ? chars[i] : model::kReplacementChar;
        const bool escaped_underscore = UnderscoreNeedsEscape(chars, i);
        // An escaped underscore counts as written, a carriage return as the one character it is.
        const std::size_t need = escaped_underscore ? kEscapedUnderscore.size() : cp > 0xFFFF ? 2 : 1;
        // With one unit left, a character above U+FFFF needs two and is dropped, so the result may
        // end just short of the limit. Nothing after the first character that does not fit is
        // kept, even if it would fit.
        if (units + need > kXlsxMaxChars) {
            if (cut) *cut = true;
            break;
        }
        units += need;
        if (escaped_underscore) {
            out += kEscapedUnderscore;
        } else if (cp == U'\r') {
            // Seven characters are written but one unit was counted: "a\rb" becomes "a_x000D_b"
            // and counts as 3.
            out += kEscapedCarriageReturn;
        } else {
            model::AppendUtf8(out, cp);
        }
    }
    return out;
}

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Excel's sheet limits.
constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;
/// Rows share the `spans` hint of their block of 16 (the columns from the first to the last that
/// any row of the block fills).
constexpr std::uint32_t kBlockRows = 16;
/// Bytes gathered before they go to the zip stream.
constexpr std::size_t kChunk = 1 << 16;

// Every part of the package needs a content type, by extension or by its own entry. The shared
// strings entry must appear exactly when Save writes that part, so both depend on the same flag.
std::string ContentTypes(bool shared_strings) {
    std::string out(kDeclaration);
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (shared_strings) {
        out +=
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    }
    return out + "</Types>";
}

// The relationship type is the namespace and the type suffix joined, so the suffix has to bring
// its own leading slash.
std::string Relationship(int id, std::string_view ns, std::string_view type, std::string_view target) {
    std::string out = "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"";
    return out.append(ns).append(type).append("\" Target=\"").append(target).append("\"/>");
}

std::string RootRelationships() {
    std::string out(kDeclaration);
    out.append("<Relationships xmlns=\"").append(kPackageRelNs).append("\">");
    out += Relationship(1, kRelNs, "/officeDocument", "xl/workbook.xml");
    out += Relationship(2, kPackageRelNs, "/metadata/core-properties", "docProps/core.xml");
    out += Relationship(3, kRelNs, "/extended-properties", "docProps/app.xml");
    return out + "</Relationships>";
}

// Targets are relative to the xl folder. The id rId1 is the one WorkbookPart uses for its sheet,
// so the two must change together.
std::string WorkbookRelationships(bool shared_strings) {
    std::string out(kDeclaration);
    out.append("<Relationships xmlns=\"").append(kPackageRelNs).append("\">");
    out += Relationship(1, kRelNs, "/worksheet", "worksheets/sheet1.xml");
    out += Relationship(2, kRelNs, "/theme", "theme/theme1.xml");
    out += Relationship(3, kRelNs, "/styles", "styles.xml");
    if (shared_strings) out += Relationship(4, kRelNs, "/sharedStrings", "sharedStrings.xml");
    return out + "</Relationships>";
}

// The single sheet is called "sheet1" here and again in the title list of AppPart; a new name has
// to go into both.
std::string WorkbookPart() {
    std::string out(kDeclaration);
    out.append("<workbook xmlns=\"").append(kMainNs).append("\" xmlns:r=\"").append(kRelNs).append("\">");
    out +=
        "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/>"
        "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/>"
        "</bookViews><sheets><sheet name=\"sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    return out;
}

// The second cellXfs entry, index 1, is the style that AddRow gives to every cell through s="1".
// Entries are found by position and each list states its count, so a new font or format belongs at
// the end, with the count raised.
std::string StylesPart(XlsxAlign align) {
    std::string out(kDeclaration);
    out.append("<styleSheet xmlns=\"").append(kMainNs).append("\">");
    out +=
        "<fonts count=\"2\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "<scheme val=\"minor\"/></font><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"宋体\"/>"
        "<family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"";
    // The text so far ends inside the open xf tag, so each case has to close it: directly when
    // there is no alignment, else after an alignment child.
    switch (align) {
        case XlsxAlign::kNone:
            out += "/>";
            break;
        case XlsxAlign::kCentreCentre:
            out += " applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>";
            break;
        case XlsxAlign::kRightCentre:
            out += " applyAlignment=\"1\"><alignment horizontal=\"right\" vertical=\"center\"/></xf>";
            break;
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/>"
        "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
        "</styleSheet>";
    return out;
}

/// The document properties: no author, created and modified now.
std::string CorePart() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The time is written with a "Z" suffix and so has to be UTC; gmtime_r fills the local struct
    // instead of a buffer shared between threads.
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string out(kDeclaration);
    out +=
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>";
    out.append("<dcterms:created xsi:type=\"dcterms:W3CDTF\">").append(when).append("</dcterms:created>");
    out.append("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">").append(when).append("</dcterms:modified>");
    return out + "</cp:coreProperties>";
}

std::string AppPart() {
    std::string out(kDeclaration);
    out +=
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
        "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
        "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
        "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>sheet1</vt:lpstr></vt:vector>"
        "</TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
        "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";
    return out;
}

// Appends in place without a temporary string; the largest 64-bit value has 20 digits and fits the
// buffer.
void AppendNumber(std::string& out, std::uint64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

/// "A" for the first column, "Z", "AA", ... after it.
std::string ColumnName(std::size_t col) {
    std::string name;
    // Column letters have no zero digit, hence the n - 1 in both steps. For col 27, n is 28: 27 %
    // 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A" in front, making "AB".
    for (std::size_t n = col + 1; n > 0; n = (n - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return name;
}

/// "A1", or "A1:T40" for more than one cell.
std::string CellRange(std::uint32_t first_row, std::uint32_t last_row, std::size_t columns) {
    std::string ref = "A" + std::to_string(first_row + 1);
    // A sheet without cells arrives with both rows 0 and no columns and yields "A1"; this return
    // also keeps columns - 1 below from wrapping around.
    if (first_row == last_row && columns <= 1) return ref;
    return ref + ":" + ColumnName(columns - 1) + std::to_string(last_row + 1);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/// A shared string's <si> element, its text as XlsxCellText gives it; a text that begins or ends
/// with white space keeps it with xml:space="preserve".
void AppendSharedString(std::string& out, std::string_view text) {
    // The text must not be empty, as front and back need a character. AddRow sees to that by
    // writing empty cells without a shared string.
    out += IsSpace(text.front()) || IsSpace(text.back()) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    // Quotes can stay as they are in element content, and no bare carriage return is left here
    // because XlsxCellText has already written it as an escape.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    out += "</t></si>";
}

// Lets unique_ptr own a C stream. The deleter is not called for a null pointer, so a failed
// tmpfile needs no special case, and closing a tmpfile stream also deletes its file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

struct XlsxWriter::State {
    /// Writes the rows of the current block, now that their span is known, to the sheet file.
    void FlushBlock();
    bool WriteSheet(ZipWriter& zip) const;
    bool WriteSharedStrings(ZipWriter& zip) const;

    XlsxAlign align;
    /// The <row> elements of the blocks so far.
    std::unique_ptr<std::FILE, FileCloser> sheet{std::tmpfile()};
    /// The first failure; rows after it are not kept.
    std::string error;

    // The shared strings: each distinct text once, numbered in the order of first use.
    std::unordered_map<std::string, std::uint32_t> index;
    // Points at the keys of index, at the position equal to their number. unordered_map keeps its
    // keys in place when it rehashes, so the pointers hold as long as no entry is erased.
    std::vector<const std::string*> texts;
    // Counts each cell that holds text, repeats included; three cells reading "x" give 3 here and
    // one entry in texts.
    std::uint64_t text_cells = 0;

    // The rows of the current block: their cells' XML, where each row's cells end, its number.
    std::string block;
    // The row number counts from 0, and the offset is where the row's cells end in block; they
    // begin where the previous row's end.
    std::vector<std::pair<std::uint32_t, std::size_t>> block_rows;
    std::size_t block_columns = 0;

    // Also advances for rows without cells, which leave a gap in the sheet.
    std::uint32_t next_row = 0;
    std::uint32_t first_row = 0;  ///< of the rows with cells: the used range
    std::uint32_t last_row = 0;
    std::size_t columns = 0;
    // Column letters worked out so far; the list grows to the widest row and saves computing them
    // again for each cell.
    std::vector<std::string> column_names;
    std::size_t cut_cells = 0;
};

// Rows have to wait for this because their opening tag states the widest extent of the whole
// block, which is unknown until its last row is in.
void XlsxWriter::State::FlushBlock() {
    std::string rows;
    std::size_t from = 0;
    for (const auto& [row, end] : block_rows) {
        rows += "<row r=\"";
        AppendNumber(rows, row + 1);
        rows += "\" spans=\"1:";
        AppendNumber(rows, block_columns);
        rows += "\">";
        // With ends 40 and 95, the first row takes bytes 0 to 39 and the second bytes 40 to 94.
        rows.append(block, from, end - from);
        rows += "</row>";
        from = end;
    }
    // A short write, on a full disk for example, is recorded here; AddRow then drops later rows
    // and Save returns the message before it creates the workbook.
    if (std::fwrite(rows.data(), 1, rows.size(), sheet.get()) != rows.size()) {
        error = std::string("cannot write the sheet's temporary file: ") + std::strerror(errno);
    }
    block.clear();
    block_rows.clear();
    block_columns = 0;
}

// Needs the last block flushed beforehand. Though const, it moves the position of the temporary
// file.
bool XlsxWriter::State::WriteSheet(ZipWriter& zip) const {
    std::string head(kDeclaration);
    head.append("<worksheet xmlns=\"").append(kMainNs).append("\" xmlns:r=\"").append(kRelNs).append("\">");
    head.append("<dimension ref=\"").append(CellRange(first_row, last_row, columns)).append("\"/>");
    head +=
        "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/>";
    // Without cells the element closes itself, so the end tag further down depends on the same
    // test.
    head += columns > 0 ? "<sheetData>" : "<sheetData/>";
    if (!zip.Begin("xl/worksheets/sheet1.xml") || !zip.Write(head)) return false;
    // C streams need a flush or a reposition between writing and reading. The flush also brings
    // out a write error still waiting in the buffer, and the seek returns to the first row.
    if (std::fflush(sheet.get()) != 0) return false;
    if (std::fseek(sheet.get(), 0, SEEK_SET) != 0) return false;
    std::string chunk(kChunk, '\0');
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), sheet.get())) {
        if (!zip.Write(std::string_view(chunk.data(), n))) return false;
    }
    // fread returns 0 both at the end and on an error, and only this check tells a complete sheet
    // from a truncated one.
    if (std::ferror(sheet.get())) return false;
    return zip.Write(columns > 0 ? "</sheetData>" : "") &&
           zip.Write(
               "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
               "</worksheet>");
}

// A cell refers to its string by position, so the texts have to go out in the order of their
// numbers.
bool XlsxWriter::State::WriteSharedStrings(ZipWriter& zip) const {
    std::string out(kDeclaration);
    out.append("<sst xmlns=\"").append(kMainNs).append("\" count=\"");
    AppendNumber(out, text_cells);
    out += "\" uniqueCount=\"";
    AppendNumber(out, texts.size());
    out += "\">";
    if (!zip.Begin("xl/sharedStrings.xml")) return false;
    for (const std::string* text : texts) {
        AppendSharedString(out, *text);
        // Handing over the text in pieces keeps memory flat however many strings there are; the
        // last piece leaves with the closing tag.
        if (out.size() >= kChunk) {
            if (!zip.Write(out)) return false;
            out.clear();
        }
    }
    return zip.Write(out + "</sst>");
}

// The temporary file is created by State's own initialiser, so this is the first place to notice a
// failure. The writer still accepts calls: AddRow keeps nothing and Save returns the message.
XlsxWriter::XlsxWriter(XlsxAlign align) : state_(std::make_unique<State>()) {
    state_->align = align;
    if (!state_->sheet) {
        state_->error = std::string("cannot create the sheet's temporary file: ") + std::strerror(errno);
    }
}

// Defaulted here, where State is a complete type, as unique_ptr needs to delete it.
XlsxWriter::~XlsxWriter() = default;

std::size_t XlsxWriter::CutCells() const { return state_->cut_cells; }

void XlsxWriter::AddRow(const std::vector<std::string>& cells) {
    State& st = *state_;
    // The number is used up before the early return, so an empty row leaves a blank line in the
    // sheet.
    const std::uint32_t row = st.next_row++;
    if (cells.empty() || !st.error.empty()) return;
    if (row >= kMaxRows || cells.size() > kMaxColumns) {
        st.error = "the sheet has more rows or columns than a workbook holds";
        return;
    }
    // Compares block numbers, not row counts: after row 15 (15 / 16 = 0), row 16 (16 / 16 = 1)
    // starts a new block. Skipped rows therefore cannot shift the block limits.
    if (!st.block_rows.empty() && st.block_rows.back().first / kBlockRows != row / kBlockRows) st.FlushBlock();
    while (st.column_names.size() < cells.size()) st.column_names.push_back(ColumnName(st.column_names.size()));
    const std::string number = std::to_string(row + 1);
    for (std::size_t col = 0; col < cells.size(); ++col) {
        bool cut = false;
        std::string text = XlsxCellText(cells[col], &cut);
        if (cut) ++st.cut_cells;
        st.block.append("<c r=\"").append(st.column_names[col]).append(number).append("\" s=\"1\"");
        // An empty cell is still written, to carry the style, but gets no shared string and is
        // left out of text_cells.
        if (text.empty()) {
            st.block += "/>";
            continue;
        }
        // The number offered is the next position in texts and is used only for a new text. A
        // known text keeps its old number, so index and texts stay in step.
        const auto [it, added] = st.index.try_emplace(std::move(text), static_cast<std::uint32_t>(st.texts.size()));
        if (added) st.texts.push_back(&it->first);
        ++st.text_cells;
        st.block += " t=\"s\"><v>";
        AppendNumber(st.block, it->second);
        st.block += "</v></c>";
    }
    st.block_rows.emplace_back(row, st.block.size());
    st.block_columns = std::max(st.block_columns, cells.size());
    // No columns yet means that this is the first row with cells; after it columns is at least 1,
    // so first_row is set once.
    if (st.columns == 0) st.first_row = row;
    st.last_row = row;
    st.columns = std::max(st.columns, cells.size());
}

std::string XlsxWriter::Save(const std::filesystem::path& path) {
    State& st = *state_;
    if (!st.block_rows.empty()) st.FlushBlock();
    // Returned before the zip is opened, so an earlier failure leaves the target path untouched.
    if (!st.error.empty()) return st.error;
    ZipWriter zip(path);
    if (!zip.IsOpen()) return "cannot create the workbook " + path.string() + ": " + std::strerror(errno);
    const bool shared = !st.texts.empty();
    // The parts are written one after another, and the chain stops at the first failure. The
    // string table is skipped when no cell holds text, in line with the content types and
    // relationships.
    const bool written =
        zip.Entry("[Content_Types].xml", ContentTypes(shared)) && zip.Entry("_rels/.rels", RootRelationships()) &&
        zip.Entry("xl/_rels/workbook.xml.rels", WorkbookRelationships(shared)) && st.WriteSheet(zip) &&
        zip.Entry("xl/workbook.xml", WorkbookPart()) && (!shared || st.WriteSharedStrings(zip)) &&
        zip.Entry("xl/theme/theme1.xml", kXlsxTheme) && zip.Entry("xl/styles.xml", StylesPart(st.align)) &&
        zip.Entry("docProps/core.xml", CorePart()) && zip.Entry("docProps/app.xml", AppPart());
    // Close stands first so that it runs even after a failed part; its own failure also makes the
    // workbook unusable.
    if (!zip.Close() || !written) return "cannot write the workbook " + path.string();
    return {};
}

namespace {

// An empty header still uses up the first row, so the data starts in the second row either way.
void AddTable(XlsxWriter& book, const XlsxTable& table) {
    book.AddRow(table.header);
    for (const auto& cells : table.rows) book.AddRow(cells);
}

}  // namespace

std::string WriteXlsx(const std::filesystem::path& path, const XlsxTable& table, std::size_t* cut_cells) {
    XlsxWriter book(table.align);
    AddTable(book, table);
    std::string error = book.Save(path);
    // Set after a failed save too, as the cells are counted while rows are added.
    if (cut_cells) *cut_cells = book.CutCells();
    return error;
}

// The result is the file's name, or an empty text once an ExportError has been logged; other
// exceptions pass through to the caller.
std::string ExportXlsx(const DownloadFolder& downloads, Log& log, SysTime start, std::string_view label,
                       XlsxWriter& book, std::string_view error_text) {
    try {
        auto file = downloads.CreateExportFile(".xlsx", start);
        // The name is reserved; the writer replaces the empty temporary by its path when it saves.
        file.file.reset();
        const std::string error = book.Save(file.path);
        // Reported before the error is looked at, so cut cells appear in the log even when the
        // save failed.
        if (const std::size_t cut = book.CutCells(); cut > 0) {
            log.Info("%s cells cut to %v characters: %v", label, kXlsxMaxChars, cut);
        }
        if (!error.empty()) {
            // Has to happen before the throw, since file is out of scope in the handler.
            DiscardExportFile(file);
            throw ExportError(error);
        }
        CommitExportFile(file);
        return file.name;
    } catch (const ExportError& e) {
        log.Error(error_text, e);
        return {};
    }
}

std::string ExportXlsx(const DownloadFolder& downloads, Log& log, SysTime start, std::string_view label,
                       const XlsxTable& table, std::string_view error_text) {
    // All rows are added before the download file is reserved, which happens in the overload
    // called below.
    XlsxWriter book(table.align);
    AddTable(book, table);
    return ExportXlsx(downloads, log, start, label, book, error_text);
}

}  // namespace vesk::base
