// The parameter file: its bytes, its reading, the named files and what a failed load keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/win1251.h"
#include "payment/core/driver.h"
#include "support/temp_dir.h"

namespace {

using payment::core::TDriver;

// Builds options that set only the parameter file.
payment::core::TDriverOptions At(const std::filesystem::path& file) {
  payment::core::TDriverOptions options;
  options.paramsFile = file;
  return options;
}

// Reads the whole file in binary, so line endings and Win-1251 bytes reach the comparison
// unchanged.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before a driver opens it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class DriverParamsTest : public ::testing::Test {
 protected:
  testing_support::TTempDir dir_;
  // Initialised after dir_, whose path it uses.
  std::filesystem::path file_ = dir_.Path() / "zenpa.xml";
};

// The driver lives in an inner block so that its destruction, which writes the parameter file,
// happens before the bytes are read.
TEST_F(DriverParamsTest, NewDriverWithoutFileReportsTheLoadAndWritesTheFileAtTheEnd) {
  {
    TDriver driver(At(file_));
    EXPECT_EQ(driver.ResultCode(), -199);
    // The load failure's description names the missing file.
    EXPECT_NE(driver.ResultDescription().find(file_.string()), std::string::npos);
    EXPECT_EQ(driver.TerminalID(), "1");
    EXPECT_EQ(driver.Operators().Count(), 0u);
    EXPECT_EQ(driver.Department(), 1);
    EXPECT_EQ(driver.Password(), 79);
    EXPECT_FALSE(driver.TestMode());
    driver.SetTerminalID("T-01");
    driver.SetSlipHeader("  ООО   \"Ромашка\"\r\nг. Москва, ул. Ленина, 1");
    driver.SetSlipFooter("Спасибо!");
    payment::core::SetOperator(driver.Operators().Add(), "mts", "МТС", 2.5);
    payment::core::SetOperator(driver.Operators().Add(), "beeline", "Билайн", 0);
  }
  // The file is Win-1251 bytes with a fixed layout: "\r\n" after the opening lines, "\n\r" after
  // each closing tag, the header's "\r\n" stored as "<br/>", quotes stored as &quot;, and runs of
  // spaces kept.
  EXPECT_EQ(
      common::Win1251ToUtf8(ReadBytes(file_)),
      "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n"
      "<Root>\r\n"
      "  <Zenpa>\r\n"
      "    <Params TerminalID=\"T-01\" SlipHeader=\"  ООО   &quot;Ромашка&quot;<br/>г. Москва, "
      "ул. Ленина, 1\" SlipFooter=\"Спасибо!\"/>\r\n"
      "    <ServiceProviders>\r\n"
      "      <ServiceProvider name=\"mts\" caption=\"МТС\" percent=\"2.5\"/>\r\n"
      "      <ServiceProvider name=\"beeline\" caption=\"Билайн\" percent=\"0\"/>\r\n"
      "    </ServiceProviders>\n\r"
      "  </Zenpa>\n\r"
      "</Root>\n\r");

  // Reading the written file back succeeds with 0 and restores every value, including the "\r\n"
  // in the header.
  TDriver reread(At(file_));
  EXPECT_EQ(reread.ResultCode(), 0);
  EXPECT_EQ(reread.TerminalID(), "T-01");
  EXPECT_EQ(reread.SlipHeader(), "  ООО   \"Ромашка\"\r\nг. Москва, ул. Ленина, 1");
  EXPECT_EQ(reread.SlipFooter(), "Спасибо!");
  ASSERT_EQ(reread.Operators().Count(), 2u);
  EXPECT_EQ(reread.Operators().Item(0).Percent(), 2.5);
}

// When a Params element is present but has no TerminalID, the terminal reads as empty instead of
// the default "1".
TEST_F(DriverParamsTest, MissingAttributesAndElementsTakeTheirDefaults) {
  const std::vector<std::string> files = {
      "<Root><Zenpa><Params SlipHeader=\"H\"/></Zenpa></Root>",
      "<Root><Other/></Root>",  // no Zenpa: nothing is read
  };
  WriteBytes(file_, files[0]);
  {
    TDriver driver(At(file_));
    EXPECT_EQ(driver.ResultCode(), 0);
    EXPECT_EQ(driver.TerminalID(), "");
    EXPECT_EQ(driver.SlipHeader(), "H");
    payment::core::SetOperator(driver.Operators().Add(), "mts", "МТС", 2.5);
    WriteBytes(dir_.Path() / "other.xml", files[1]);
    // A file without Zenpa still loads with 0, but it changes nothing already in memory.
    EXPECT_EQ(driver.LoadParamsFrom(dir_.Path() / "other.xml"), 0);
    EXPECT_EQ(driver.Operators().Count(), 1u);  // no ServiceProviders: the list stays
    EXPECT_EQ(driver.SlipHeader(), "H");
  }
}

TEST_F(DriverParamsTest, NamedFilesAreWrittenAndReadWithTheResultConvention) {
  TDriver driver(At(file_));
  driver.SetTerminalID("77");
  const auto copy = dir_.Path() / "copy.xml";
  EXPECT_EQ(driver.SaveParamsTo(copy), 0);
  EXPECT_EQ(driver.ResultDescription(), "Ошибок нет");
  driver.SetTerminalID("other");
  EXPECT_EQ(driver.LoadParamsFrom(copy), 0);
  EXPECT_EQ(driver.TerminalID(), "77");
  EXPECT_EQ(driver.LoadParamsFrom(dir_.Path() / "none.xml"), -199);
  // copy is a file, so a path below it cannot be written, and the description names the path.
  EXPECT_EQ(driver.SaveParamsTo(copy / "sub.xml"), -199);
  EXPECT_NE(driver.ResultDescription().find("copy.xml"), std::string::npos);
}

// The load failure reports the line of the error, and destruction leaves the unreadable file
// untouched. Only an explicit SaveParams replaces it.
TEST_F(DriverParamsTest, BrokenParameterFileIsNotOverwrittenAtTheEnd) {
  const std::string broken = "<Root><Zenpa></Zenpa></Root>\n</Extra>\n<ServiceProviders/>";
  WriteBytes(file_, broken);
  {
    TDriver driver(At(file_));
    EXPECT_EQ(driver.ResultCode(), -199);
    EXPECT_EQ(driver.ResultDescription(), "Ошибка в XML файле. Строка 2");
  }
  EXPECT_EQ(ReadBytes(file_), broken);
  {
    TDriver driver(At(file_));
    EXPECT_EQ(driver.SaveParams(), 0);  // saved on purpose: the file is replaced
  }
  EXPECT_NE(ReadBytes(file_), broken);
}

// A comma percent is accepted on reading, and the file rewritten at destruction uses a point.
TEST_F(DriverParamsTest, PercentWrittenWithACommaByAnotherProgramIsRead) {
  WriteBytes(file_,
             "<Root><Zenpa><ServiceProviders><ServiceProvider name=\"mts\" caption=\"MTS\" "
             "percent=\"2,5\"/></ServiceProviders></Zenpa></Root>");
  {
    TDriver driver(At(file_));
    ASSERT_EQ(driver.Operators().Count(), 1u);
    EXPECT_EQ(driver.Operators().Item(0).Percent(), 2.5);
  }
  EXPECT_NE(ReadBytes(file_).find("percent=\"2.5\""), std::string::npos);
}

}  // namespace
