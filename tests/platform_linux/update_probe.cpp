// A stand-in for the installed program in the update tests: it installs the offered
// update over its own file, printing each progress message, and is restarted by exec.
// Arguments: manifest address, CA file, public key (base64 of the key file).

#include <iostream>

#include "platform/curl/curl_https_fetcher.h"
#include "platform/linux/linux_program_image.h"
#include "updates/updater.h"

int main(int argc, char** argv) {
  using namespace tavrin;
  if (argc != 4) return 2;
  platform::curl::CurlHttpsFetcher fetcher({.user_agent = "JixLumiro/1.0.2", .ca_file = argv[2]});
  platform::linux_desktop::LinuxProgramImage image;
  updates::UpdaterConfig config{.manifest_url = argv[1], .public_key = argv[3]};
  auto result = updates::install_update(fetcher, image, config, [](const updates::UpdateProgress& message) {
    std::cout << updates::to_json_text(message) << std::endl;
  });
  if (!result) {
    std::cout << "rejected: " << std::move(result.error()).to_page_error() << " " << result.error().payload()
              << std::endl;
    return 1;
  }
  std::cout << (*result == updates::InstallOutcome::NothingOffered ? "nothing offered" : "returned") << std::endl;
  return 0;
}
