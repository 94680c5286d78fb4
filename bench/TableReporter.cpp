/*
 * Passes each batch of results on to Google Benchmark's console output and gathers from it the
 * figures for Markdown tables. ReportRuns files the runs that count under their operation and
 * size, on one of two sides by the last part of the name; Finalize turns the collected rows into
 * text. Rows keep the order in which they first appeared. The machine is described once at
 * construction and again in Finalize, so the reporter has to be made before the runs start.
 */
#include "bench/TableReporter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "bench/System.h"

namespace mirtal::bench {
namespace {

std::string formatTime(double seconds) {
  char text[64];
  if (seconds < 1e-6)
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
  else if (seconds < 1)
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// Times arrive in the run's own unit: 2500 in microseconds becomes 0.0025.
double toSeconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value * 1e-9;
    case benchmark::kMicrosecond:
      return value * 1e-6;
    case benchmark::kMillisecond:
      return value * 1e-3;
    case benchmark::kSecond:
      return value;
  }
  return value;
}

}  // namespace

TableReporter::TableReporter(std::string tableFile)
    : m_tableFile(std::move(tableFile)), m_machineAtStart(machineDescription()) {}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A benchmark run once has no median, so its only iteration run counts; a repeated one counts
    // by its median, and its separate repetitions are skipped.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (!single && !median) continue;
    // op/size/mirtal or op/size/plain
    const std::string name = run.run_name.function_name;
    // The first and the last slash split the name, so a size may hold slashes itself:
    // "op/10/short/plain" gives "op", "10/short" and "plain". A name with fewer than two slashes
    // stays out of the table.
    const auto a = name.find('/'), b = name.rfind('/');
    if (a == std::string::npos || a == b) continue;
    // The reference is good for this pass only: a later rowFor may grow m_rows and move its rows.
    Row& row = rowFor(name.substr(0, a), name.substr(a + 1, b - a - 1));
    Side& side = name.substr(b + 1) == "plain" ? row.plain : row.mirtal;
    side.seconds = toSeconds(run.GetAdjustedRealTime(), run.time_unit);
    side.error = run.error_occurred;
    if (!run.report_label.empty()) side.label = run.report_label;
    for (const auto& [key, counter] : run.counters) side.counters[key] = counter.value;
  }
}

void TableReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::ostringstream out;
  out << "| Operation | Size | Mirtal, median | Reference, median | Ratio | Notes |\n";
  out << "|---|---|---:|---:|---:|---|\n";
  for (const Row& row : m_rows) {
    if (row.op == "memory") continue;
    out << "| " << row.op << " | " << row.size << " | " << cell(row.mirtal) << " | " << cell(row.plain) << " | ";
    // The ratio needs both times, and the check also keeps the division from a zero. It is
    // reference over program: 6 ms against 2 ms gives "3.0×", so above 1 the program is the
    // faster.
    if (row.mirtal.seconds > 0 && row.plain.seconds > 0) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.1f×", row.plain.seconds / row.mirtal.seconds);
      out << ratio;
    }
    out << " | " << notes(row) << " |\n";
  }
  bool memoryHeader = false;
  for (const Row& row : m_rows) {
    if (row.op != "memory") continue;
    // Written with the first memory row, so that a run without such rows gets no empty table.
    if (!memoryHeader) {
      out << "\n| Memory, bytes per word beyond the words' own | Size | Mirtal, steady | Mirtal, peak | "
             "Reference, steady | Reference, peak | Words' own bytes per word |\n";
      out << "|---|---|---:|---:|---:|---:|---:|\n";
      memoryHeader = true;
    }
    auto c = [](const Side& s, const char* key) {
      auto it = s.counters.find(key);
      // A counter that was not reported leaves its cell empty.
      char text[32] = "";
      if (it != s.counters.end()) std::snprintf(text, sizeof text, "%.1f", it->second);
      return std::string(text);
    };
    out << "| loaded base | " << row.size << " | " << c(row.mirtal, "steady_bytes_per_word") << " | "
        << c(row.mirtal, "peak_bytes_per_word") << " | " << c(row.plain, "steady_bytes_per_word") << " | "
        << c(row.plain, "peak_bytes_per_word") << " | " << c(row.mirtal, "word_bytes_per_word") << " |\n";
  }
  out << "\nAt the start: " << m_machineAtStart << ".\nAt the end: " << machineDescription() << ".\n";
  std::cout << "\n" << out.str();
  if (!m_tableFile.empty()) std::ofstream(m_tableFile) << out.str();
}

TableReporter::Row& TableReporter::rowFor(const std::string& op, const std::string& size) {
  for (Row& r : m_rows)
    if (r.op == op && r.size == size) return r;
  m_rows.push_back(Row{op, size, {}, {}});
  return m_rows.back();
}

std::string TableReporter::cell(const Side& s) {
  if (s.error) return "failed";
  // 0 stands for a side without a figure and leaves the cell blank.
  return s.seconds > 0 ? formatTime(s.seconds) : "";
}

std::string TableReporter::notes(const Row& row) {
  std::string text = row.mirtal.label;
  // A label shared by both sides is given once. Labels "left alone" and "rewritten" give "left
  // alone; reference: rewritten"; when only the reference has one, it stands without the prefix.
  if (!row.plain.label.empty() && row.plain.label != row.mirtal.label)
    text += (text.empty() ? "" : "; reference: ") + row.plain.label;
  return text;
}

}  // namespace mirtal::bench
