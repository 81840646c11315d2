// Music by number: piece n of the WADY music archive is its entry "M%02d".
#pragma once

namespace koru::sound {

// 0 when piece n was found and handed to the stream player; 1 when the music
// archive has no such entry (also when the archive is missing).
int StartWadyBgm(int number);

}  // namespace koru::sound
