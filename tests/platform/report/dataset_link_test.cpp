/*
 * Runs a report over a live client dataset through a DataSetLink, instead of over rows in memory.
 * The dataset is filled and posted first, the link wraps it, and the printed footers and the
 * script's log then show which text the fields gave. The run also has to disable the dataset's
 * controls while it works and enable them again at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/client_dataset.h"
#include "platform/report/dataset_link.h"
#include "test_support.h"

using namespace report;
using namespace report_test;
using ::testing::ElementsAre;

namespace {

TEST(DataSetLinkTest, RunsOverADatasetThroughItsFieldsDisplayFormat) {
    fixClock();
    data::TClientDataSet ds("QryDatos");
    ds.AddField("GRP", data::TFieldType::String, 10);
    ds.AddField("ID", data::TFieldType::Integer, 0, "", "000");
    ds.CreateDataSet();
    for (auto [g, id] : std::vector<std::pair<const char*, int>>{{"A", 1}, {"A", 2}, {"B", 3}}) {
        ds.Append();
        ds.FieldByName("GRP").SetAsString(g);
        ds.FieldByName("ID").SetAsInteger(id);
        ds.Post();
    }
    DataSetLink link("Datos", ds);
    Report rep("rptPrueba");
    auto script = std::make_unique<TraceScript>();
    TraceScript* trace = script.get();
    rep.setScript(std::move(script));
    rep.setDataLink(link);
    bool disabledDuringRun = false;
    rep.onGetValue = [&](const std::string&, rtl::Variant&) { disabledDuringRun = ds.ControlsDisabled(); };
    rep.prepareReport();
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_FALSE(ds.ControlsDisabled());
    // ID 2 prints as 002 through the field's 000 format, while the record count after it stays a
    // plain number.
    EXPECT_THAT(texts(rep.preparedReport().pages[0], "PieGrupo"),
                ElementsAre("Último 002 de 2", "Último 003 de 1"));
    EXPECT_EQ(std::count(trace->log.begin(), trace->log.end(), "MasterData1OnBeforePrint:003"), 1);
    EXPECT_TRUE(ds.Active()); // the run leaves the dataset open
    rtl::SetClock({});
}

} // namespace
