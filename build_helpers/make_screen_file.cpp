// make_screen_file PICTURE OUTPUT: builds a screen file from its readable picture.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "build_helpers/screen_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_screen_file PICTURE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_screen_file: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> image;
  std::string error;
  // Parsing comes before the output is opened, so a picture with an error leaves an OUTPUT from an
  // earlier run as it was; the opening below truncates it.
  if (!zantp::tools::ParseScreenPicture(text.str(), image, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> bytes = zantp::tools::ScreenFileBytes(image);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // close() writes out what is still buffered, so a write that fails only at that point also shows
  // in the test below and gives exit code 1.
  out.close();
  if (!out) {
    std::cerr << "make_screen_file: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
