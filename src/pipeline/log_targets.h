#pragma once

#include <string_view>

#include "diagnostics/log.h"

namespace tavrin::pipeline {

inline constexpr std::string_view pipeline_log_target = "jix_lumiro_lib::pipeline";
// User-facing warnings, shown on the Logs page.
inline constexpr std::string_view notice_log_target = diagnostics::notice_target;

}  // namespace tavrin::pipeline
