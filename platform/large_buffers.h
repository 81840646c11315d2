// The pictures, screens and sounds of play are buffers of a megabyte or more,
// made and dropped all through a game. Each page of a buffer freshly taken from
// the system costs a fault when first written, and a start makes a few
// thousand of them; so such buffers come from the heap, where a freed one is
// used again, and the heap's room is asked for in huge pages, a fault for two
// megabytes. Memory is held as before: the heap keeps what it has been given
// for the next buffer instead of handing each back.
#pragma once

namespace koru::platform {

// Sets the allocator up as above and makes the heap's room now; called as a
// run starts, again at each run (it changes nothing the second time but adds
// room where the heap has run short).
void ServeLargeBuffersFromTheHeap();

}  // namespace koru::platform
