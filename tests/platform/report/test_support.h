/*
 * Gives the report tests common data, a recording script and a fixed clock. fillGroups supplies
 * the rows, TraceScript turns the print events it handles into a list of strings, and texts reads
 * back what reached a page. Each logged event carries the ID of the record that "Datos" stands on
 * at that moment, so one comparison of the log checks order and position together.
 */
#pragma once
// Shared fixtures: a dataset of grouped records and a script that logs every event it receives.
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace report_test {

// Records (GRP, ID): groups A (1, 2), B (3) and C (4, 5) unless given.
inline void fillGroups(report::MemoryDataLink& link, const std::vector<std::pair<std::string, int>>& rows = {
                                                         {"A", 1}, {"A", 2}, {"B", 3}, {"C", 4}, {"C", 5}}) {
    // Values go in by position, GRP then ID, so the link's fields must be in that order.
    for (auto& [g, id] : rows)
        link.addRow({rtl::Variant(g), rtl::Variant(id)});
}

class TraceScript : public report::Script {
public:
    std::vector<std::string> log;
    std::vector<std::string> hideGroups; // group headers that hide themselves

    TraceScript() {
        for (const char* n :
             {"Page1OnBeforePrint", "PageHeader1OnBeforePrint", "GroupHeader1OnAfterPrint",
              "MasterData1OnBeforePrint", "MasterData1OnAfterPrint", "GroupFooter1OnBeforePrint",
              "GroupFooter1OnAfterPrint", "ReportSummary1OnBeforePrint", "PageFooter1OnBeforePrint"}) {
            // The handler outlives this loop, so it keeps its own copy of the name. It also holds
            // this, so the object must stay in place while events can arrive.
            std::string name = n;
            on(name, [this, name](report::ReportComponent&) { log.push_back(name + current()); });
        }
        on("GroupHeader1OnBeforePrint", [this](report::ReportComponent& sender) {
            log.push_back("GroupHeader1OnBeforePrint" + current());
            std::string g = fieldText("Datos", "GRP");
            bool hide = false;
            for (auto& h : hideGroups)
                hide = hide || h == g;
            // Set both ways, so hiding lasts for one group: with hideGroups {"B"} the header shows
            // for A, hides for B and shows again for C.
            sender.setVisible(!hide);
        });
    }
    void start() override {
        log.push_back("start");
        setVar("gDoContador", 0.0);
    }
    // Gives ":3" on the record with ID 3, and an empty suffix past the last record, where there is
    // no field to read.
    std::string current() const {
        auto& l = link("Datos");
        if (l.eof()) return "";
        return ":" + fieldText("Datos", "ID");
    }
};

inline std::string fixturePath(const std::string& rel) {
    const char* src = std::getenv("TOLVEX_SOURCE_DIR");
    return std::string(src ? src : "/work/main") + "/tests/platform/report/" + rel;
}

// Every visible text of a page printed by the named object.
inline std::vector<std::string> texts(const report::PreparedPage& page, const std::string& name) {
    std::vector<std::string> out;
    for (auto* it : page.findAll(name))
        out.push_back(it->plainText());
    return out;
}

inline void fixClock() {
    rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 15, 10, 30, 5, 0); });
    rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
}

} // namespace report_test
