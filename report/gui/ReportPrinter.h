#pragma once

class QPrinter;

namespace report {

class PreparedReport;

// Prints prepared pages as they are, each on paper of its own size, scaled to the printer's
// resolution; the report is never built again for the printer. Takes the printer's page range,
// copies and collating as the print dialog left them.
class ReportPrinter {
public:
    // Throws ReportError when the printer cannot be started.
    static void print(const PreparedReport& pages, QPrinter& printer);
};

} // namespace report
