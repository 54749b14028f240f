#pragma once
// The program's spine: wires every part together and runs the event loop. Once the loop
// has ended, the process ends with its exit code and nothing built here is destroyed,
// since background threads may still be working. Returns only for a second launch that
// handed its arguments to the running instance.

namespace tavrin {

int run(int argc, char** argv);

}  // namespace tavrin
