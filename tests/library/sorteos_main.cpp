// A process that draws flag numbers: started several times at once by the library tests.
// Arguments: the server settings file, the flag file, the number of flags and the company. It waits
// until its standard input is closed (so that every process starts at the same moment), then writes
// the flags; any failure is printed and ends it with status 1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/UGnLibre.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s server.json banderas.txt cantidad empresa\n", argv[0]);
        return 2;
    }
    try {
        TDtmGnLibre lib;
        lib.serverSettingsPath = argv[1];
        lib.gSmCodigoEmpresa = static_cast<int16_t>(std::atoi(argv[4]));
        lib.gStCodUsua = "SORTEO";
        lib.gStCodProg = "SORTEO";
        YDatabase proceso("DBProceso");
        lib.InicBanderas(argv[2], proceso, "SORTEO", rtl::EncodeDate(2024, 5, 31));
        lib.conexionGnLibre();
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        const int cantidad = std::atoi(argv[3]);
        for (int i = 0; i < cantidad; ++i)
            lib.GenerarBandera("Bandera " + std::to_string(i));
        lib.CerrarBanderas(0, 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
