/*
 * Runs libcurl's global set-up in a function-local static, so concurrent first calls run it once
 * and the outcome is kept.
 */
#include "platform/curl/curl_global.h"

#include <curl/curl.h>

#include <string>

namespace tavrin::platform::curl {

Result<void> initialize_curl() {
  static const CURLcode outcome = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (outcome != CURLE_OK)
    return fail(AppError::runtime(std::string("libcurl could not start: ") + curl_easy_strerror(outcome)));
  return {};
}

}  // namespace tavrin::platform::curl
