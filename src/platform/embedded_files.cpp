/*
 * Finds embedded files by exact path and derives a MIME type from a name's extension. The two are
 * independent: the type comes from the path's text alone, whether or not such a file is embedded.
 * A miss gives no value in the first case and a general binary type in the second.
 */
#include "platform/embedded_files.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavrin::platform {

std::optional<std::string_view> find_embedded_file(std::string_view path) {
  for (const auto& file : embedded_files()) {
    // A file of no bytes still gives a value, an empty view, so callers must test the optional,
    // not the size.
    if (file.path == path) return file.bytes;
  }
  return std::nullopt;
}

std::string_view mime_type_for(std::string_view path) {
  auto dot = path.rfind('.');
  // "a.min.JS" gives "JS", lowered next to match "js"; without a dot the extension is empty and
  // matches no entry.
  std::string extension = dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  struct Type {
    std::string_view extension, mime;
  };
  static constexpr Type types[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain; charset=utf-8"},
      {"wasm", "application/wasm"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"webmanifest", "application/manifest+json"},
  };
  for (const auto& type : types) {
    if (type.extension == extension) return type.mime;
  }
  return "application/octet-stream";
}

}  // namespace tavrin::platform
