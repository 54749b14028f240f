/*
 * Writes a bus configuration into its own folder, starts dbus-daemon on it and keeps the address
 * the daemon prints.
 */
#include "support/private_bus.h"

#include <fstream>
#include <stdexcept>

namespace tavrin::testing {

PrivateBus::PrivateBus() {
  auto config = dir_.path() / "bus.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << dir_.path().string()
                        << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
  // Without forking, the child's pid stays the daemon's.
  daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"});
  auto line = daemon_->read_line();
  if (!line || line->empty()) throw std::runtime_error("the private bus did not start");
  address_ = *line;
}

}  // namespace tavrin::testing
