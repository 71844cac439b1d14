// Keys typed ahead through the whole program: typing that runs on through a save or into
// the next record arrives whole, and only a question or a wait for a key drops what was
// typed before it was on the screen.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/program_fixture_test.h"

namespace zantp::app {
namespace {

using testing::key::kCtrlEnd;
using testing::key::kCtrlPgDn;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::Script;
using TypedAhead = testing::ProgramFixture;

constexpr testing::KeyCode kAltD = 0x2000;

Script& Menu(Script& s, char pullDown, char item) { return s.Type(std::string{pullDown, item}); }
Script& Quit(Script& s) { return Menu(s, 'e', 'e'); }

TEST_F(TypedAhead, ABurstThatRunsThroughASaveIntoTheNextRecordArrivesWhole) {
  MakeBook({{"Ann", "Adams"}, {"Bob", "Brown"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e');
  s.Burst(Script().Type("X").Press(kCtrlPgDn).Type("QR").Press(kCtrlEnd));
  Quit(s);
  Play(s);
  EXPECT_TRUE(run->device.dropped.empty());
  EXPECT_EQ(Book(), (std::vector<std::string>{"Xnn Adams", "QRb Brown"}));
}

TEST_F(TypedAhead, AKeyTypedWhileASaveWaitsOnTheDiskIsKept) {
  MakeBook({{"Ann", "Adams"}, {"Bob", "Brown"}});
  Script s;
  s.Press(kEnter);
  Menu(s, 'd', 'e').Type("X");
  const size_t save = s.Mark();
  s.Press(kCtrlPgDn).Type("Q").Press(kCtrlEnd);
  Quit(s);
  size_t typedAt = 0;
  Play(s, {}, [&](Run& r) {
    r.device.beforeRead = [&](size_t next) {
      if (next != save) return;
      // The Q is typed while the save of Ctrl-PgDn waits on the disk.
      faults.OnSync([&] {
        if (typedAt == 0) r.device.TypeNext(), typedAt = r.device.Arrived();
      });
    };
  });
  faults.OnSync({});
  EXPECT_EQ(typedAt, save + 2) << "the Q arrived during a sync of the save";
  EXPECT_TRUE(run->device.dropped.empty());
  EXPECT_EQ(Book(), (std::vector<std::string>{"Xnn Adams", "Qob Brown"}));
}

TEST_F(TypedAhead, AnAnswerTypedAheadAnswersNoQuestion) {
  struct Case {
    const char* what;
    Script script;  // a burst ends with the answer typed ahead; the next key answers, and the program ends
    char droppedAnswer;
  };
  Case cases[] = {
      {"the delete question of the menus", Script().Press(kEnter).Burst(Script().Type("ddy")).Type("n").Press(kEsc).Type("y"),
       'y'},
      {"the delete question of the form",
       Script().Press(kEnter).Type("de").Burst(Script().Press(kAltD).Type("y")).Type("n").Press(kEsc).Type("ee"),
       'y'},
      {"the save question", Script().Press(kEnter).Type("de").Burst(Script().Type("Z").Press(kEsc).Type("s")).Type("aee"),
       's'},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX", "ZANTP.JNL"}) std::remove(Path(f).c_str());
    MakeBook({{"Ann", "Adams"}, {"Bob", "Brown"}});
    Play(c.script);
    ASSERT_EQ(run->device.dropped.size(), 1u);
    EXPECT_EQ(run->device.dropped[0] & 0xFF, c.droppedAnswer);
    EXPECT_EQ(Book(), (std::vector<std::string>{"Ann Adams", "Bob Brown"}));
  }
}

TEST_F(TypedAhead, AKeySentTheMomentAPressAnyKeyMessageShowsIsTakenByIt) {
  MakeBook({{"Ann", "Adams"}});
  Script s;
  s.Press(kEnter).Press(kCtrlPgDn);
  const size_t message = s.Mark();
  s.Type("x");
  const size_t after = s.Mark();
  Quit(s);
  Play(s, {}, [&](Run& r) {
    r.device.beforeRead = [&](size_t next) {
      if (next == message) r.device.TypeNext();  // at once, before the read is even asked for
    };
  });
  EXPECT_EQ(run->Message(message), "Move beyond bottom record; press any key to continue...");
  EXPECT_NE(run->Message(after), run->Message(message));
  EXPECT_TRUE(run->device.dropped.empty());
}

}  // namespace
}  // namespace zantp::app
