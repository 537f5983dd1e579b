#pragma once

#include <gio/gio.h>

namespace vevuru::platform::gtk {

// The most bytes one read hands out. The web view reads up to 8 KiB at a time and sends each
// read to its web process as one message; a message over 4,096 bytes travels in a shared-memory
// file made and mapped for it alone, which halves the rate. With the 80 bytes that a read's
// message carries besides the data, 4,016 bytes is the most that fits; the chunk stays a little
// below, in case the message grows. Every read costs a turn of the main loop, so fuller reads win.
inline constexpr gsize kChunkBytes = 3968;

// A new input stream over the whole of the bytes (it takes a reference), read in chunks of at
// most kChunkBytes; its asynchronous reads finish on the calling thread's main context, without
// a worker thread.
GInputStream* newChunkedBytesStream(GBytes* bytes);

}  // namespace vevuru::platform::gtk
