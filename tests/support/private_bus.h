#pragma once
// A private D-Bus message bus for one test: it starts no services by itself, so nothing
// installed on the machine answers unless the test started it.

#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tavrin::testing {

class PrivateBus {
 public:
  PrivateBus();
  const std::string& address() const { return address_; }

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace tavrin::testing
