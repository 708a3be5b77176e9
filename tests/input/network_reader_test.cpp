// The one reader of the network with its checks, from memory: every reason a data file is
// refused for, the read statement that the failure report then names, and the echo that stands
// printed by then; and the order of reading and printing that lei shows a slow data file.

#include "input/lei.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "network/storage.h"
#include "report/channel.h"
#include "support/capture.h"
#include "support/text.h"

namespace lf {
namespace {

const std::string kHeader = "3 2 0.0001 100 1\n";
const std::string kLine1Record = "1 2 (0.02,0.06) (0.0,0.03)\n";
const std::string kLines = kLine1Record + "2 3 (0.01,0.04) (0.0,0.02)\n";
const std::string kBus1 = "(0,0) (0,0) (1.06,0) 0\n";
const std::string kBus2 = "(40,30) (20,10) (1,0) 2\n";
const std::string kBus3 = "(0,0) (45,15) (1,0) 1\n";
const std::string kBuses = kBus1 + kBus2 + kBus3;

// The line table of kLines, and of its first line alone.
const std::string kLineHeading =
    "     NOP A NOQ        Impedancia       Admitancia shunt\r\n"
    "     --------------------------------------------------\r\n";
const std::string kLine1 = "      1     2      0.0200    0.0600     0.0000   0.0300\r\n";
const std::string kLine2 = "      2     3      0.0100    0.0400     0.0000   0.0200\r\n";
const std::string kLineTable = "     NUMERO DE ENLACES    2\r\n" + kLineHeading + kLine1 + kLine2;
const std::string kLineTable1 = "     NUMERO DE ENLACES    1\r\n" + kLineHeading + kLine1;

// The read statement that supplied the failing value.
enum class Record { kHeader, kLine, kBus };

struct Refused {
  std::optional<NetworkReadFailure> failure;
  std::string console;
  std::string results;
};

// read_and_echo_network on fresh storage and real channels.
Refused read_and_echo(ByteSource& source) {
  clear_storage();
  test::ChannelCapture capture(true);
  integer n = 0;
  real tol = 0.0f;
  integer icom = 0;
  Refused r;
  r.failure = read_and_echo_network(source, n, tol, icom);
  r.console = capture.console();
  r.results = capture.results();
  return r;
}

Refused read_and_echo(const std::string& text) {
  StringSource source(text);
  return read_and_echo(source);
}

class NetworkReaderTest : public ::testing::Test {
 protected:
  // The line of each read statement, found by a read that ends in each: the failure report
  // names one of these three.
  static unsigned line_of(Record record) {
    static const std::pair<unsigned, std::string> loci[] = {locus(""), locus("1 1 0.1 100 1\n"),
                                                            locus("1 0 0.1 100 1\n")};
    return loci[static_cast<int>(record)].first;
  }

 private:
  static std::pair<unsigned, std::string> locus(const std::string& text) {
    const Refused r = read_and_echo(text);
    EXPECT_TRUE(r.failure);
    if (!r.failure)
      return {0, ""};
    EXPECT_EQ(r.failure->reason, "End of file") << text;
    return {r.failure->where.line(), r.failure->where.file_name()};
  }
};

TEST_F(NetworkReaderTest, TheThreeReadStatementsAreApartInLei) {
  EXPECT_NE(line_of(Record::kHeader), line_of(Record::kLine));
  EXPECT_NE(line_of(Record::kLine), line_of(Record::kBus));
  EXPECT_NE(line_of(Record::kHeader), line_of(Record::kBus));
  StringSource source("");
  integer n = 0, icom = 0;
  real tol = 0.0f;
  const auto failure = read_network(source, n, tol, icom);
  ASSERT_TRUE(failure);
  const std::string file = failure->where.file_name();
  EXPECT_EQ(file.substr(file.find_last_of('/') + 1), "lei.cpp");
}

// Every check, the first failing one winning; a read that fails before its checks gives the
// reader's reason. Nothing is printed before the line records are read and sound; a fault in
// a bus record follows the line table.
TEST_F(NetworkReaderTest, EveryRefusalNamesItsReasonAndRecord) {
  struct Row {
    std::string data;
    std::string reason;
    Record record;
    std::string echo;
  };
  const std::string l2 = kLine1Record;
  const Row rows[] = {
      // The header: the capacity of 15 buses and 15 lines first, then pbase and icom.
      {"0 2 0.0001 100 1\n" + kLines + kBuses, "Number of buses 0 is less than 1", Record::kHeader,
       ""},
      {"-3 2 0.0001 100 1\n", "Number of buses -3 is less than 1", Record::kHeader, ""},
      {"16 1 0.1 100 1\n", "Number of buses 16 exceeds the capacity of 15", Record::kHeader, ""},
      {"3 -2 0.0001 100 1\n" + kBuses, "Number of lines -2 is negative", Record::kHeader, ""},
      {"15 16 0.1 100 1\n", "Number of lines 16 exceeds the capacity of 15", Record::kHeader, ""},
      {"3 2 0.0001 0 1\n", "Base power 0.000000E+00 is not a positive finite number",
       Record::kHeader, ""},
      {"3 2 0.0001 -100 1\n", "Base power -1.000000E+02 is not a positive finite number",
       Record::kHeader, ""},
      {"3 2 0.0001 nan 1\n", "Base power NAN is not a positive finite number", Record::kHeader, ""},
      {"3 2 0.0001 inf 1\n", "Base power INF is not a positive finite number", Record::kHeader, ""},
      // A NaN's sign and the exponent's two digits as on every platform, whatever its printf.
      {"3 2 0.0001 -nan 1\n", "Base power -NAN is not a positive finite number", Record::kHeader,
       ""},
      {"3 2 0.0001 -inf 1\n", "Base power -INF is not a positive finite number", Record::kHeader,
       ""},
      {"3 2 0.0001 -1e-30 1\n", "Base power -1.000000E-30 is not a positive finite number",
       Record::kHeader, ""},
      {"3 2 0.0001 100 4\n" + kLines + kBuses, "Slack bus 4 lies outside buses 1 to 3",
       Record::kHeader, ""},
      {"2 1 0.1 100 16\n", "Slack bus 16 lies outside buses 1 to 2", Record::kHeader, ""},
      {"2 1 0.1 100 /\n", "Slack bus 0 lies outside buses 1 to 2", Record::kHeader, ""},
      {"2 1 0.1 100 -1\n", "Slack bus -1 lies outside buses 1 to 2", Record::kHeader, ""},
      {"3 2 0.0001 100\n", "End of file", Record::kHeader, ""},
      {"3 2.5 0.0001 100 1\n", "Bad integer for item 2 in list input", Record::kHeader, ""},
      // The line records: both ends within 1..n, two different ends, a nonzero impedance.
      {kHeader + l2 + "5 3 (0.01,0.04) (0.0,0.02)\n" + kBuses,
       "Sending-end bus 5 of line 2 lies outside buses 1 to 3", Record::kLine, ""},
      {"2 2 0.1 100 1\n1 2 (1,1) (0,0)\n16 1 (1,1) (0,0)\n",
       "Sending-end bus 16 of line 2 lies outside buses 1 to 2", Record::kLine, ""},
      {kHeader + l2 + "2 5 (0.01,0.04) (0.0,0.02)\n" + kBuses,
       "Receiving-end bus 5 of line 2 lies outside buses 1 to 3", Record::kLine, ""},
      {"2 1 0.1 100 1\n1 0 (1,1) (0,0)\n",
       "Receiving-end bus 0 of line 1 lies outside buses 1 to 2", Record::kLine, ""},
      {"2 1 0.1 100 1\n1 9 (1,1) (0,0)\n",
       "Receiving-end bus 9 of line 1 lies outside buses 1 to 2", Record::kLine, ""},
      {kHeader + l2 + "3 3 (0.01,0.04) (0.0,0.02)\n" + kBuses, "Line 2 joins bus 3 to itself",
       Record::kLine, ""},
      {kHeader + l2 + "2 3 (0,0) (0.0,0.02)\n" + kBuses, "Line 2 has a series impedance of zero",
       Record::kLine, ""},
      {kHeader + l2 + "2 3 (-0.0,-0) (0.0,0.02)\n" + kBuses,
       "Line 2 has a series impedance of zero", Record::kLine, ""},
      {kHeader + l2 + "2 3 (0.01,0.04)\n", "End of file", Record::kLine, ""},
      {kHeader + l2 + "2 3 (0.01,0.04) 0\n" + kBuses, "Bad repeat count in item 4 of list input",
       Record::kLine, ""},
      // The bus records: the slack bus of type 0 and no other, a nonzero initial voltage, a
      // path of lines to the slack bus.
      {kHeader + kLines + "(0,0) (0,0) (1.06,0) 2\n" + kBus2 + kBus3,
       "Slack bus 1 has type 2; the slack bus must have type 0", Record::kBus, kLineTable},
      {kHeader + kLines + "(0,0) (0,0) (1.06,0) 1\n" + kBus2 + kBus3,
       "Slack bus 1 has type 1; the slack bus must have type 0", Record::kBus, kLineTable},
      {kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (1,0) 0\n",
       "Bus 3 has type 0, but the slack bus is bus 1", Record::kBus, kLineTable},
      {kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (0,-0) 1\n",
       "Bus 3 has an initial voltage of zero", Record::kBus, kLineTable},
      {"3 1 0.0001 100 1\n" + l2 + kBuses, "Bus 3 is not connected to the slack bus 1",
       Record::kBus, kLineTable1},
      {kHeader + kLines + kBus1 + "(40,30) (20,10)\n", "End of file", Record::kBus, kLineTable},
      {kHeader + kLines + kBus1 + "(40,30) (20,10) (1,0) 2.\n",
       "Bad integer for item 4 in list input", Record::kBus, kLineTable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    const Refused r = read_and_echo(row.data);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->reason, row.reason);
    EXPECT_EQ(r.failure->where.line(), line_of(row.record));
    EXPECT_EQ(r.console, row.echo);
    EXPECT_EQ(r.results, row.echo);
  }
}

// A failed read of the file itself comes before what the list reader made of the bytes it got.
TEST_F(NetworkReaderTest, TheSourcesOwnFailureComesFirst) {
  class FailingSource : public ByteSource {
   protected:
    bool refill() override {
      if (served_) {
        set_failure("Input/output error");
        return false;
      }
      served_ = true;
      set_window(text_, text_ + sizeof text_ - 1);
      return true;
    }

   private:
    const unsigned char text_[17] = "3 2 0.0001 100 1";
    bool served_ = false;
  };
  FailingSource source;
  const Refused r = read_and_echo(source);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->reason, "Input/output error");
  EXPECT_EQ(r.failure->where.line(), line_of(Record::kHeader));
}

// Up to the capacity nothing is refused: 15 buses in a ring of 15 lines, the slack bus last.
TEST_F(NetworkReaderTest, TheCapacityIsAccepted) {
  std::string text = "15 15 0.1 100 15\n";
  for (int i = 1; i <= 15; ++i)
    text += std::to_string(i) + " " + std::to_string(i % 15 + 1) + " (1,1) (0,0)\n";
  for (int i = 1; i <= 15; ++i)
    text += std::string("(0,0) (0,0) (1,0) ") + (i == 15 ? "0" : "1") + "\n";
  StringSource source(text);
  clear_storage();
  integer n = 0, icom = 0;
  real tol = 0.0f;
  EXPECT_FALSE(read_network(source, n, tol, icom));
  EXPECT_EQ(n, 15);
  EXPECT_EQ(icom, 15);
  EXPECT_EQ(c7.inte, 15);
  EXPECT_EQ(c2.ql(15), 1);
}

// A data file that arrives slowly shows the line table before its bus records are sent: the
// source hands over the header and line records, then the bus records, and notes at each
// refill what the results channel holds by then.
TEST_F(NetworkReaderTest, TheLineTableIsPrintedBeforeTheBusRecordsAreRead) {
  class SlowSource : public ByteSource {
   public:
    explicit SlowSource(std::vector<std::string> parts) : parts_(std::move(parts)) {}
    std::vector<std::string> printed_before_part;

   protected:
    bool refill() override {
      flush_results_channel();
      printed_before_part.push_back(results_so_far());
      if (next_ == parts_.size())
        return false;
      const std::string& part = parts_[next_++];
      const auto* bytes = reinterpret_cast<const unsigned char*>(part.data());
      set_window(bytes, bytes + part.size());
      return true;
    }

   private:
    static std::string results_so_far() {
      std::ifstream in("dbarnode.res", std::ios::binary);
      if (!in)
        return "(no results file)";
      return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> parts_;
    std::size_t next_ = 0;
  };
  SlowSource source({kHeader + kLines, kBuses});
  const Refused r = read_and_echo(source);
  EXPECT_FALSE(r.failure);
  ASSERT_GE(source.printed_before_part.size(), 2u);
  EXPECT_EQ(source.printed_before_part[0], "");
  EXPECT_EQ(source.printed_before_part[1], kLineTable);
  // The bus table follows the bus records.
  EXPECT_EQ(r.results.substr(0, kLineTable.size()), kLineTable);
  EXPECT_GT(r.results.size(), kLineTable.size());
}

}  // namespace
}  // namespace lf
