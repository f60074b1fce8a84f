/*
 * Reads a workbook by running unzip once for each part and cutting the XML with plain text
 * searches instead of an XML parser. ReadXlsx collects the sheet names, the shared strings and the
 * styles before the cells, because a cell of type "s" holds only an index into the shared strings.
 * Elements does the cutting and returns attribute text paired with body, so going one level deeper
 * means calling it again on a body. Attr and Unescape then turn those pieces into values.
 */
#include "support/xlsx_reader.hpp"

#include <stdexcept>

#include "model/utf8.hpp"
#include "support/process.hpp"

namespace vesk::test {

namespace {

// With -p, unzip writes only the part's bytes to standard output, which become the result. A
// non-zero exit, as for a missing part, turns into an exception.
std::string Part(const std::filesystem::path& file, const std::string& name) {
    const auto result = RunProcess({"/usr/bin/unzip", "-p", file.string(), name}, file.parent_path());
    if (result.exit_code != 0) throw std::runtime_error("no part " + name + " in " + file.string());
    return result.out;
}

std::string Attr(const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    // The blank in the key keeps a search for "r" from matching the end of a longer name; padding
    // the tag lets an attribute at its very start match too.
    const std::string padded = " " + tag;
    const auto at = padded.find(key);
    if (at == std::string::npos) return {};
    const auto from = at + key.size();
    return padded.substr(from, padded.find('"', from) - from);
}

int IntAttr(const std::string& tag, const std::string& name) {
    const std::string v = Attr(tag, name);
    return v.empty() ? 0 : std::stoi(v);
}

std::string Unescape(std::string s) {
    // The ampersand entity must come last: "&amp;lt;" then ends as "&lt;", while replacing it
    // first would wrongly give "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + 1)) {
            s.replace(pos, std::string(from).size(), to);
        }
    }
    return s;
}

/// The opening tag's attributes and the contents of each <tag ...>...</tag> (or <tag .../>), in
/// order; elements of one name are never nested in these parts.
std::vector<std::pair<std::string, std::string>> Elements(const std::string& xml, const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string open = "<" + tag;
    const std::string close = "</" + tag + ">";
    for (auto pos = xml.find(open); pos != std::string::npos; pos = xml.find(open, pos + 1)) {
        const auto after = pos + open.size();
        // The name must end here, or a search for "sheet" would also match "sheets".
        if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>' && xml[after] != '/')) continue;
        const auto end = xml.find('>', after);
        if (end == std::string::npos) break;
        const bool empty = xml[end - 1] == '/';
        std::string attrs = xml.substr(after, end - after - (empty ? 1 : 0));
        if (empty) {
            out.emplace_back(std::move(attrs), std::string());
            continue;
        }
        // The first closing tag ends the element, which is right only while elements of one name
        // do not nest.
        const auto stop = xml.find(close, end + 1);
        if (stop == std::string::npos) break;
        out.emplace_back(std::move(attrs), xml.substr(end + 1, stop - end - 1));
        pos = stop;
    }
    return out;
}

// Keeps a lookup inside one part of the document: in styles.xml, xf elements stand under
// cellStyleXfs as well as cellXfs, and mixing them would shift the style indexes. A missing
// section gives "", so loops over it do nothing.
std::string Section(const std::string& xml, const std::string& tag) {
    const auto elements = Elements(xml, tag);
    return elements.empty() ? std::string() : elements.front().second;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Each escape takes seven bytes, so "_x0041_" gives "A". In "_x005F_x0041_" the first seven bytes
// give "_" and the rest, "x0041_", no longer starts with an underscore and is copied as it is: the
// result is "_x0041_".
std::string XlsxShownText(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size();) {
        const std::string_view rest = stored.substr(i);
        if (rest.size() >= 7 && rest[0] == '_' && rest[1] == 'x' && IsHex(rest[2]) && IsHex(rest[3]) &&
            IsHex(rest[4]) && IsHex(rest[5]) && rest[6] == '_') {
            model::AppendUtf8(out, static_cast<char32_t>(std::stoul(std::string(rest.substr(2, 4)), nullptr, 16)));
            i += 7;
        } else {
            out += stored[i++];
        }
    }
    return out;
}

XlsxBook ReadXlsx(const std::filesystem::path& file) {
    XlsxBook book;
    for (const auto& [attrs, body] : Elements(Part(file, "xl/workbook.xml"), "sheet")) {
        book.sheets.push_back(Unescape(Attr(attrs, "name")));
    }
    std::string shared_xml;
    // A workbook without shared strings may lack this part, so its absence only leaves the table
    // empty.
    try {
        shared_xml = Part(file, "xl/sharedStrings.xml");
    } catch (const std::runtime_error&) {
    }
    for (const auto& [attrs, body] : Elements(shared_xml, "si")) {
        std::string text;
        // Text with mixed formatting is stored as several runs, each with its own t element;
        // together they are one shared string.
        for (const auto& [t_attrs, t_body] : Elements(body, "t")) text += Unescape(t_body);
        book.shared.push_back(text);
    }

    const std::string styles = Part(file, "xl/styles.xml");
    std::vector<std::pair<std::string, std::string>> fonts;
    for (const auto& [attrs, body] : Elements(Section(styles, "fonts"), "font")) {
        std::string name, size;
        for (const auto& [a, b] : Elements(body, "name")) name = Unescape(Attr(a, "val"));
        for (const auto& [a, b] : Elements(body, "sz")) size = Attr(a, "val");
        // A font without a name or size is still added, because fontId counts positions in this
        // list.
        fonts.emplace_back(name, size);
    }
    for (const auto& [attrs, body] : Elements(Section(styles, "cellXfs"), "xf")) {
        XlsxStyle st;
        const int font = IntAttr(attrs, "fontId");
        if (font >= 0 && font < static_cast<int>(fonts.size())) {
            st.font_name = fonts[font].first;
            st.font_size = fonts[font].second;
        }
        st.apply_alignment = Attr(attrs, "applyAlignment") == "1";
        st.num_fmt = IntAttr(attrs, "numFmtId");
        st.fill = IntAttr(attrs, "fillId");
        st.border = IntAttr(attrs, "borderId");
        for (const auto& [a, b] : Elements(body, "alignment")) {
            st.horizontal = Attr(a, "horizontal");
            st.vertical = Attr(a, "vertical");
        }
        book.styles.push_back(st);
    }

    book.sheet_xml = Part(file, "xl/worksheets/sheet1.xml");
    // Only rows and cells present in the XML are added, so a position in these vectors is not a
    // sheet position when there are gaps; the cell's ref tells its real place.
    for (const auto& [row_attrs, row_body] : Elements(Section(book.sheet_xml, "sheetData"), "row")) {
        std::vector<XlsxCell> row;
        for (const auto& [attrs, body] : Elements(row_body, "c")) {
            XlsxCell cell;
            cell.ref = Attr(attrs, "r");
            cell.type = Attr(attrs, "t");
            cell.style = IntAttr(attrs, "s");
            const auto values = Elements(body, "v");
            const std::string raw = values.empty() ? std::string() : Unescape(values.front().second);
            // Checking for an empty value first keeps std::stoul from throwing; an index past the
            // table gives empty text.
            if (cell.type == "s" && !raw.empty()) {
                const auto i = static_cast<std::size_t>(std::stoul(raw));
                cell.text = i < book.shared.size() ? book.shared[i] : std::string();
            } else {
                cell.text = raw;
            }
            cell.shown = XlsxShownText(cell.text);
            row.push_back(cell);
        }
        book.rows.push_back(std::move(row));
    }
    return book;
}

}  // namespace vesk::test
