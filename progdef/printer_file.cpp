// Reading the printer file FD01A: the number of printers, then 17 delimited
// items for each printer, of which only the first, the name, is kept.
#include "progdef/printer_file.h"

#include "framework/messages.h"
#include "framework/run_error.h"
#include "framework/text_items.h"

namespace progdef {

namespace {

constexpr double kPrinterFileLocation = 3010;  // where a failure is reported
constexpr std::size_t kPrinterNameWidth = 10;
constexpr int kSubscriptOutOfRange = 9;

std::string need(std::optional<std::string> item) {
  if (!item) framework::input_past_end(kPrinterFileLocation);
  return std::move(*item);
}

}  // namespace

std::vector<std::string> parse_printer_names(const std::string& bytes) {
  framework::ItemReader in(bytes);
  const int count = framework::parse_integer(need(in.item()));
  if (count > kMaxPrinters) throw framework::RuntimeError{kSubscriptOutOfRange, kPrinterFileLocation};
  std::vector<std::string> names;
  for (int printer = 0; printer < count; ++printer) {  // a count below 1 names none
    std::string name = need(in.item());
    if (name.size() > kPrinterNameWidth) name.resize(kPrinterNameWidth);
    names.push_back(std::move(name));
    for (int item = 1; item < kPrinterItems; ++item) need(in.item());
  }
  return names;
}

std::vector<std::string> read_printer_names(framework::Program& p) {
  const std::string bytes = framework::read_installation_file("FD01A", kPrinterFileLocation);
  try {
    return parse_printer_names(bytes);
  } catch (const framework::RuntimeError& e) {
    if (e.number == kSubscriptOutOfRange)
      framework::show_message(p, "The printer file FD01A holds more than 100 printers", "", true);
    throw;
  }
}

}  // namespace progdef
