// Bracketed pastes: ESC [ 200 ~, the text, ESC [ 201 ~, in whatever pieces the reads bring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

namespace zantp::platform {
namespace {

// Everything one run delivered. The tests compare both vectors whole, so a stray key fails them as
// surely as a wrong text.
struct Delivered {
  std::vector<KeyCode> keys;
  std::vector<std::string> pastes;  // the text of each kPaste, in order
};

// Feeds the reads one after the other, then lets the wait pass.
Delivered Deliver(const std::vector<std::string>& reads) {
  KeyDecoder d;
  Delivered out;
  // TakePaste has to come straight after the PopKey that gave kPaste, because popping another key
  // discards the text.
  auto take = [&] {
    while (d.HasKey()) {
      out.keys.push_back(d.PopKey());
      if (out.keys.back() == key::kPaste) out.pastes.push_back(d.TakePaste());
    }
  };
  for (const std::string& r : reads) {
    d.Feed(r);
    take();
  }
  d.Settle();
  take();
  return out;
}

// The markers differ only in their fifth byte, so after ESC [ 20 a decoder cannot yet tell which
// one is coming.
const std::string kBegin = "\x1b[200~", kEnd = "\x1b[201~";

TEST(Paste, ComesAsOneKeyWithItsTextInTheCodePage) {
  struct Case {
    const char* what;
    std::string pasted, text;
  };
  // A NUL stands for a character the code page lacks and for a broken byte. Such texts need an
  // explicit length, since a plain literal would end at the first NUL: Ł, d, ź, space and emoji
  // give five bytes.
  const Case cases[] = {
      {"plain letters", "Smith", "Smith"},
      {"letters of the code page", "Jos\xc3\xa9 M\xc3\xbcller \xe2\x95\x94", "Jos\x82 M\x81ller \xC9"},
      {"characters the code page lacks", "\xc5\x81" "d\xc5\xba \xf0\x9f\x98\x80", std::string("\0d\0 \0", 5)},
      {"line ends and tabs", "a\r\nb\tc\n", "a\r\nb\tc\n"},
      {"other control characters go", "a\x07\x1b[Ab\x7f\xc2\x85", "a[Ab"},
      {"bytes that are not UTF-8", "a\xff" "b\xc3", std::string("a\0b\0", 4)},
      {"keys inside are text", "\x1bOP\x03", "OP"},
  };
  for (const Case& c : cases) {
    Delivered d = Deliver({kBegin + c.pasted + kEnd});
    EXPECT_EQ(d.keys, std::vector<KeyCode>{key::kPaste}) << c.what;
    EXPECT_EQ(d.pastes, std::vector<std::string>{c.text}) << c.what;
  }
}

TEST(Paste, SitsBetweenTheKeysTypedAroundItInAnyPieces) {
  const std::vector<std::vector<std::string>> splits = {
      {"x" + kBegin + "y\xc3\xa9z" + kEnd + "w"},
      {"x\x1b[20", "0~y\xc3", "\xa9z\x1b[2", "01~w"},
      {"x", kBegin, "y\xc3\xa9z", "\x1b", "[201~", "w"},
  };
  // The second split cuts the start marker, the two bytes of é and the end marker. The number of
  // reads (1, 4 or 6) names the split in a failure.
  for (const auto& reads : splits) {
    Delivered d = Deliver(reads);
    EXPECT_EQ(d.keys, (std::vector<KeyCode>{0x2D78, key::kPaste, 0x1177})) << reads.size();
    EXPECT_EQ(d.pastes, std::vector<std::string>{"y\x82z"}) << reads.size();
  }
}

TEST(Paste, WithoutItsEndMarkerEndsWhenTheBytesStop) {
  KeyDecoder d;
  d.Feed(kBegin + "Smi");
  d.Feed("th");
  EXPECT_FALSE(d.HasKey());
  EXPECT_TRUE(d.InPaste());
  // With no end marker, Settle is what turns the held text into a key and leaves paste mode.
  d.Settle();
  EXPECT_FALSE(d.InPaste());
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.PopKey(), key::kPaste);
  EXPECT_EQ(d.TakePaste(), "Smith");
  d.Feed("a");
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.PopKey(), 0x1E61);  // typing after it is keys again
}

TEST(Paste, LongerThanTheLimitComesInPartsThatLoseNothing) {
  std::string pasted;
  while (pasted.size() < 3 * KeyDecoder::kPasteLimit) pasted += "R\xc3\xa9sum\xc3\xa9 ";
  std::string text;
  for (size_t i = 0; i < pasted.size(); i += 9) text += "R\x82sum\x82 ";
  std::vector<std::string> reads = {kBegin};
  // One repeat is 9 bytes and 4096 leaves a remainder of 1, so the cut moves on by a byte per read
  // and also falls inside an é.
  for (size_t i = 0; i < pasted.size(); i += 4096) reads.push_back(pasted.substr(i, 4096));
  reads.push_back(kEnd);
  Delivered d = Deliver(reads);
  ASSERT_GE(d.pastes.size(), 3u);
  std::string joined;
  for (const std::string& p : d.pastes) {
    EXPECT_LE(p.size(), KeyDecoder::kPasteLimit);
    joined += p;
  }
  EXPECT_EQ(joined, text);
  // Parentheses make this one kPaste per part; nothing of the text may leak out as typed keys.
  EXPECT_EQ(d.keys, std::vector<KeyCode>(d.pastes.size(), key::kPaste));
}

TEST(Paste, TextIsTakenOnceAndOnlyForItsOwnKey) {
  KeyDecoder d;
  d.Feed(kBegin + "one" + kEnd + "a" + kBegin + kEnd + kBegin + "two" + kEnd);
  // The untaken "one" must be gone by the time the next key is popped, or the TakePaste after it
  // would return it.
  EXPECT_EQ(d.PopKey(), key::kPaste);  // its text is never taken
  EXPECT_EQ(d.PopKey(), 0x1E61);
  EXPECT_EQ(d.TakePaste(), "");
  EXPECT_EQ(d.PopKey(), key::kPaste);  // the empty paste brings no key
  EXPECT_EQ(d.TakePaste(), "two");
  EXPECT_EQ(d.TakePaste(), "");
  EXPECT_FALSE(d.HasKey());
}

}  // namespace
}  // namespace zantp::platform
