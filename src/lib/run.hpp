#pragma once

namespace chess_vevuru_lib {

// Starts the shell: builds the application with its components and its context, then runs the
// event loop until the process ends. Start-up failures end the process with exit code 101.
void run();

}  // namespace chess_vevuru_lib
