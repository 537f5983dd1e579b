#include "chess_vevuru_lib/run.hpp"

namespace vevuru::chess_vevuru {

// The process entry: reads no argument and no environment variable of its own.
void main() { chess_vevuru_lib::run(); }

}  // namespace vevuru::chess_vevuru

int main() { vevuru::chess_vevuru::main(); }
