/*
 * Supplies the font files of the report tests and runs shell commands for the fixtures. Both
 * install functions copy their font to the same name, so a report finds either one at the same
 * path. The test font is generated by a Python script on first use; the system font must already
 * be installed at its fixed path.
 */
#include "support/report_fonts.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vesk::pdf::test {

namespace fs = std::filesystem;

// The command goes through the shell, so callers quote their paths themselves.
std::string RunCommand(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    // The pipe is read to its end first, so the child is not cut off while writing. A death by
    // signal counts as failure, like a non-zero exit.
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
    return out;
}

fs::path TestFontFile() {
    // Built into the test's working folder (the build tree), shared by the test processes;
    // written under a private name and renamed, so parallel tests never see half a file.
    const fs::path file = fs::absolute("report_test_font.ttf");
    if (fs::exists(file)) return file;
    const fs::path tmp = file.string() + "." + std::to_string(::getpid());
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string script = std::string(VESK_SOURCE_DIR) + "/scripts/make_test_font.py";
    RunCommand(python + " '" + script + "' '" + tmp.string() + "'");
    fs::rename(tmp, file);
    return file;
}

void InstallTestFont(const fs::path& folder) {
    fs::copy_file(TestFontFile(), folder / "simsun.ttf", fs::copy_options::overwrite_existing);
}

fs::path SystemCjkFontFile() { return "/usr/share/fonts/truetype/arphic/uming.ttc"; }

void InstallSystemCjkFont(const fs::path& folder) {
    fs::copy_file(SystemCjkFontFile(), folder / "simsun.ttf", fs::copy_options::overwrite_existing);
}

}  // namespace vesk::pdf::test
