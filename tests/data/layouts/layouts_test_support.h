#pragma once
// Shared fixtures for the layout tests: links over in-memory tables, a value handler answering from a
// map, a record of the registered functions the scripts call, and readers of the prepared pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/layouts/layouts.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace layouts_test {

inline rtl::Variant date(int y, int m, int d) {
    return rtl::Variant::FromDateTime(rtl::EncodeDate(y, m, d));
}

// The current record's text of a field, or "eof".
inline std::string fieldText(const report::DataLink& link, const char* field) {
    return link.eof() ? std::string("eof") : link.fieldDisplayText(std::string_view(field));
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 15, 10, 30, 5, 0); });
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        RegisterQelvanLayouts();
        empre.addRow(
            {rtl::Variant("Industrias Andinas S.A."), rtl::Variant("900123456"), rtl::Variant::Null()});
        values = {{"gStNomProg", rtl::Variant("VQelvan")},
                  {"gStCodUsua", rtl::Variant("ADMIN")},
                  {"gSmCodEmpr", rtl::Variant(3)},
                  {"gStDateFormat", rtl::Variant("dd/mm/yyyy")}};
    }
    void TearDown() override { rtl::SetClock({}); }

    // Loads the embedded layout, links the tables and hooks the value and function handlers.
    void load(const std::string& layout, std::vector<report::DataLink*> links,
              std::vector<std::string> functions = {}) {
        rep = std::make_unique<report::Report>(layout);
        ASSERT_NE(rep->script(), nullptr) << layout << " has no script";
        rep->setDataLink(empre);
        for (auto* l : links)
            rep->setDataLink(*l);
        for (auto& f : functions)
            rep->addFunction("function " + f + ": Boolean;");
        rep->onGetValue = [this](const std::string& name, rtl::Variant& v) {
            if (value && value(name, v)) return;
            auto it = values.find(name);
            if (it != values.end()) v = it->second;
        };
        rep->onUserFunction = [this](const std::string& name, const std::vector<rtl::Variant>&,
                                     rtl::Variant& result) {
            calls.push_back(rtl::UpperCase(name) + (where ? "@" + where() : std::string()));
            auto it = actions.find(rtl::UpperCase(name));
            if (it != actions.end()) it->second();
            result = rtl::Variant(true);
        };
    }

    // Texts printed by the named object on every page, in order.
    std::vector<std::string> texts(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& p : rep->preparedReport().pages)
            for (auto* it : p.findAll(name))
                out.push_back(it->plainText());
        return out;
    }
    std::string text(const std::string& name) const {
        auto t = texts(name);
        return t.empty() ? std::string("<none>") : t.front();
    }

    report::MemoryDataLink empre{"QryGnEmpre", {"NOM_EMPR", "NIT_EMPR", "BMP_REPO"}};
    std::map<std::string, rtl::Variant> values;
    // Asked before the map: answers that depend on the run (the current record of a link).
    std::function<bool(const std::string&, rtl::Variant&)> value;
    std::map<std::string, std::function<void()>> actions; // by upper-cased function name
    std::vector<std::string> calls;                       // upper-cased names, with where() appended when set
    std::function<std::string()> where; // where the run stands at a call (the master record, ...)
    std::unique_ptr<report::Report> rep;
};

} // namespace layouts_test
