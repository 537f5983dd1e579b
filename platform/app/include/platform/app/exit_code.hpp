#pragma once

namespace vevuru::platform {

inline constexpr int kExitSuccess = 0;
// Every start-up failure, a failed setup step, a window or web view that cannot be made, and an
// unexpected failure inside an event handler.
inline constexpr int kExitFailure = 101;
// Carried inside the event loop by a restart request; the process itself then ends with 0.
inline constexpr int kRestartRequest = 0x7E57A27;

}  // namespace vevuru::platform
