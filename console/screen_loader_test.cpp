#include "console/screen_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system_wrapper.h"
#include "platform/test_console_device.h"
#include "platform/test_file_systems.h"

namespace zantp::console {
namespace {

using platform::TestConsoleDevice;

// A full-screen file: header with the given length bytes, then 4000 bytes where the cell
// at (c, r) holds 'A' + (r - 1) % 26 and the attribute (c + r) & 0x7F.
std::vector<uint8_t> ScreenFile(uint8_t lengthLow = 0xA0, uint8_t lengthHigh = 0x0F) {
  // The default length bytes, low byte first, make 0x0FA0 = 4000. The loader uses only the low
  // one, byte 5.
  std::vector<uint8_t> bytes = {0xFD, 0x00, 0xB8, 0x00, 0x00, lengthLow, lengthHigh};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      // With 25 rows the letter never wraps, so each row has its own, and the attribute changes
      // from column to column. A copy shifted by a row or a column therefore shows up.
      bytes.push_back(static_cast<uint8_t>('A' + (r - 1) % 26));
      bytes.push_back(static_cast<uint8_t>((c + r) & 0x7F));
    }
  return bytes;
}

// Repeats the formulas of ScreenFile; the two must be changed together.
platform::Cell FileCell(int c, int r) {
  return platform::Cell{static_cast<uint8_t>('A' + (r - 1) % 26), static_cast<uint8_t>((c + r) & 0x7F)};
}

// The files live in memory; "program/" stands for the folder of the program.
struct ScreenLoader : ::testing::Test {
  void SetUp() override {
    // Something on every cell, so that untouched cells can be told from loaded ones.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) console.screen().At(c, r) = platform::Cell{'#', 0x4E};
    // A place away from column 1 and outside the default rectangle, so that a moved cursor is
    // noticed.
    console.gotoxy(33, 4);
    // Taken after the fill: 80 * 25 cells of 2 bytes are the 4000 bytes that ScreenUnchanged
    // compares.
    before_.assign(console.screen().Memory(), console.screen().Memory() + 4000);
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) { files.Bytes(name) = bytes; }
  uint16_t Load(const char* name, int left = 8, int top = 8, int right = 72, int bottom = 23,
                int mode = kLoadDirect, const char* effect = "") {
    // Neither 0 nor 1, so a load that left ScreenLoaded unset would be seen.
    uint16_t loaded = 99;
    loadscreen(console, files, name, 0xB800, loaded, mode, 4, effect, left, top, right, bottom);
    return loaded;
  }
  bool ScreenUnchanged() {
    // Border 0 is the starting value, so this holds only while no direct load has succeeded in the
    // test.
    return std::memcmp(before_.data(), console.screen().Memory(), before_.size()) == 0 &&
           console.screen().Border() == 0;
  }
  std::string RowText(int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(console.screen().At(c, row).ch);
    return text;
  }

  platform::MemFileSystem files;
  TestConsoleDevice device;
  Console console{device};
  std::vector<uint8_t> before_;
};

TEST_F(ScreenLoader, CopiesOnlyTheRectangleWithTheFilesAttributes) {
  Write("FORM.SCR", ScreenFile());
  // Gives TextAttr 0x1F, which must survive the load, while the loaded cells carry the file's own
  // attributes.
  console.setcolors(15, 1);
  EXPECT_EQ(Load("FORM.SCR"), 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      bool inside = c >= 8 && c <= 72 && r >= 8 && r <= 23;
      platform::Cell expected = inside ? FileCell(c, r) : platform::Cell{'#', 0x4E};
      // An assertion, so that a misplaced copy stops at the first wrong cell and does not report
      // up to 2000.
      ASSERT_EQ(console.screen().At(c, r), expected) << c << "," << r;
    }
  EXPECT_EQ(console.screen().Border(), 4);
  EXPECT_EQ(console.wherex(), 33);  // the cursor is not moved
  EXPECT_EQ(console.wherey(), 4);
  EXPECT_EQ(console.TextAttr, 0x1F);
}

TEST_F(ScreenLoader, LoadsTheWholeScreenFromAFullFile) {
  Write("FORM.SCR", ScreenFile());
  EXPECT_EQ(Load("FORM.SCR", 1, 1, 80, 25), 1);
  EXPECT_EQ(console.screen().At(1, 1), FileCell(1, 1));
  EXPECT_EQ(console.screen().At(80, 25), FileCell(80, 25));
}

TEST_F(ScreenLoader, ShortFileLeavesBlanksInTheRestOfTheRectangle) {
  std::vector<uint8_t> bytes = ScreenFile();
  bytes.resize(7 + 200);  // the first 100 cells of row 1 and the first 20 of row 2
  Write("FORM.SCR", bytes);
  EXPECT_EQ(Load("FORM.SCR", 1, 1, 80, 3), 1);
  EXPECT_EQ(console.screen().At(80, 1), FileCell(80, 1));
  // 200 bytes are 100 cells: the 80 of row 1 and 20 of row 2. Column 21 is the first that the file
  // does not reach.
  EXPECT_EQ(console.screen().At(20, 2), FileCell(20, 2));
  // Blank and not the marker, because the buffer is filled with blanks before the read and the
  // whole rectangle is copied from it.
  EXPECT_EQ(console.screen().At(21, 2), (platform::Cell{' ', 0x07}));
  EXPECT_EQ(console.screen().At(80, 3), (platform::Cell{' ', 0x07}));
  EXPECT_EQ(console.screen().At(1, 4), (platform::Cell{'#', 0x4E}));
}

TEST_F(ScreenLoader, ImageLengthIsSixteenHundredHexPlusHeaderByteFive) {
  // Byte 5 = 0: 0x0F00 + 121 = 3961 bytes are read, so the image ends in the middle of
  // the cell at column 61 of row 25, whatever byte 6 says.
  Write("FORM.SCR", ScreenFile(0x00, 0x00));
  EXPECT_EQ(Load("FORM.SCR", 1, 1, 80, 25), 1);
  EXPECT_EQ(console.screen().At(60, 25), FileCell(60, 25));
  // 24 rows take 3840 of the 3961 bytes. The other 121 are 60 cells and one character byte, so
  // this cell has the file's character with the attribute of the blank fill.
  EXPECT_EQ(console.screen().At(61, 25), (platform::Cell{FileCell(61, 25).ch, 0x07}));
  EXPECT_EQ(console.screen().At(62, 25), (platform::Cell{' ', 0x07}));
}

TEST_F(ScreenLoader, LongestImageLengthStaysInsideTheBuffer) {
  // Byte 5 at 0xFF asks for 3840 + 255 + 121 = 4216 bytes, more than the buffer's 4128, so the
  // loader's limit has to take effect. The 6000 bytes below make sure that the file's end is not
  // what stops the read.
  std::vector<uint8_t> bytes = ScreenFile(0xFF, 0xFF);
  bytes.resize(6000, 0xEE);
  Write("FORM.SCR", bytes);
  EXPECT_EQ(Load("FORM.SCR", 1, 1, 80, 25), 1);
  EXPECT_EQ(console.screen().At(80, 25), FileCell(80, 25));
}

TEST_F(ScreenLoader, FilesWithoutImageBytesLeaveScreenAndBorderAlone) {
  struct Case {
    const char* what;
    size_t size;
  };
  // Seven bytes satisfy the header but leave no image, three make the second read start at the
  // file's end, and an empty file already fails at the header. Each way returns before the screen
  // is touched.
  for (Case c : {Case{"exactly the header", 7}, Case{"part of the header", 3}, Case{"empty", 0}}) {
    std::vector<uint8_t> bytes = ScreenFile();
    bytes.resize(c.size);
    Write("FORM.SCR", bytes);
    EXPECT_EQ(Load("FORM.SCR"), 0) << c.what;
    EXPECT_TRUE(ScreenUnchanged()) << c.what;
  }
  EXPECT_EQ(Load("MISSING.SCR"), 0);
  EXPECT_TRUE(ScreenUnchanged());
}

TEST_F(ScreenLoader, ResidentScreenCommandAddsTheEffectTimeUnlessInstant) {
  struct Case {
    const char* effect;
    const char* command;
  };
  const Case cases[] = {
      {"INSTANT", "~x:s=ZANTP, M(INSTANT), A(8:8:72:23)/"},
      {"instant", "~x:s=ZANTP, M(instant), A(8:8:72:23)/"},
      {"", "~x:s=ZANTP, M(), A(8:8:72:23), T(1)/"},
      {"WIPE", "~x:s=ZANTP, M(WIPE), A(8:8:72:23), T(1)/"},
  };
  for (const Case& c : cases) {
    // The command is written in the current colours, which is where the 0x07 below comes from.
    console.setcolors(7, 0);
    EXPECT_EQ(Load("ZANTP", 8, 8, 72, 23, kLoadResidentScreen, c.effect), 1) << c.effect;
    size_t n = std::strlen(c.command);
    // Only the command's own length is compared, since each one is written over the last: the
    // third is one character shorter than the second, whose final character still stands behind
    // it.
    EXPECT_EQ(RowText(1, 1, static_cast<int>(n)), c.command);
    EXPECT_EQ(console.screen().At(1, 1).attr, 0x07);
  }
  // Asking the resident program leaves the border alone, although Load passes 4.
  EXPECT_EQ(console.screen().Border(), 0);
}

TEST_F(ScreenLoader, ResidentFileCommandNeedsTheFileWithItsExtension) {
  EXPECT_EQ(Load("FORM", 8, 8, 72, 23, kLoadResidentFile), 0);
  EXPECT_TRUE(ScreenUnchanged());
  Write("FORM", ScreenFile());  // without the extension it does not count
  EXPECT_EQ(Load("FORM", 8, 8, 72, 23, kLoadResidentFile), 0);
  // An empty file is enough, because this mode asks only whether the name exists and never reads
  // it.
  Write("FORM.SCR", {});
  EXPECT_EQ(Load("FORM", 8, 8, 72, 23, kLoadResidentFile), 1);
  // The marker after the slash shows that nothing is written beyond the command.
  EXPECT_EQ(RowText(1, 1, 11), "~x:d=FORM/#");
}

TEST_F(ScreenLoader, FormScreenComesFromTheCurrentDirectoryFirst) {
  std::vector<uint8_t> other = ScreenFile();
  // 7 header bytes, 7 rows of 160 bytes and 7 cells of 2 bytes: offset 1141, a character byte. The
  // star tells this file from the one in the program folder.
  other[7 + (7 * 160 + 7 * 2)] = '*';  // cell (8, 8)
  Write("ZANTP.SCR", other);
  Write("program/ZANTP.SCR", ScreenFile());
  uint16_t loaded = 0;
  loadformscreen(console, files, loaded, "program");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(console.screen().At(8, 8).ch, '*');
  EXPECT_EQ(console.TextAttr, 0x0F);
}

TEST_F(ScreenLoader, FormScreenFallsBackToTheProgramFolderSilently) {
  Write("program/ZANTP.SCR", ScreenFile());
  uint16_t loaded = 0;
  loadformscreen(console, files, loaded, "program");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(console.screen().At(8, 8), FileCell(8, 8));
  // Row 2 is where the not-found text would start, so the markers show that the failed first try
  // said nothing.
  EXPECT_EQ(RowText(2, 1, 10), std::string(10, '#'));
  EXPECT_EQ(console.screen().Border(), 4);
}

TEST_F(ScreenLoader, MissingFormScreenIsReportedOnRowsTwoAndThree) {
  // Starts at 1, so the 0 below must have been set by the failed load.
  uint16_t loaded = 1;
  std::string folder = "program";
  loadformscreen(console, files, loaded, folder);
  EXPECT_EQ(loaded, 0);
  // The text has 22 characters; the marker in column 23 shows that the line end does not erase the
  // rest of the row.
  EXPECT_EQ(RowText(2, 1, 23), "Screen ZANTP not found#");
  std::string second = "in current directory nor in " + folder + "/";
  EXPECT_EQ(RowText(3, 1, static_cast<int>(second.size())), second);
  EXPECT_EQ(console.screen().At(8, 8), (platform::Cell{'#', 0x4E}));
  EXPECT_EQ(console.screen().Border(), 0);
}

// A file system on which ZANTP.SCR of the current directory is a symbolic link.
class LinkedScreenFile final : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  platform::Status OpenReadOnly(const std::string& path, std::unique_ptr<platform::File>* file) override {
    if (path == kFormScreenName)
      return platform::Status::Error(platform::FileSystem::kLinkCode, "cannot open ZANTP.SCR: it is a symbolic link, which is not followed");
    return FileSystemWrapper::OpenReadOnly(path, file);
  }
};

TEST_F(ScreenLoader, AFormScreenThatIsASymbolicLinkIsNamedAsTheReason) {
  Write("ZANTP.SCR", ScreenFile());
  LinkedScreenFile linked(files);
  uint16_t loaded = 1;
  loadformscreen(console, linked, loaded, "program");
  EXPECT_EQ(loaded, 0);
  const std::string first = "Screen ZANTP not found: ZANTP.SCR is a symbolic link";
  EXPECT_EQ(RowText(2, 1, static_cast<int>(first.size()) + 1), first + "#");
  EXPECT_LE(first.size(), 78u);
  EXPECT_EQ(RowText(3, 1, 28), "in current directory nor in ");
}

// The screen file that the build puts beside the program, read from the disk as the
// program finds it: in the program's folder when the current directory has none.
TEST_F(ScreenLoader, BuiltScreenFileHasTheFrameAroundFreeFieldCells) {
  // The build supplies this path. It needs a slash, as the part before the last one is used as the
  // program folder.
  std::string built = ZANTP_BUILT_SCREEN_FILE;
  std::string folder = built.substr(0, built.rfind('/'));
  platform::FileSystem& disk = platform::PosixFileSystem();
  std::unique_ptr<platform::File> file;
  ASSERT_TRUE(disk.OpenReadOnly(built, &file).ok()) << built;
  uint64_t length = 0;
  ASSERT_TRUE(file->Length(&length).ok());
  ASSERT_EQ(length, 4007u);
  uint8_t header[7];
  size_t got = 0;
  ASSERT_TRUE(file->Read(0, header, 7, &got).ok());
  EXPECT_EQ((std::vector<uint8_t>(header, header + 7)),
            (std::vector<uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F}));

  // A file in the current directory would be loaded first, and the checks below would then judge
  // the wrong one.
  ASSERT_FALSE(disk.Exists(kFormScreenName)) << "the test runs where no ZANTP.SCR lies";
  uint16_t loaded = 0;
  loadformscreen(console, disk, loaded, folder);
  ASSERT_EQ(loaded, 1);
  auto ch = [&](int c, int r) { return console.screen().At(c, r).ch; };
  EXPECT_EQ(ch(8, 8), 0xC9);
  EXPECT_EQ(ch(72, 8), 0xBB);
  EXPECT_EQ(ch(8, 23), 0xC8);
  EXPECT_EQ(ch(72, 23), 0xBC);
  for (int c = 9; c <= 71; ++c) {
    EXPECT_EQ(ch(c, 8), 0xCD) << c;
    EXPECT_EQ(ch(c, 23), 0xCD) << c;
  }
  for (int r = 9; r <= 22; ++r) {
    // The second value in each pair is the frame piece from which a single line runs inwards, so
    // rows with a dividing line pass too.
    EXPECT_TRUE(ch(8, r) == 0xBA || ch(8, r) == 0xC7) << r;
    EXPECT_TRUE(ch(72, r) == 0xBA || ch(72, r) == 0xB6) << r;
  }
  // The eight fields of the form: row, column, length. Their cells are blank, and a label
  // stands left of the field on its row or above it.
  struct Field {
    int row, column, length;
  };
  // The longest reach ends at column 71, as in 46 + 26 - 1, so every field lies inside the frame
  // at 8 and 72.
  const Field fields[] = {{12, 22, 13}, {12, 46, 26}, {14, 23, 49}, {15, 16, 38},
                          {16, 17, 18}, {16, 45, 14}, {18, 24, 48}, {22, 15, 56}};
  for (const Field& f : fields) {
    for (int c = f.column; c < f.column + f.length; ++c)
      ASSERT_EQ(ch(c, f.row), ' ') << f.row << "," << c;
    bool labelled = false;
    // On the field's own row only columns before it count, so a colon inside the field is no
    // label. On the row above, the field's first column counts as well.
    for (int c = 9; c <= f.column; ++c)
      labelled |= (c < f.column && ch(c, f.row) == ':') || ch(c, f.row - 1) == ':';
    EXPECT_TRUE(labelled) << "field at " << f.row << "," << f.column;
  }
  // Outside the form's rectangle the marker must remain, although the file holds a full screen.
  EXPECT_EQ(console.screen().At(1, 1), (platform::Cell{'#', 0x4E}));
}

}  // namespace
}  // namespace zantp::console
