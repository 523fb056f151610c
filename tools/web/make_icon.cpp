// The browser page's icon as a PNG file at one size, drawn as the window's icon is, or as the
// maskable icon that a system cuts into its own shape:
//   make_icon SIZE FILE.png [maskable]
// Built for Node with the web build (which has no libpng): Node's own zlib packs the pixels.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/picture/app_icon.h"

// An 8-bit RGBA PNG of the pixels, each row with no filter; gives 0, or -1 when the file could
// not be written.
EM_JS(int, write_png, (const char* file, const uint8_t* pixels, int size), {
  const fs = require('fs');
  const zlib = require('zlib');
  const crcTable = [];
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    crcTable.push(c >>> 0);
  }
  const crc32 = (bytes) => {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const stride = size * 4;
  const rows = Buffer.alloc((stride + 1) * size);
  for (let row = 0; row < size; row++)
    rows.set(HEAPU8.subarray(pixels + row * stride, pixels + (row + 1) * stride), row * (stride + 1) + 1);
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
  try {
    fs.writeFileSync(UTF8ToString(file), png);
    return 0;
  } catch (error) {
    console.error('make_icon: ' + error.message);
    return -1;
  }
});

int main(int argc, char** argv) {
  bool maskable = argc == 4 && std::string(argv[3]) == "maskable";
  int size = argc == 3 || maskable ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: make_icon SIZE FILE.png [maskable] (SIZE from 16 to 1024)\n");
    return 2;
  }
  std::vector<uint8_t> pixels = host::AppIconPixels(size, maskable ? host::IconShape::Maskable : host::IconShape::Rounded);
  return write_png(argv[2], pixels.data(), size) == 0 ? 0 : 1;
}
