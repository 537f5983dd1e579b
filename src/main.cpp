#include "src/lib/run.hpp"

namespace chess_vevuru {

// The process entry: reads no argument and no environment variable of its own.
void main() { chess_vevuru_lib::run(); }

}  // namespace chess_vevuru

int main() { chess_vevuru::main(); }
