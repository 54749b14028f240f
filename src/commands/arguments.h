#pragma once
// Readers of a call's arguments, one per parameter type. Each looks its key up in the
// argument object and fails with the text the page receives:
// "invalid args `{key}` for command `{name}`: {reason}".

#include <array>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace tavrin::commands {

template <class T>
using Arg = tl::expected<T, std::string>;

// How a JSON value is described in a reason: string "200", integer 5, boolean true, ...
std::string describe_json_value(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// Progress channel events are named with this prefix.
inline constexpr std::string_view channel_event_prefix = "tavrin://channel/";

// A sending end of a page's progress channel.
class ProgressChannel {
 public:
  using Send = std::function<void(std::string compact_json)>;
  explicit ProgressChannel(Send send) : send_(std::move(send)) {}
  void send(std::string compact_json) const { send_(std::move(compact_json)); }

 private:
  Send send_;
};

class Arguments {
 public:
  // Opens a channel to the calling page: each message becomes the event of that name.
  using ChannelOpener = std::function<ProgressChannel(const std::string& event_name)>;

  Arguments(std::string_view command, const nlohmann::json& args, ChannelOpener open_channel = {});

  Arg<std::string> string(std::string_view key) const;
  // Absent and null both read as none.
  Arg<std::optional<std::string>> optional_string(std::string_view key) const;
  Arg<bool> boolean(std::string_view key) const;
  // Any JSON number, as a 64-bit float.
  Arg<double> number(std::string_view key) const;
  Arg<std::vector<std::string>> strings(std::string_view key) const;
  // {"channel": "tavrin://channel/<name>"} as the pages' bridge writes it.
  Arg<ProgressChannel> channel(std::string_view key) const;

  // An enumeration read from its variant name; `names` lists them in variant order, as
  // the tables of config/variant_names.h do.
  template <class E, std::size_t N>
  Arg<E> variant(std::string_view key, const std::array<std::string_view, N>& names) const {
    auto value = required(key);
    if (!value) return tl::unexpected(value.error());
    if (!(*value)->is_string()) return tl::unexpected(invalid(key, invalid_type(**value, "a variant name")));
    const auto& text = (*value)->template get_ref<const std::string&>();
    for (std::size_t index = 0; index < N; ++index) {
      if (names[index] == text) return static_cast<E>(index);
    }
    std::string reason = "unknown variant `" + text + "`, expected one of ";
    bool first = true;
    for (const auto& name : names) {
      if (!first) reason += ", ";
      reason += "`" + std::string(name) + "`";
      first = false;
    }
    return tl::unexpected(invalid(key, reason));
  }

  // A record, decoded by `decode`, which gives the reason when the value does not fit.
  template <class T, class Decode>
  Arg<T> record(std::string_view key, Decode&& decode) const {
    auto value = required(key);
    if (!value) return tl::unexpected(value.error());
    tl::expected<T, std::string> decoded = std::forward<Decode>(decode)(**value);
    if (!decoded) return tl::unexpected(invalid(key, decoded.error()));
    return std::move(*decoded);
  }

  std::string_view command() const { return command_; }

 private:
  const nlohmann::json* find(std::string_view key) const;
  Arg<const nlohmann::json*> required(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;

  std::string command_;
  const nlohmann::json& args_;
  ChannelOpener open_channel_;
};

}  // namespace tavrin::commands
