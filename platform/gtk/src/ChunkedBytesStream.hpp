#pragma once

#include <gio/gio.h>

namespace vevuru::platform::gtk {

// The most bytes one read hands out. The web view sends each read across to its web process as
// a message of its own; reads over about 4 KiB went in a shared-memory block each, mapped and
// unmapped per read, which is where a profile of the transfer spent its time. Chunks that fit
// inside the message moved the book about twice as fast as the web view's own 8 KiB reads.
inline constexpr gsize kChunkBytes = 3584;

// A new input stream over the whole of the bytes (it takes a reference), read in chunks of at
// most kChunkBytes; its asynchronous reads finish on the calling thread's main context, without
// a worker thread.
GInputStream* newChunkedBytesStream(GBytes* bytes);

}  // namespace vevuru::platform::gtk
