#pragma once
// Owners of libcurl's handles, lists and texts.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace tavrin::platform::curl {

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct ShareCleanup {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using ShareHandle = std::unique_ptr<CURLSH, ShareCleanup>;

struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using StringList = std::unique_ptr<curl_slist, ListCleanup>;

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

struct TextCleanup {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextCleanup>;

// Appends a copy of `entry` to `list`. False when libcurl could not; `list` keeps what it held.
inline bool append(StringList& list, const std::string& entry) {
  curl_slist* longer = curl_slist_append(list.get(), entry.c_str());
  if (!longer) return false;
  static_cast<void>(list.release());
  list.reset(longer);
  return true;
}

}  // namespace tavrin::platform::curl
