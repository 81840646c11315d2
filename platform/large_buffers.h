// The pictures, screens and sounds of play are buffers of a megabyte or more,
// made and dropped all through a game. Each page of a buffer freshly taken from
// the system costs a fault when first written, and a start makes a few
// thousand of them; so such buffers come from the heap, where a freed one is
// used again, and the heap's room is asked for in huge pages, a fault for two
// megabytes. The price is memory: the heap keeps what it has been given for
// the next buffer instead of handing each back, so play holds a few megabytes
// more at its peak (about 33 MB against 29 at 1280 x 720); only what lies
// free at its top beyond twice its room goes back, as pictures far larger than
// a screen leave it when they are dropped.
#pragma once

namespace koru::platform {

// Sets the allocator up as above and makes the heap's room now; called as
// each run starts. Called again, it sets the same values, makes room only
// where the heap's free top has fallen below half the room, and asks for huge
// pages over the free top as it then stands.
void ServeLargeBuffersFromTheHeap();

}  // namespace koru::platform
