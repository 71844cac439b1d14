#include "tool/vdir_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interchange/book_format.h"
#include "interchange/card_uid.h"
#include "platform/test_file_systems.h"
#include "store/test_support.h"
#include "tool/tool_commands.h"

namespace zantp::tool {
namespace {

constexpr const char* kBook = "/book";
constexpr const char* kDir = "/cards";

class VdirExport : public ::testing::Test {
 protected:
  // Makes the book hold records (appended to what it holds).
  void Add(const std::vector<store::DataRecord>& records) {
    store::NullStoreUi ui;
    store::Store s(fs_, kBook, ui);
    s.InitStore();
    s.OpenStore();
    for (const store::DataRecord& r : records) {
      s.WorkRecord = r;
      ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
    }
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }
  // Starts the book afresh, empty.
  void DeleteAll() {
    for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"})
      ASSERT_TRUE(fs_.Remove(std::string(kBook) + "/" + name).ok());
  }
  int Export() {
    out_.str("");
    err_.str("");
    return RunExportVdir(fs_, kBook, kDir, out_, err_);
  }
  std::string File(const std::string& name) {
    std::unique_ptr<platform::File> f;
    if (!fs_.OpenReadOnly(std::string(kDir) + "/" + name, &f).ok()) return "<none>";
    uint64_t n = 0;
    f->Length(&n);
    std::string bytes(static_cast<size_t>(n), '\0');
    size_t got = 0;
    f->Read(0, bytes.data(), bytes.size(), &got);
    return bytes;
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::unique_ptr<platform::File> f;
    ASSERT_TRUE(fs_.Create(std::string(kDir) + "/" + name, &f).ok());
    ASSERT_TRUE(f->Write(0, bytes.data(), bytes.size()).ok());
  }
  platform::MemFileSystem fs_;
  std::ostringstream out_, err_;
};

// A card a record, named by its UID, each as export --vcard writes it; a second export finds
// them in place and writes nothing; a record deleted from the book takes its card with it.
TEST_F(VdirExport, WritesACardARecordAndRemovesTheCardsOfRecordsThatAreGone) {
  const store::DataRecord ann = store::testing::MakeRecord({"Ann", "Smith", "", "", "", "", "0113 496 0000"}),
                          cy = store::testing::MakeRecord({"Cy", "Young"});
  Add({ann, cy, ann});
  ASSERT_EQ(Export(), 0) << err_.str();
  EXPECT_EQ(out_.str(), std::string(kDir) + ": 3 cards written, 0 unchanged, 0 removed.\n");
  const std::string annFile = RecordUid(ann) + ".vcf", twinFile = RecordUid(ann, 2) + ".vcf";
  EXPECT_EQ(File(annFile), RecordToVcard(ann, RecordUid(ann)));
  EXPECT_EQ(File(twinFile), RecordToVcard(ann, RecordUid(ann, 2)));
  EXPECT_NE(File(RecordUid(cy) + ".vcf"), "<none>");
  EXPECT_EQ(File(kVdirTempName), "<none>");
  EXPECT_NE(File(kVdirListName).find(annFile + " "), std::string::npos);

  ASSERT_EQ(Export(), 0) << err_.str();
  EXPECT_EQ(out_.str(), std::string(kDir) + ": 0 cards written, 3 unchanged, 0 removed.\n");
  DeleteAll();
  Add({cy});
  ASSERT_EQ(Export(), 0) << err_.str();
  EXPECT_EQ(out_.str(), std::string(kDir) + ": 0 cards written, 1 unchanged, 2 removed.\n");
  EXPECT_EQ(File(annFile), "<none>");
  EXPECT_EQ(File(twinFile), "<none>");

  // A second export into the folder while one writes there is refused and writes nothing.
  std::unique_ptr<platform::FileLock> writing;
  ASSERT_TRUE(fs_.Lock(std::string(kDir) + "/" + kVdirLockName, &writing).ok());
  Add({ann});
  EXPECT_EQ(Export(), 1);
  EXPECT_NE(err_.str().find("another export is writing into this folder"), std::string::npos) << err_.str();
  EXPECT_EQ(File(annFile), "<none>");
}

// Only what zantp wrote is replaced or removed: a card edited in another program, a file of
// someone else's that has a card's name, and every file the list does not name stay as they
// are, and the export says so with exit status 1; a list that names a path is not followed.
TEST_F(VdirExport, LeavesEveryFileItDidNotWriteAsItIs) {
  const store::DataRecord ann = store::testing::MakeRecord({"Ann", "Smith"}), cy = store::testing::MakeRecord({"Cy", "Young"}),
                          bo = store::testing::MakeRecord({"Bo", "Adams"});
  Add({ann, cy});
  Put("khard-own.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  Put(RecordUid(bo) + ".vcf", "someone else's");
  ASSERT_EQ(Export(), 0) << err_.str();
  const std::string annFile = RecordUid(ann) + ".vcf", cyFile = RecordUid(cy) + ".vcf";
  Put(annFile, File(annFile) + "X-EDITED:yes\r\n");
  DeleteAll();
  Add({bo});
  Put(kVdirListName, File(kVdirListName) + "../book/ZANTP.DTA 00000000\n" + RecordUid(bo) + ".vcf 00000000\n");
  EXPECT_EQ(Export(), 1);
  EXPECT_EQ(out_.str(), std::string(kDir) + ": 0 cards written, 0 unchanged, 1 removed, 2 left as they are.\n");
  EXPECT_NE(err_.str().find(RecordUid(bo) + ".vcf: left as it is"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(annFile + ": left as it is"), std::string::npos) << err_.str();
  EXPECT_EQ(File(RecordUid(bo) + ".vcf"), "someone else's");
  EXPECT_NE(File(annFile).find("X-EDITED:yes"), std::string::npos);
  EXPECT_EQ(File(cyFile), "<none>");
  EXPECT_EQ(File("khard-own.vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n");
  EXPECT_TRUE(fs_.Exists(std::string(kBook) + "/ZANTP.DTA"));
}

}  // namespace
}  // namespace zantp::tool
