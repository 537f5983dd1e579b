#pragma once

#include <gio/gio.h>

namespace vevuru::platform::gtk {

// The most bytes one read hands out. The web view sends every read across to its web process
// as one message, and a message over 4 KiB travels in a shared-memory block of its own, mapped
// and unmapped per message; chunks that fit inside the message moved the book about twice as
// fast as the web view's own 8 KiB reads (measured by shell_window_bench).
inline constexpr gsize kChunkBytes = 3584;

// A new input stream over the whole of the bytes (it takes a reference), read in chunks of at
// most kChunkBytes; its asynchronous reads finish on the calling thread's main context, without
// a worker thread.
GInputStream* newChunkedBytesStream(GBytes* bytes);

}  // namespace vevuru::platform::gtk
