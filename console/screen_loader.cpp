// Screen files: the direct load into screen memory, the resident program's command texts,
// and the order in which the forms look for their background.
#include "console/screen_loader.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>

namespace zantp::console {

namespace {

constexpr size_t kHeaderSize = 7;
constexpr int kRowBytes = platform::kColumns * 2;
// The header's high length byte is taken as 0x0F whatever it says; the read asks for a
// little more than the image, as the file format has always been read.
constexpr size_t kImageLengthBase = 0x0F00;
constexpr size_t kReadSlack = 121;

bool RectangleOnScreen(int left, int top, int right, int bottom) {
  return 1 <= left && left <= right && right <= platform::kColumns && 1 <= top && top <= bottom &&
         bottom <= platform::kRows;
}

// Reads the image into buffer, which is first cleared to blanks in the normal colours
// (what a short file leaves in the rest of the rectangle). False when nothing came.
bool ReadImage(platform::FileSystem& files, const char* name, std::array<uint8_t, kImageBufferSize>& buffer) {
  std::unique_ptr<platform::File> file;
  if (!files.OpenReadOnly(name, &file).ok()) return false;
  uint8_t header[kHeaderSize] = {};
  size_t headerGot = 0;
  if (!file->Read(0, header, kHeaderSize, &headerGot).ok() || headerGot == 0) return false;
  size_t imageLength = kImageLengthBase + header[5];
  size_t wanted = std::min(imageLength + kReadSlack, buffer.size());
  for (size_t i = 0; i < buffer.size(); i += 2) {
    buffer[i] = ' ';
    buffer[i + 1] = 0x07;
  }
  // The image follows what the header read took; what a failing read brought still counts,
  // as a short file's bytes do.
  size_t got = 0;
  file->Read(headerGot, buffer.data(), wanted, &got);
  return got > 0;
}

void LoadDirect(Console& console, platform::FileSystem& files, const char* name, uint16_t& ScreenLoaded,
                int border, int left, int top, int right, int bottom) {
  ScreenLoaded = 0;
  assert(RectangleOnScreen(left, top, right, bottom));
  if (!RectangleOnScreen(left, top, right, bottom)) return;
  std::array<uint8_t, kImageBufferSize> buffer;
  if (!ReadImage(files, name, buffer)) return;
  console.cgaoff();
  uint8_t* memory = console.screen().Memory();
  size_t width = static_cast<size_t>(right - left + 1) * 2;
  for (int row = top; row <= bottom; ++row) {
    size_t offset = static_cast<size_t>((row - 1) * kRowBytes + (left - 1) * 2);
    std::memcpy(memory + offset, buffer.data() + offset, width);
  }
  // The copy went round the screen's writers; placing the cursor where it stands tells
  // the back end that the screen changed.
  platform::TextScreen& screen = console.screen();
  screen.SetCursor(screen.CursorColumn(), screen.CursorRow());
  console.setborder(border);
  console.cgaon();
  ScreenLoaded = 1;
}

void AskResidentScreen(Console& console, const char* name, uint16_t& ScreenLoaded,
                       const char* effect, int left, int top, int right, int bottom) {
  console.gotoxy(1, 1);
  std::string command = "~x:s=";
  command += name;
  command += ", M(";
  command += effect;
  command += ")";
  command += ", A(" + std::to_string(left) + ":" + std::to_string(top) + ":" +
             std::to_string(right) + ":" + std::to_string(bottom) + ")";
  if (strcasecmp(effect, "INSTANT") != 0) command += ", T(1)";
  command += "/";
  console.writetext(command.c_str());
  ScreenLoaded = 1;
}

void AskResidentFile(Console& console, platform::FileSystem& files, const char* name, uint16_t& ScreenLoaded) {
  ScreenLoaded = 0;
  if (!files.Exists(std::string(name) + ".SCR")) return;
  console.gotoxy(1, 1);
  std::string command = std::string("~x:d=") + name + "/";
  console.writetext(command.c_str());
  ScreenLoaded = 1;
}

}  // namespace

void loadscreen(Console& console, platform::FileSystem& files, const char* name, uint16_t segment,
                uint16_t& ScreenLoaded, int mode, int border, const char* effect, int left, int top,
                int right, int bottom) {
  (void)segment;
  switch (mode) {
    case kLoadResidentScreen:
      AskResidentScreen(console, name, ScreenLoaded, effect, left, top, right, bottom);
      break;
    case kLoadResidentFile:
      AskResidentFile(console, files, name, ScreenLoaded);
      break;
    default:
      LoadDirect(console, files, name, ScreenLoaded, border, left, top, right, bottom);
  }
}

void loadformscreen(Console& console, platform::FileSystem& files, uint16_t& ScreenLoaded,
                    const std::string& programFolder) {
  console.setcolors(15, 0);
  loadscreen(console, files, kFormScreenName, console.VideoSegment, ScreenLoaded, kLoadDirect, 4, "",
             8, 8, 72, 23);
  if (ScreenLoaded) return;
  if (!programFolder.empty()) {
    std::string fallback = programFolder + "/" + kFormScreenName;
    loadscreen(console, files, fallback.c_str(), console.VideoSegment, ScreenLoaded, kLoadDirect, 4,
               "", 8, 8, 72, 23);
    if (ScreenLoaded) return;
  }
  console.gotoxy(1, 2);
  // The file layer never follows a link in a file's place; a ZANTP.SCR that is one is named
  // as the reason, or the user looks for a file that seems to be there.
  std::unique_ptr<platform::File> probe;
  if (files.OpenReadOnly(kFormScreenName, &probe).code() == platform::FileSystem::kLinkCode)
    console.stdprintf("Screen ZANTP not found: %s is a symbolic link\n", kFormScreenName);
  else
    console.stdprintf("Screen ZANTP not found\n");
  console.stdprintf("in current directory nor in %s/\n", programFolder.c_str());
}

}  // namespace zantp::console
