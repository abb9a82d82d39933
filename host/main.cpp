// tolvex: the stand-in for the product's menu application.
#include <CLI/CLI.hpp>

#include <iostream>
#include <regex>

#include "host/commands.h"

namespace {

// Every option error ends with this status (the README's table: the session could not start).
constexpr int kOptionError = 2;

// The help in Spanish: the headings, the value kinds and the help flag.
void useSpanishHelp(CLI::App& app) {
    auto formatter = app.get_formatter();
    for (const auto& [key, text] :
         {std::pair<const char*, const char*>{"Usage", "Uso"}, {"OPTIONS", "OPCIONES"},
          {"SUBCOMMAND", "SUBORDEN"}, {"SUBCOMMANDS", "SUBÓRDENES"}, {"REQUIRED", "OBLIGATORIA"},
          {"Positionals", "Argumentos"}, {"Env", "Variable"}, {"Needs", "Necesita"}, {"Excludes", "Excluye"},
          {"TEXT", "TEXTO"}, {"INT", "ENTERO"}, {"UINT", "NATURAL"}, {"FLOAT", "NÚMERO"}})
        formatter->label(key, text);
    app.option_defaults()->group("Opciones");
    app.set_help_flag("-h,--help", "muestra esta ayuda y termina");
}

// The parser's message in Spanish; the option names and values it quotes are kept.
std::string spanishMessage(const CLI::ParseError& e) {
    static const std::pair<std::regex, const char*> rules[] = {
        {std::regex("^The following arguments? (?:was|were) not expected: (.*)$"), "no se esperaba: $1"},
        {std::regex("^(.+) is required$"), "falta $1"},
        {std::regex("^(.+): (.+) not in \\{(.*)\\}$"), "$1: \"$2\" no es uno de los valores admitidos ($3)"},
        {std::regex("^Could not convert: (.+) = (.*)$"), "$1: \"$2\" no es un valor válido"},
        {std::regex("^The value (.+) is not an allowed value for (.+)$"), "$2: \"$1\" no es un valor válido"},
        {std::regex("^(.+): Value (.+) not in range (.+) to (.+)$"), "$1: $2 no está entre $3 y $4"},
        {std::regex("^(.+): Value (.+) could not be converted.*$"), "$1: \"$2\" no es un valor válido"},
        {std::regex("^(.+): [0-9]+ required .+ missing$"), "$1 necesita un valor"},
        {std::regex("^(.+): At Most ([0-9]+) required but received ([0-9]+)$"), "$1 se dio $3 veces (admite $2)"},
        {std::regex("^(.+): At least ([0-9]+) required but received ([0-9]+)$"),
         "$1 necesita $2 valor(es) y recibió $3"},
        {std::regex("^Expected exactly ([0-9]+) arguments? to (.+), got ([0-9]+)$"),
         "$2 necesita $1 valor(es) y recibió $3"},
        {std::regex("^(.+): too many inputs for a flag$"), "$1 no admite un valor"},
        {std::regex("^(.+) excludes (.+)$"), "$1 y $2 se excluyen"},
        {std::regex("^(.+) requires (.+)$"), "$1 necesita $2"},
    };
    const std::string text = e.what();
    for (const auto& [pattern, spanish] : rules)
        if (std::regex_match(text, pattern)) return std::regex_replace(text, pattern, spanish);
    // The program's own checks of a value speak Spanish already.
    if (dynamic_cast<const CLI::ValidationError*>(&e)) return text;
    return "opciones no válidas: " + text;
}

// The subcommand being parsed when the parser stopped (nullptr for the program itself).
const CLI::App* parsedSubcommand(const CLI::App& app) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? nullptr : parsed.front();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"tolvex: abre y maneja los programas de reporte", "tolvex"};
    useSpanishHelp(app);
    app.set_version_flag("--version", std::string("tolvex ") + TOLVEX_VERSION, "muestra la versión y termina");
    app.require_subcommand(1);
    int exitCode = 0;
    host::AddInitCommand(app, exitCode);
    host::AddRunCommand(app, exitCode);
    host::AddServerCommand(app, exitCode);
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group("Subórdenes");
        if (CLI::Option* help = sub->get_help_ptr()) help->group("Opciones");
    }
    if (argc <= 1) {
        std::cerr << app.help();
        return kOptionError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e); // the help or the version, asked for
    } catch (const CLI::ParseError& e) {
        const CLI::App* sub = parsedSubcommand(app);
        if (!sub && dynamic_cast<const CLI::RequiredError*>(&e)) {
            // No subcommand (or a word that is none): the help says what there is.
            const std::string first = argv[1];
            if (first.empty() || first[0] != '-')
                std::cerr << "tolvex: no se esperaba: " << first << " (no es una suborden)\n\n" << app.help();
            else
                std::cerr << "tolvex: falta la suborden\n\n" << app.help();
            return kOptionError;
        }
        const std::string name = sub ? "tolvex " + sub->get_name() : "tolvex";
        std::cerr << name << ": " << spanishMessage(e) << "\n"
                  << "Use \"" << name << " --help\" para ver las opciones.\n";
        return kOptionError;
    }
    return exitCode;
}
