#pragma once
// The graphics drivers the program carries inside itself, made known to the graphics library
// before graphics starts, so that no driver file is ever read.
#include <cstdint>

// The six standard images, then the two super-VGA drivers: each installed by name first, as
// the library registers an image only under a name it already knows.
void RegisterGraphicsDrivers();

// The driver number the library gives the image. An image the library refuses ends the program
// with exit code 1 after a message on the text console; the exit routines still run.
int16_t RegisterDriverImage(const uint8_t* image);

// Detection routines of the super-VGA drivers: the hardware is there and mode 0 is to be used.
int16_t Svga256Detect();
int16_t Svga16Detect();
