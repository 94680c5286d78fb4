#pragma once
// The report of a run: Google Benchmark's own on the console and, at the
// end, a Markdown table of every median beside its reference with the ratio,
// the memory figures, and the machine and its load at the start and the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mirtal::bench {

/// Collects runs named "operation/size/mirtal" and "operation/size/plain";
/// prints the table at the end and writes it to `tableFile` unless empty.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  explicit TableReporter(std::string tableFile);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Side {
    double seconds = 0;
    bool error = false;
    std::string label;
    std::map<std::string, double> counters;
  };
  struct Row {
    std::string op, size;
    Side mirtal, plain;
  };
  Row& rowFor(const std::string& op, const std::string& size);
  static std::string cell(const Side& s);
  static std::string notes(const Row& row);

  std::string m_tableFile;
  std::string m_machineAtStart;
  std::vector<Row> m_rows;
};

}  // namespace mirtal::bench
