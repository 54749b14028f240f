// The program's entry: names the main thread and runs the program. The process ends
// with the exit code without running static destructors, because worker threads may
// still be running.

#include <cstdlib>

#include "lib/run.h"
#include "runtime/panic.h"
#include "runtime/thread.h"

int main(int argc, char** argv) {
  tavrin::runtime::name_current_thread("main");
  int code = 101;
  tavrin::runtime::run_guarded([&] { code = tavrin::run(argc, argv); });
  std::_Exit(code);
}
