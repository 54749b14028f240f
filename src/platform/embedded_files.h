#pragma once
// Files compiled into the program: the pages' build output and the bridge script.

#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::platform {

struct EmbeddedFile {
  std::string_view path;  // relative, "index.html", "assets/main-1a2b.js"
  std::string_view bytes;
};

const std::vector<EmbeddedFile>& embedded_files();

// The file at `path` (without a leading "/"), if embedded.
std::optional<std::string_view> find_embedded_file(std::string_view path);

// "text/html; charset=utf-8" and the like, by the name's extension.
std::string_view mime_type_for(std::string_view path);

}  // namespace tavrin::platform
