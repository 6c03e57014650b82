/*
 * Checks how printer model descriptions are loaded from XML and merged with the built-in list, and
 * how a device picks its model from the printer's identification answer. ModelXml generates one
 * complete model element, and ModelsTest writes such elements into the log-capture directory. The
 * fixture then reads back the resulting ID order and the text of every "[ERROR] " log line. For
 * detection, the replay link answers a request whose seventh answer byte carries the model ID. A
 * known ID selects that model and its print width, and an unknown ID falls back to DefaultModel.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/load_printer_models.h"
#include "fiscal/device/printer_models.h"
#include "fiscal/device/xml_model_format.h"
#include "replay_connection.h"
#include "support/log_capture.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using testing_support::Bytes;
using testing_support::TReplayConnection;

// These are the element names ModelXml writes, in order. UpdateModel logs the same fields in the
// same order, which is why the logged BaudRates line sits at index 26.
const char* const kFieldNames[] = {"ID",
                                   "Name",
                                   "CapShortEcrStatus",
                                   "CapCoverSensor",
                                   "CapJrnPresent",
                                   "CapJrnEmptySensor",
                                   "CapJrnNearEndSensor",
                                   "CapRecPresent",
                                   "CapRecEmptySensor",
                                   "CapRecNearEndSensor",
                                   "CapSlpFullSlip",
                                   "CapSlpEmptySensor",
                                   "CapSlpFiscalDocument",
                                   "CapSlpNearEndSensor",
                                   "CapSlpPresent",
                                   "CapSetHeader",
                                   "CapSetTrailer",
                                   "CapRecLever",
                                   "CapJrnLever",
                                   "CapFixedTrailer",
                                   "CapDisableTrailer",
                                   "DisableTrailerField",
                                   "NumHeaderLines",
                                   "NumTrailerLines",
                                   "StartHeaderLine",
                                   "StartTrailerLine",
                                   "BaudRates",
                                   "PrintWidth",
                                   "CutTypeField",
                                   "MaxGraphicsWidth",
                                   "MaxGraphicsHeight",
                                   "RecFormatEnabledField"};

// One model element with every field; fields not given are "1" (numbers and flags alike).
std::string ModelXml(std::map<std::string, std::string> values) {
  // For example, ModelXml({{"ID","4"}}) yields <Model><ID>4</ID><Name>1</Name>…</Model>, with
  // every other element set to "1".
  std::string xml = "<Model>";
  for (const char* name : kFieldNames) {
    const auto found = values.find(name);
    xml += std::string("<") + name + ">" + (found == values.end() ? "1" : found->second) + "</" +
           name + ">";
  }
  return xml + "</Model>";
}

class ModelsTest : public ::testing::Test {
 protected:
  // Every call writes to the same Models.xml, replacing the earlier content, inside the
  // Root/Models wrapper the loader expects.
  std::filesystem::path Write(const std::string& models) {
    const auto path = log_.Dir().Path() / "Models.xml";
    std::ofstream(path) << "<?xml version=\"1.0\"?><Root><Models>" << models << "</Models></Root>";
    return path;
  }
  // Order matters here. Models read from the file come before the built-ins, and an ID the file
  // redefines appears only once, at the file's position.
  std::vector<int32_t> IDs(const TPrinterModels& models) const {
    std::vector<int32_t> ids;
    for (int i = 0; i < models.Count(); ++i) ids.push_back(models.Items(i).Info().ID);
    return ids;
  }
  // Only lines that start with the 8-character "[ERROR] " prefix are kept, with the prefix
  // removed.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& line : log_.Lines()) {
      if (line.rfind("[ERROR] ", 0) == 0) errors.push_back(line.substr(8));
    }
    return errors;
  }

  testing_support::TLogCapture log_;
  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
};

TEST_F(ModelsTest, FileModelOverridesTheBuiltInOfItsID) {
  // The file's ID 4 replaces the built-in ID 4. The list therefore starts with 4 and the built-in
  // slot between 0 and 7 disappears.
  const auto path = Write(ModelXml({{"ID", "4"}, {"Name", "MELVO-40"}, {"PrintWidth", "40"}}));
  TDeviceOptions options;
  options.models = LoadPrinterModels(path);
  TFiscalPrinterDevice device(link_, options);
  EXPECT_EQ(IDs(device.Models()), (std::vector<int32_t>{4, -1, 0, 7, 250, 252}));
  EXPECT_TRUE(Errors().empty());
  // The devices of a program share its one list.
  TFiscalPrinterDevice other(link_, options);
  // Both devices received the same options.models, so they hold the same list object rather than
  // two equal copies.
  EXPECT_EQ(&other.Models(), &device.Models());

  // The byte after the four 01 bytes is the model ID, here 4, so detection finds the model from
  // the file.
  link_->Answer(Bytes("FC 00 01 01 01 01 04 00"));
  device.UpdateModel();
  EXPECT_EQ(device.GetModel().Name, "MELVO-40");
  EXPECT_EQ(device.PrintWidth(), 40);
  // CapFullCut is not in kFieldNames, so the file never sets it and it keeps its default.
  EXPECT_FALSE(device.GetModel().CapFullCut);  // never read from the file
}

TEST_F(ModelsTest, BadModelIsSkippedAndTheNextRead) {
  // ID 10 fails to parse "four", and ID 11 has CutTypeField 300, which is out of range. Each logs
  // one error and is skipped. ID 12 and the XML comment follow, and loading continues past both
  // errors.
  const auto path =
      Write(ModelXml({{"ID", "10"}, {"NumHeaderLines", "four"}}) +
            ModelXml({{"ID", "11"},
                      {"CapCoverSensor", "false"},
                      {"CapJrnPresent", "0"},
                      {"CutTypeField", "300"}}) +
            ModelXml({{"ID", "12"}, {"CapCoverSensor", "false"}, {"CapJrnPresent", "0"}}) +
            "<!-- a comment is no model -->");
  TPrinterModels models;
  TXmlModelFormat().LoadModels(path, models);
  // Only ID 12 survives from the file, and it comes ahead of all six built-ins.
  EXPECT_EQ(IDs(models), (std::vector<int32_t>{12, -1, 0, 4, 7, 250, 252}));
  const TModelInfo& twelve = models.Find(12)->Info();
  EXPECT_TRUE(twelve.CapCoverSensor);  // any text but "0" is true
  EXPECT_FALSE(twelve.CapJrnPresent);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"'four' is not a valid integer value",
                                                "Element CutTypeField is out of range"}));
}

TEST_F(ModelsTest, UnreadableFileKeepsTheBuiltInModels) {
  // The contents are an empty file, an unclosed element and a root without Models. Each one logs a
  // single error, three in total, and leaves the list at the built-ins alone.
  for (const std::string content : {"", "<Root><Models><Model>", "<Root><Other/></Root>"}) {
    const auto path = log_.Dir().Path() / "Broken.xml";
    std::ofstream(path) << content;
    TPrinterModels models;
    TXmlModelFormat().LoadModels(path, models);
    EXPECT_EQ(IDs(models), (std::vector<int32_t>{-1, 0, 4, 7, 250, 252})) << content;
  }
  EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(ModelsTest, NoFileStillKnowsTheBuiltInModels) {
  TDeviceOptions options;
  // The missing directory produces exactly one error, and the built-ins are still returned.
  options.models = LoadPrinterModels(log_.Dir().Path() / "missing" / "Models.xml");
  EXPECT_EQ(Errors().size(), 1u);
  TFiscalPrinterDevice device(link_, options);
  EXPECT_EQ(device.PrintWidth(), 40);  // the empty model
  // A 50-column printer prints 50 columns, not the default model's 36.
  link_->Answer(Bytes("FC 00 01 01 01 01 07 00"));
  // 07 selects DANTO with width 50.
  device.UpdateModel();
  EXPECT_EQ(device.GetModel().Name, "DANTO");
  EXPECT_EQ(device.PrintWidth(), 50);
  // A model nobody knows is the default model.
  link_->Answer(Bytes("FC 00 01 01 01 01 63 00"));
  // 0x63 is 99, an ID in neither list, so the device falls back to DefaultModel and its 36
  // columns.
  device.UpdateModel();
  EXPECT_EQ(device.GetModel(), DefaultModel());
  EXPECT_EQ(device.PrintWidth(), 36);
}

TEST_F(ModelsTest, DeviceGivenNoListKnowsTheBuiltInModelsAndReadsNoFile) {
  // Without options the device uses only the built-ins and produces no log line at all, not even
  // an error about a file.
  TFiscalPrinterDevice device(link_);
  EXPECT_EQ(IDs(device.Models()), (std::vector<int32_t>{-1, 0, 4, 7, 250, 252}));
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ModelsTest, UpdateModelLogsEveryField) {
  TFiscalPrinterDevice device(link_);
  link_->Answer(Bytes("FC 00 01 01 01 01 FA 00"));
  device.UpdateModel();
  const auto block = testing_support::LastBetweenSeparators(log_.Lines());
  // The 34 lines are the 32 names of kFieldNames, in order, plus two more fields, the last of
  // which is CapPartialCut.
  ASSERT_EQ(block.size(), 34u);
  EXPECT_EQ(block[0], "[DEBUG] Model.ID: 250");
  EXPECT_EQ(block[1], "[DEBUG] Model.Name: PERLA");
  EXPECT_EQ(block[2], "[DEBUG] Model.CapShortEcrStatus: True");
  EXPECT_EQ(block[4], "[DEBUG] Model.CapJrnPresent: False");
  EXPECT_EQ(block[26], "[DEBUG] Model.BaudRates: 2400;4800;9600;19200;38400;57600;115200");
  EXPECT_EQ(block[27], "[DEBUG] Model.PrintWidth: 48");
  EXPECT_EQ(block[28], "[DEBUG] Model.CutTypeField: 7");
  EXPECT_EQ(block[33], "[DEBUG] Model.CapPartialCut: True");
}

TEST_F(ModelsTest, DetectedModelChoosesTheShortStatus) {
  // Before any model is known the status request uses code 0x11 and expects the long answer: 2
  // header bytes plus 46 data bytes.
  TFiscalPrinterDevice device(link_);  // status request by the model
  std::string longStatus(2 + 46, '\0');
  longStatus[0] = 0x11;
  link_->Answer(longStatus);
  device.ReadStatus();
  // requests[1] is this model query. Once model 7 is detected, the next status request uses code
  // 0x10 and decodes the short answer, which gives mode 4.
  link_->Answer(Bytes("FC 00 01 01 01 01 07 00"));
  device.UpdateModel();
  link_->Answer(Bytes("10 00 1E 00 00 04 00"));
  EXPECT_EQ(device.ReadStatus().Mode, 4);
  const auto requests = link_->Requests();
  EXPECT_EQ(requests[0][0], 0x11);
  EXPECT_EQ(requests[2][0], 0x10);
  EXPECT_EQ(device.GetModel().Name, "DANTO");
  EXPECT_EQ(device.PrintWidth(), 50);
}

TEST(ModelsSample, TheShippedFileReadsWithoutErrors) {
  // Reads the models file kept in the source tree. It must produce no "[ERROR]" line and more than
  // the six built-in models.
  testing_support::TLogCapture log;
  TPrinterModels models;
  TXmlModelFormat().LoadModels(ORVEK_SOURCE_DIR "/docs/Models.xml", models);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.rfind("[ERROR]", 0), std::string::npos);
  EXPECT_GT(models.Count(), 6);
}

}  // namespace
