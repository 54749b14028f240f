#pragma once
// The program's spine: wires every part together and runs the event loop. Returns the
// exit code; the caller ends the process with it without running destructors, since
// background threads may still be working.

namespace tavrin {

int run(int argc, char** argv);

}  // namespace tavrin
