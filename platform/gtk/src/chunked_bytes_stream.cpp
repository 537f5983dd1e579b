/*
 * A GInputStream subclass that reads a GBytes in order and hands out at most kChunkBytes per read.
 * Both read paths go through readChunk, which copies from the current offset and advances it. The
 * asynchronous path does the copy at once and reports it through a GTask, so the caller's callback
 * still runs from its main context. newChunkedBytesStream takes a reference to the bytes, and
 * finalize drops it.
 */
#include "chunked_bytes_stream.hpp"

#include <algorithm>
#include <cstring>

namespace vevuru::platform::gtk {

namespace {

// The parent instance comes first, so a GInputStream* or GObject* can be cast to ChunkedStream*
// and back.
struct ChunkedStream {
  GInputStream parent;
  GBytes* bytes;
  gsize offset;
};

struct ChunkedStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(ChunkedStream, chunked_stream, G_TYPE_INPUT_STREAM)

gssize readChunk(ChunkedStream* stream, void* buffer, gsize count) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(stream->bytes, &size));
  // The smallest of the request, the chunk limit and the bytes left. For example, with 10,000
  // bytes at offset 7,936 and a request of 8,192, min(8192, 3968, 2064) gives 2,064. At the end
  // the result is 0, which the caller reads as end of stream.
  const gsize chunk = std::min({count, kChunkBytes, size - stream->offset});
  if (chunk > 0) std::memcpy(buffer, data + stream->offset, chunk);
  stream->offset += chunk;
  return static_cast<gssize>(chunk);
}

gssize readSync(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                GError** error) {
  // A cancelled read fails before it touches the offset, so no bytes are skipped.
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  return readChunk(reinterpret_cast<ChunkedStream*>(stream), buffer, count);
}

// The bytes are at hand, so the read is done at once; the task still reports it from the main
// context, as an asynchronous call must.
void readAsync(GInputStream* stream, void* buffer, gsize count, int priority,
               GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  // The task gets either the cancellation error or the chunk's size, never both.
  if (!g_task_return_error_if_cancelled(task))
    g_task_return_int(task, readChunk(reinterpret_cast<ChunkedStream*>(stream), buffer, count));
  g_object_unref(task);
}

gssize readFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// Drops the reference taken in newChunkedBytesStream, then chains to the parent's finalize.
void finalize(GObject* object) {
  g_bytes_unref(reinterpret_cast<ChunkedStream*>(object)->bytes);
  G_OBJECT_CLASS(chunked_stream_parent_class)->finalize(object);
}

void chunked_stream_class_init(ChunkedStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = &finalize;
  auto* input = G_INPUT_STREAM_CLASS(type);
  input->read_fn = &readSync;
  input->read_async = &readAsync;
  input->read_finish = &readFinish;
}

void chunked_stream_init(ChunkedStream*) {}

}  // namespace

GInputStream* newChunkedBytesStream(GBytes* bytes) {
  auto* stream = static_cast<ChunkedStream*>(g_object_new(chunked_stream_get_type(), nullptr));
  stream->bytes = g_bytes_ref(bytes);
  stream->offset = 0;
  return G_INPUT_STREAM(stream);
}

}  // namespace vevuru::platform::gtk
