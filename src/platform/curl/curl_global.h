#pragma once
// libcurl's process-wide set-up, in one place for every request the program makes.

#include "error/app_error.h"

namespace tavrin::platform::curl {

// Sets libcurl up for the process the first time it is called; later calls, from any
// thread, wait for that first one and give its outcome. The program calls it from the
// main thread before any other thread starts, since libcurl's set-up also sets up the
// TLS library, which other threads may be using; each adapter calls it as well.
Result<void> initialize_curl();

}  // namespace tavrin::platform::curl
