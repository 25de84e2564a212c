#pragma once
// The entry points of the fuzz targets, each under its own name so that one test program can
// run several of them over their seeds. FuzzMain.cpp makes one of them a libFuzzer program's
// LLVMFuzzerTestOneInput. Each returns 0 and aborts when an invariant breaks.
#include <cstddef>
#include <cstdint>

int zgbFuzzJpegDecode(const std::uint8_t* data, std::size_t size);
int zgbFuzzPngDecode(const std::uint8_t* data, std::size_t size);
int zgbFuzzGifDecode(const std::uint8_t* data, std::size_t size);
// Parses as a reply and as a file, then reads every value through the reply readers.
int zgbFuzzReplyValues(const std::uint8_t* data, std::size_t size);
// Writes the bytes as JResources/"fuzzpkg"/"info.json" under the installed data root and
// imports the folder as package 7 into a fresh store; the store stays as the import left it
// until the next call.
int zgbFuzzStickerInfoImport(const std::uint8_t* data, std::size_t size);
// Checks and parses the bytes as a web page, lays it out at two widths and draws it into a
// small surface (fixed text metrics).
int zgbFuzzHtmlDocument(const std::uint8_t* data, std::size_t size);
