/*
 * Turns fields into CSV text and puts that text into export files through the download folder's
 * create, commit and discard steps. A document can be built in memory and written in one go, or an
 * ExportWriter can send one record at a time to an open file. Both forms build their records with
 * AppendRecord and AppendField, so quoting and UTF-8 repair are the same. A short write leads to
 * DiscardExportFile and an ExportError, at once in WriteAndClose but not before Finish in an
 * ExportWriter.
 */
#include "base/csv.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "model/utf8.hpp"

namespace vesk::base::csv {
namespace {

/// The first code point of a non-empty UTF-8 text; U+FFFD when it is not valid UTF-8.
char32_t FirstCodePoint(std::string_view s) {
    const std::size_t len = model::Utf8Length(s);
    // front() needs a decoded code point, so a length of 0 is raised to one byte.
    return model::DecodeUtf8(s.substr(0, len == 0 ? 1 : len)).front();
}

/// Unicode's White_Space property.
bool IsSpace(char32_t r) {
    switch (r) {
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return r >= 0x2000 && r <= 0x200A;
    }
}

}  // namespace

bool NeedsQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (field == "\\.") return true;
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    return IsSpace(FirstCodePoint(field));
}

void AppendField(std::string& out, std::string_view field) {
    if (!model::IsValidUtf8(field)) {
        // The second call gets the repaired text, so the quoting test runs on what is really
        // written.
        AppendField(out, model::ReplaceInvalidUtf8(field));
        return;
    }
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        // The field a"b is written as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void AppendRecord(std::string& out, std::span<const std::string> fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendField(out, fields[i]);
    }
    out.push_back('\n');
}

std::string Begin(std::span<const std::string> header) {
    std::string out(kBom);
    AppendRecord(out, header);
    return out;
}

void WriteAndClose(DownloadFolder::ExportFile& file, std::string_view document) {
    // fwrite need not set errno when it falls short; clearing it first keeps a stale value out of
    // the message, and 0 becomes EIO.
    errno = 0;
    if (std::fwrite(document.data(), 1, document.size(), file.file.get()) != document.size()) {
        // The text is built before the discard, whose own system calls may change errno.
        const std::string why = "write " + file.final_path.string() + ": " + std::strerror(errno != 0 ? errno : EIO);
        DiscardExportFile(file);
        throw ExportError(why);
    }
    CommitExportFile(file);
}

std::string WriteExport(const DownloadFolder& folder, SysTime start, std::string_view document) {
    auto file = folder.CreateExportFile(".csv", start);
    WriteAndClose(file, document);
    // Read after the commit, which may have moved the file to a later name.
    return file.name;
}

struct ExportWriter::State {
    DownloadFolder::ExportFile file;
    std::string record;  // one record's text, its buffer reused
    int failure = 0;     // errno of the first failed write
    bool finished = false;
};

ExportWriter ExportWriter::Create(const DownloadFolder& folder, SysTime start, std::span<const std::string> header) {
    auto file = folder.CreateExportFile(".csv", start);
    // A large buffer: a record is a few dozen bytes, written in blocks.
    std::setvbuf(file.file.get(), nullptr, _IOFBF, 1 << 18);
    auto state = std::make_unique<State>();
    state->file = std::move(file);
    // From here on the writer owns the file, so an exception while the header is built still
    // removes the temporary.
    ExportWriter writer(std::move(state));
    writer.state_->record = kBom;
    AppendRecord(writer.state_->record, header);
    errno = 0;
    if (std::fwrite(writer.state_->record.data(), 1, writer.state_->record.size(), writer.state_->file.file.get()) !=
        writer.state_->record.size()) {
        writer.state_->failure = errno != 0 ? errno : EIO;
    }
    return writer;
}

ExportWriter::ExportWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
ExportWriter::ExportWriter(ExportWriter&&) noexcept = default;
ExportWriter& ExportWriter::operator=(ExportWriter&&) noexcept = default;

ExportWriter::~ExportWriter() {
    // A moved-from writer has a null state_ and leaves the file to its new owner.
    if (state_ && !state_->finished) DiscardExportFile(state_->file);
}

void ExportWriter::Record(std::span<const std::string> fields) {
    State& st = *state_;
    // Once a write has failed, later records are dropped and the first errno is kept for Finish.
    if (st.failure != 0) return;
    st.record.clear();
    AppendRecord(st.record, fields);
    errno = 0;
    if (std::fwrite(st.record.data(), 1, st.record.size(), st.file.file.get()) != st.record.size()) {
        st.failure = errno != 0 ? errno : EIO;
    }
}

std::string ExportWriter::Finish() {
    State& st = *state_;
    // Set before either outcome, because commit and discard both deal with the temporary
    // themselves, even when this method throws.
    st.finished = true;
    if (st.failure != 0) {
        DiscardExportFile(st.file);
        throw ExportError("write " + st.file.final_path.string() + ": " + std::strerror(st.failure));
    }
    CommitExportFile(st.file);
    return st.file.name;
}

}  // namespace vesk::base::csv
