#pragma once
// The identities of the two application-server classes the program can reach: the remote data module
// (class GUID and program ID) and the local bridge (class GUID, program ID and public token).
//
// The program IDs are fixed. The two class GUIDs and the token are settings: the environment variables
// TOLVEX_GUID_DCOM, TOLVEX_GUID_NET and TOLVEX_TOKEN_NET, else the keys GuidDcom, GuidNet and TokenNet
// of the section "SERVIDOR" of the version folder's "cqelvan.ini", else the defaults below. A value of
// the wrong form (a GUID that is not "{8-4-4-4-12 hexadecimal digits}", a token that is not 16
// hexadecimal digits) is ignored in favour of the next source.
#include <string>

namespace program {

inline constexpr const char* kNombreDcom = "VQelvan.VQelvanDmr";
inline constexpr const char* kNombreNet = "VQelvanBD.VQelvan";
inline constexpr const char* kDefaultGuidDcom = "{4F3B2A61-7C85-4D19-A2E6-5B8C9D0E1F23}";
inline constexpr const char* kDefaultGuidNet = "{9E6D1C47-2B3A-4F58-8C71-0D2E3F4A5B69}";
inline constexpr const char* kDefaultTokenNet = "7A3F19C05E2B84D6";

struct ServerIdentity {
    std::string guidDcom;
    std::string nombreDcom = kNombreDcom;
    std::string guidNet;
    std::string nombreNet = kNombreNet;
    std::string tokenNet;
};

// Reads the settings (every call reads them again).
ServerIdentity ReadServerIdentity();

bool IsGuidText(const std::string& text);
bool IsTokenText(const std::string& text);

} // namespace program
