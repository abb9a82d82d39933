/*
 * Checks the library's stopwatches and time arithmetic against a clock that moves only when a test
 * moves it. The fixture installs a clock that reads one of its members; a test starts a stopwatch,
 * adds seconds to that member and reads the elapsed time. Starts are shared between library
 * objects, so the stopwatch numbers used here matter.
 */
#include <cmath>
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/library/library_fixture.h"

namespace {

class Tiempo : public LibreTest {
protected:
    void SetUp() override {
        LibreTest::SetUp();
        // Installed after the base set-up so that this clock is the one in force. It reads ahora
        // at each call, so changing the member moves time.
        rtl::SetClock([this] { return ahora; });
    }
    rtl::TDateTime ahora = F(2024, 5, 6) + H(8, 0, 0);
};

// A TDateTime counts days, so one second is 1/86400.
constexpr double kSegundo = 1.0 / 86400;

TEST_F(Tiempo, StopwatchesMeasureFromTheirOwnStart) {
    EXPECT_DOUBLE_EQ(lib.Cronometro(1, 'I'), ahora);
    lib.IniciarCronometro(2);
    ahora += kSegundo;
    EXPECT_NEAR(lib.GetTiempoCronometro(2), kSegundo, 1e-9);
    // Restarting stopwatch 1 leaves stopwatch 2 running from its own start.
    lib.IniciarCronometro(1);
    ahora += 2 * kSegundo;
    EXPECT_NEAR(lib.Cronometro(1, 'R'), 2 * kSegundo, 1e-9);
    EXPECT_NEAR(lib.GetTiempoCronometro(2), 3 * kSegundo, 1e-9);
    // Reading does not restart.
    EXPECT_NEAR(lib.GetTiempoCronometro(2), 3 * kSegundo, 1e-9);
}

TEST_F(Tiempo, StopwatchesAreSharedByEveryInstanceAndANeverStartedOneCountsFromTheOrigin) {
    // Stopwatch 3 must stay unstarted: its start counts as zero, so the elapsed time is the whole
    // clock value.
    EXPECT_DOUBLE_EQ(lib.GetTiempoCronometro(3), ahora);
    lib.IniciarCronometro(4);
    ahora += 5 * kSegundo;
    TDtmGnLibre otra;
    EXPECT_NEAR(otra.GetTiempoCronometro(4), 5 * kSegundo, 1e-9);
}

TEST_F(Tiempo, StopwatchRefusesUnknownActionsAndNumbers) {
    // Actions are case-sensitive: 'I' and 'R' work above, 'i' and 'r' raise.
    for (char accion : {'X', 'i', 'r', '\0'})
        EXPECT_RAISES(lib.Cronometro(1, accion), rtl::Exception,
                      "Accion inválida para la función Cronometro");
    EXPECT_THROW(lib.IniciarCronometro(0), rtl::ERangeError);
    EXPECT_THROW(lib.GetTiempoCronometro(6), rtl::ERangeError);
}

TEST_F(Tiempo, SumaATiempo) {
    struct Row {
        int16_t cantidad;
        char unidad;
        rtl::TDateTime tiempo, esperado;
    };
    // Units work in either case, an unknown one adds nothing, and excess carries upward: 1500 ms
    // after 10:00:00 is 10:00:01.500.
    const Row rows[] = {
        {90, 's', H(10, 0, 0), H(10, 1, 30)},
        {1500, 'L', H(10, 0, 0), H(10, 0, 1, 500)},
        {-10, 'M', H(10, 30, 0), H(10, 20, 0)},
        {3, 'h', H(20, 59, 59, 999), H(23, 59, 59, 999)},
        {1, 'l', H(10, 59, 59, 999), H(11, 0, 0, 0)},
        {5, 'X', H(10, 0, 0), H(10, 0, 0)},
        // The date part is gone from the result.
        {30, 'm', F(2023, 4, 5) + H(9, 45, 0), H(10, 15, 0)},
        {1, 'x', F(2023, 4, 5) + H(9, 45, 0), H(9, 45, 0)},
        // A negative amount borrows from the larger fields.
        {-10, 'M', H(10, 5, 0), H(9, 55, 0)},
        {-1, 'L', H(10, 0, 0), H(9, 59, 59, 999)},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(lib.SumaATiempo(r.cantidad, r.unidad, r.tiempo), r.esperado, 1e-12)
            << r.cantidad << r.unidad;
}

TEST_F(Tiempo, SumaATiempoDoesNotRollOverMidnight) {
    // 23:30 plus 45 minutes would be 24:15, which raises instead of wrapping to 00:15.
    EXPECT_THROW(lib.SumaATiempo(45, 'm', H(23, 30, 0)), rtl::EConvertError);
    EXPECT_THROW(lib.SumaATiempo(1, 'L', H(23, 59, 59, 999)), rtl::EConvertError);
    EXPECT_THROW(lib.SumaATiempo(-1, 'S', H(0, 0, 0)), rtl::EConvertError);
}

TEST_F(Tiempo, TimeEllapsed) {
    struct Row {
        rtl::TDateTime inicio, fin;
        const char* esperado;
    };
    const rtl::TDateTime base = F(2024, 1, 1);
    // Milliseconds are cut off, and a reversed pair carries the sign on its nonzero parts: minus
    // 90 seconds is -1M:-30S.
    const Row rows[] = {
        {base, base + H(1, 5, 30), "0D:1H:5M:30S."},
        {base + H(10, 0, 0), base + H(11, 5, 30), "0D:1H:5M:30S."},
        {base, base + 2 + H(0, 0, 3), "2D:0H:0M:3S."},
        {base, base + H(0, 0, 0, 999), "0D:0H:0M:0S."},
        {base + H(0, 1, 30), base, "0D:0H:-1M:-30S."},
        {base, base, "0D:0H:0M:0S."},
        {base + H(23, 59, 59), base + 1 + H(0, 0, 1), "0D:0H:0M:2S."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lib.TimeEllapsed(r.inicio, r.fin), r.esperado);
}

} // namespace
