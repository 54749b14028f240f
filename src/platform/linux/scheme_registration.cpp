/*
 * Writes a desktop entry that lists the schemes, then folds each scheme through
 * with_default_handler over the text of mimeapps.list and saves the result once. Both files go
 * through write_file_atomically, so a reader sees the old or the new content. The entry is written
 * first; if that fails, mimeapps.list is left as it was.
 */
#include "platform/linux/scheme_registration.h"

#include <fstream>
#include <sstream>

namespace tavrin::platform::linux_desktop {
namespace {

Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return fail(AppError::runtime("could not create " + path.parent_path().string() + ": " + error.message()));
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Buffered bytes may fail only when they reach the file, so flush before testing the stream;
    // the enclosing braces close it before the rename.
    out.flush();
    if (!out) return fail(AppError::runtime("could not write " + temporary.string()));
  }
  std::filesystem::rename(temporary, path, error);
  if (error) return fail(AppError::runtime("could not replace " + path.string() + ": " + error.message()));
  return {};
}

// A file that is not there reads as empty text, for which with_default_handler builds a new
// section.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string desktop_exec_line(const std::filesystem::path& executable) {
  std::string quoted = "\"";
  // `%` starts a field code, so a literal one is doubled: /opt/50%/app becomes "/opt/50%%/app" %u,
  // with the link's own code outside the quotes.
  for (char c : executable.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += "\" %u";
  return quoted;
}

std::string with_default_handler(std::string_view mimeapps, std::string_view scheme, std::string_view desktop_file) {
  // The trailing `=` keeps scheme `ab` from matching a line for `abc`.
  const std::string key = "x-scheme-handler/" + std::string(scheme) + "=";
  const std::string line = key + std::string(desktop_file);
  std::istringstream in{std::string(mimeapps)};
  std::vector<std::string> lines;
  for (std::string current; std::getline(in, current);) lines.push_back(current);

  bool in_defaults = false, placed = false;
  std::vector<std::string> out;
  for (const auto& current : lines) {
    if (!current.empty() && current.front() == '[') {
      // A header ends the section before it, so a line not placed yet goes in just ahead of that
      // header.
      if (in_defaults && !placed) {
        out.push_back(line);
        placed = true;
      }
      in_defaults = current == "[Default Applications]";
    } else if (in_defaults && current.starts_with(key)) {
      // The first old line is replaced where it stands and later duplicates are dropped; the same
      // key in other sections is kept.
      if (!placed) out.push_back(line);
      placed = true;
      continue;
    }
    out.push_back(current);
  }
  if (in_defaults && !placed) {
    out.push_back(line);
    placed = true;
  }
  if (!placed) {
    if (!out.empty() && !out.back().empty()) out.emplace_back();
    out.emplace_back("[Default Applications]");
    out.push_back(line);
  }
  std::string text;
  for (const auto& current : out) text += current + "\n";
  return text;
}

Result<void> register_schemes(const SchemeRegistration& where, const std::vector<std::string>& schemes) {
  std::string desktop_file = where.identifier + ".desktop";
  std::string mime_types;
  for (const auto& scheme : schemes) mime_types += "x-scheme-handler/" + scheme + ";";
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + where.product_name +
                      "\nExec=" + desktop_exec_line(where.executable) +
                      "\nTerminal=false\nNoDisplay=true\nMimeType=" + mime_types + "\n";
  if (auto written = write_file_atomically(where.data_home / "applications" / desktop_file, entry); !written) {
    return written;
  }
  std::filesystem::path mimeapps = where.config_home / "mimeapps.list";
  std::string content = read_file(mimeapps);
  for (const auto& scheme : schemes) content = with_default_handler(content, scheme, desktop_file);
  return write_file_atomically(mimeapps, content);
}

}  // namespace tavrin::platform::linux_desktop
