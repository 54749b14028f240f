/*
 * Builds the parts of a toast notification: its XML with escaped texts, a numbered tag, and a
 * sender id chosen by the folder the program runs from.
 */
#include "notify/toast_xml.h"

#include <atomic>

#include "identity.h"

namespace tavrin::notify {
namespace {

std::atomic<std::uint64_t> toast_counter{0};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text. Otherwise the ampersand in "&amp;" would be found
  // again and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out(text);
  // The later entities bring ampersands of their own; replaced last, this step would turn "&lt;"
  // into "&amp;lt;".
  replace_all(out, "&", "&amp;");
  replace_all(out, "<", "&lt;");
  replace_all(out, ">", "&gt;");
  replace_all(out, "\"", "&quot;");
  replace_all(out, "'", "&apos;");
  return out;
}

std::string toast_xml(const NotificationTexts& texts) {
  std::string xml = R"(<toast duration="short"><visual><binding template="ToastGeneric">)";
  xml += "<text>" + xml_escape(texts.title) + "</text>";
  if (texts.body) xml += "<text>" + xml_escape(*texts.body) + "</text>";
  if (texts.source) xml += R"(<text placement="attribution">)" + xml_escape("From " + *texts.source) + "</text>";
  xml += "</binding></visual></toast>";
  return xml;
}

std::string next_toast_tag() { return "n" + std::to_string(toast_counter.fetch_add(1)); }

std::string toast_app_id(const std::optional<std::filesystem::path>& executable) {
  if (!executable || !executable->has_parent_path()) return std::string(powershell_app_id);
  std::filesystem::path folder = executable->parent_path();
  std::string last = folder.filename().string();
  std::string before = folder.parent_path().filename().string();
  // Only the two nearest folders count: "/x/target/release/app" gets PowerShell's id, while
  // "/x/release/app" and "/x/target/release/deps/app" get the application's own.
  if (before == "target" && (last == "debug" || last == "release")) return std::string(powershell_app_id);
  return std::string(identity::app_identifier);
}

}  // namespace tavrin::notify
